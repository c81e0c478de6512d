#pragma once

#include "AplicacionPaquetes.h"
#include "ConexionActualizacion.h"
#include "IdFTP.h"
#include "ZaqForm.h"

#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;

// The borderless window on screen while the program starts: when automatic
// updating is on ('S'), it asks the web service for the pending catalog
// packages and downloads, unpacks and applies each in turn, before the main
// window exists.
//
// A package whose script fails, or that has none, is rolled back and taken
// back ("Se produjo un error al actualizar los datos.") and ends the run: it
// stays pending and is tried again at the next start. A download, unpacking
// or connection error is shown with its message and ends the run too; a
// download cancelled in its window ends it silently, the package still
// pending. Start-up goes on either way.
class TfrmSplashActualizacion : public TfrmZaqForm, protected TPasosPaquete {
    Q_OBJECT
public:
    explicit TfrmSplashActualizacion(QWidget* AOwner = nullptr);
    ~TfrmSplashActualizacion() override;

    // Runs the start-up updates once, with the window shown; returns when the
    // work is done. Holds the one-update-at-a-time mark while it runs. The
    // errors of the run are shown here; only a NULL actualizacion_automatica
    // (its message, then the silent abort) and errors before the run
    // starts leave it.
    void Inicializar();

    // The base window's creation; the title is then the program's caption
    // alone, which task bars show while the program starts.
    void FormCreate(QObject* Sender) override;

    // The download's progress: pending events, then KiB so far on the bar.
    virtual void FTPWork(qint64 AWorkCount);
    // After each statement of the script: pending events, then one step.
    virtual void IBScriptParse();

    QLabel* s = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* lActualizaciones = nullptr;
    QLabel* lDescarga = nullptr;
    QLabel* lEstado = nullptr;
    QProgressBar* ProgressBar = nullptr;

protected:
    // Closes the update connection, the inherited hook, and the bindings of
    // the runner and the FTP client.
    void InicializarForm() override;

    // The steps of a run.
    std::optional<QString> ConsultarActualizacionesPendientes(int n);
    // The package steps show their texts in lDescarga and lEstado.
    void Preparando(const QString& n) override;
    // "Descargando: Actualización " + n, then the download with a bar of its
    // own; false when the server does not hold the package.
    bool DescargarPaquete(const QString& n) override;
    void NoDisponible(const QString& n) override;
    void Descargado(const QString& n) override;
    void Descomprimiendo(const QString& n) override;
    void Aplicando(const QString& n) override;
    // Loads the script, prepares the bar and runs it; errors pass on.
    bool EjecutarScriptActualizacion() override;
    void Instalada(const QString& n) override;
    // A withdrawn catalog loses its pdf only.
    bool BorrarImagenesExcluidas() const override;

    TConexionActualizacion FActualizacion;
    TIdFTP FTP{this};
    QProgressBar* FProgresoTransferenciaFTP = nullptr;
    QStringList FListaActualizaciones;

private:
    void Refrescar();
};
