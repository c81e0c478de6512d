#pragma once

#include "ArchivosBaseDatos.h"
#include "CatalogoFirebird.h"
#include "UpdaterRun.h"
#include "UpdaterView.h"

#include <QWidget>

#include <memory>

class TerminationSignals;
namespace Ui { class TfrmActualizarBaseDatos; }

// The updater's only window: the "Actualizar" button, the two memos and the
// two progress bars. All the work is UpdaterRun's; the window only shows it.
//
// The window also takes SIGTERM and SIGINT (a logout, Ctrl+C) from its
// creation on, in a thread of their own: the program must have blocked them
// first (TerminationSignals::BloquearEnElProceso). A signal stops a run at
// its next safe point (an open message box closes); once no run is in
// progress the program ends at once with status 128 + the signal's number.
class TfrmActualizarBaseDatos : public QWidget, public UpdaterView {
    Q_OBJECT
public:
    // `carpetaPrograma` ends in '/'.
    TfrmActualizarBaseDatos(QString carpetaPrograma, UbicacionFirebird firebird, QWidget* parent = nullptr);
    ~TfrmActualizarBaseDatos() override;

    // Program start (see UpdaterRun::FormCreate): false when the program must
    // end at once.
    bool FormCreate();
    UpdaterRun& Run() { return *m_run; }

    void AgregarMemo(const QString& linea) override;
    void LimpiarMemo() override;
    void MostrarVersiones(const QStringList& lineas) override;
    void TituloGeneral(const QString& texto) override;
    void TituloIndividual(const QString& texto) override;
    void ProgresoGeneral(int posicion, int maximo) override;
    void ProgresoIndividual(int posicion, int maximo) override;
    void ProcesarMensajes() override;
    void EnCurso(bool enCurso) override;
    void MensajeError(const QString& texto) override;
    void MensajeInformacion(const QString& texto) override;
    bool Confirmar(const QString& texto) override;
    void MostrarExcepcion(const QString& texto) override;

protected:
    // Refused while a run is in progress: the database must not stay under
    // its working name. Otherwise FormClose.
    void closeEvent(QCloseEvent* event) override;

private:
    virtual void btRealizarActualizacionClick();
    void AlRecibirSenal();
    [[noreturn]] void TerminarPorSenal();

    std::unique_ptr<Ui::TfrmActualizarBaseDatos> ui;
    ArchivosBaseDatos m_archivos;
    CatalogoFirebird m_catalogo;
    std::unique_ptr<UpdaterRun> m_run;
    // After the run: goes first, since its thread reaches the run.
    std::unique_ptr<TerminationSignals> m_senales;
};
