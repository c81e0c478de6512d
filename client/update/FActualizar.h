#pragma once

#include "ActualizacionEnCurso.h"
#include "AplicacionPaquetes.h"
#include "CL_Update.h"
#include "ConexionActualizacion.h"
#include "FzaqDlgFormCatalogo.h"
#include "IdFTP.h"

#include <QString>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QTemporaryDir;
class QToolBar;

// The catalog update on demand, opened modally from the main window and from
// the update check (TfrmZaqDlgForm::ExecuteModal; no result is used). The
// accept button ("Actualizar") runs acActualizar:
//
// - automatic mode (default): asks the web service for the pending packages
//   and downloads, unpacks and applies them in order; a failing script (or
//   a package without one) is rolled back, what the package unpacked is taken
//   back, the run ends and the window closes without the success message;
// - manual mode: applies the package file chosen with "&Explorar" (its
//   number is taken from the name, "Update" + n + ".zip"); a failing script
//   is rolled back and the window stays open.
//
// Download, unpacking and connection errors end the run after the clean-up
// and reach the application's error reporting; a download cancelled in its
// window ends the run silently; the window stays open either way. The
// buttons are disabled during a run and the window cannot be closed then.
// While the window exists it holds the one-update-at-a-time mark.
class TfrmActualizar : public TfrmZaqDlgFormCatalogo, protected TPasosPaquete {
    Q_OBJECT
public:
    explicit TfrmActualizar(QWidget* AOwner = nullptr);
    ~TfrmActualizar() override;

    // Handlers bound by the layout.
    // acExplorar is enabled exactly when rbManual is selected.
    virtual void rbTipoActualizacionClick(QObject* Sender);
    virtual void acExplorarExecute(QObject* Sender);
    virtual void acActualizarExecute(QObject* Sender);
    // The base's cancel (closes), then the script and the [Importar] Update
    // file are deleted.
    void bCancelarClick(QObject* Sender) override;
    virtual void FTPWork(qint64 AWorkCount);
    virtual void IBScriptParse();
    // The accept button runs acActualizar.
    void bAceptarClick(QObject* Sender) override;

    // "Update12.zip" gives "12": the name less its first six and last four
    // characters (empty when it is shorter than ten).
    static QString ObtenerNumeroActualizacion(const QString& archivo);

    const QString& PathActualizacion() const { return FPathActualizacion; }
    // The button panel (disabled while a run is in progress).
    bool BotonesHabilitados() const;
    QString Detalle() const;

    QFrame* pFiltrosActualizacion = nullptr;
    QLabel* StaticText1 = nullptr;
    QRadioButton* rbManual = nullptr;
    QRadioButton* rbAutomatica = nullptr;
    QPlainTextEdit* dxmDetalle = nullptr;
    QProgressBar* pbProgreso = nullptr;
    QFrame* pDatosArchivo = nullptr;
    QLabel* Label1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* acExplorar = nullptr;
    QAction* acActualizar = nullptr;

protected:
    // The inherited hook; the update connection closed; the bar's maximum 0;
    // no file chosen; "Ultima actualización: " + the date of the last applied
    // package.
    void InicializarForm() override;
    // Keeps the window open while a run is in progress.
    void FormClose(QObject* Sender, TCloseAction& Action) override;

    // The steps of a run.
    void SeleccionarArchivo();
    void ExtraerIni();
    // Both answer whether the window closes once the run is over.
    bool ActualizarManual();
    void DescomprimirActualizacionManual();
    bool ActualizarAutomatica();
    // The package steps write their lines to the log.
    void Preparando(const QString& n) override;
    bool DescargarPaquete(const QString& n) override;
    void NoDisponible(const QString& n) override;
    void Descargado(const QString& n) override;
    void Descomprimiendo(const QString& n) override;
    void Aplicando(const QString& n) override;
    // Loads the script (a file error passes on), prepares the bar and runs
    // it. A failing statement shows "Ha ocurrido un error en el script: " and
    // the error, and answers false.
    bool EjecutarScriptActualizacion() override;
    void Instalada(const QString& n) override;
    // A withdrawn catalog loses its pdf and its preview picture.
    bool BorrarImagenesExcluidas() const override;
    void ConectarBaseActualizacion();
    // "Actualizando: " + texto in the log.
    void AgregarDetalle(const QString& texto);
    void Linea(const QString& texto);

    TConexionActualizacion FActualizacion;
    TIdFTP FTP{this};
    QString FPathActualizacion;
    std::unique_ptr<TUpdate> FUpdate;
    QProgressBar* FProgresoTransferenciaFTP = nullptr;

private:
    // A TUpdate for the chosen file (see the .cpp on letter case).
    std::unique_ptr<TUpdate> PaqueteElegido(const QString& n);

    TActualizacionEnCurso FEnCurso;
    bool FEjecutando = false;
    std::unique_ptr<QTemporaryDir> FCopiaPaquete;
};

// Opens the update window modally (owner may be nullptr) unless an update is
// already in progress, in which case nothing opens.
void AbrirActualizacion(QWidget* AOwner);
