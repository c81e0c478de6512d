#pragma once

#include "ArchivoTexto.h"
#include "ArchivosBaseDatos.h"
#include "CatalogoActualizable.h"
#include "DiarioActualizacion.h"
#include "TConfiguracion.h"
#include "UbicacionBaseDatos.h"
#include "UpdaterView.h"
#include "VersionScripts.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <memory>

// A run stopped by a termination signal at one of its safe points.
class EInterrupcion : public Exception {
public:
    using Exception::Exception;
};

// Everything the updater's window does, without widgets: program start and
// close, and the run of the "Actualizar" button in its fixed order (database
// location, checks, stored version, backup copy, working file, version
// scripts, back to the database's own name), with the log beside the program
// and the result file in Temp/.
//
// The database is never left without a complete copy: the copy and the move
// to the working name happen under an exclusive lock, the backup is written
// under a temporary name, a failed script puts the backup back, and a run cut
// short is put right on the next start from the journal in Temp/.
//
// A termination signal (Interrumpir) stops a run at its next safe point: in
// the checks, between chunks of the backup copy, between scripts and their
// statements (a statement running then is cancelled). Once the database has
// moved to its working name, the stop takes the road of a failed script: the
// backup is put back. No message box waits for anyone after the signal.
class UpdaterRun {
public:
    // `carpetaPrograma` ends in '/'. The references must outlive the run.
    UpdaterRun(UpdaterView& vista, QString carpetaPrograma, UbicacionFirebird firebird,
               ArchivosBaseDatos& archivos, CatalogoActualizable& catalogo);
    ~UpdaterRun();

    // Program start: takes the program folder's lock, creates the log and
    // the result file (both held exclusively) and puts right a run that was
    // cut short. False, after the message, when the program must end:
    // another updater holds the folder or the files (nothing is touched
    // then), or a file cannot be written (the message names it and says why;
    // the result file, when it can be written, says "Exitoso = No", an
    // earlier one that cannot is removed where the folder allows, and the
    // log, when it can be written, holds the reason).
    bool FormCreate();
    // Window close: closes the log and the result file.
    void FormClose();

    // One run. Every failure is shown to the user here; nothing is thrown. A
    // call while a run is in progress does nothing.
    void btRealizarActualizacionClick();
    bool EnCurso() const { return m_enCurso; }

    // From any thread, at any moment (the signal's own thread): the run in
    // progress stops at its next safe point, and message boxes are no longer
    // shown. The first signal counts.
    void Interrumpir(int senal) noexcept;
    bool Interrumpida() const { return m_senal.load() != 0; }
    int Senal() const { return m_senal.load(); }
    // The program's end after the signal, on the window thread with no run
    // in progress: the log says that the program was interrupted, then
    // FormClose. (A run cut short has already written "Exitoso = No".)
    void TerminarPorSenal() noexcept;

    const TConfiguracion& Configuracion() const { return m_configuracion; }
    const QStringList& ListaVersiones() const { return m_listaVersiones; }

    QString RutaLog() const;
    QString RutaResultado() const;
    QString RutaIndice() const;
    QString RutaDiario() const;

private:
    void Ejecutar();
    void CargarConfiguracion();
    QString ObtenerRutaBaseDatos(const QString& valor);
    bool VerificarBasesDeDatos();
    bool ArchivoEnUso(const QString& ruta);
    bool BloquearParaCopia();
    void ObtenerVersionCatalogo();
    void CargarVersiones();
    void ComprobarScripts();
    void CargarScripts(const QString& version);
    void RealizarBackup();
    bool CopiarArchivo(const QString& origen, const QString& destino);
    void RenombrarArchivo(const QString& origen, const QString& destino);
    void FaseScripts();
    void EjecutarUnScript(const TRegistro& registro);
    void EjecutarScript(const TRegistro& registro);
    void RestablecerBaseDatos();
    QString RestaurarBackup();
    void Recuperar();

    void ComprobarInterrupcion() const;
    QString TextoInterrupcion() const;

    // The view's message boxes, none once the run is interrupted (the
    // confirmation then answers No). An error shown during a run ends it
    // without its work: the result file says so first, as for a failed
    // script, so that whoever reads it need not wait for the box, and the
    // log gets the reason with the system's own text (`tecnico`), when
    // there is one. MostrarError leaves the log to its caller.
    void MensajeError(const QString& texto, const QString& tecnico = QString());
    void MostrarError(const QString& texto);
    void MensajeInformacion(const QString& texto);
    bool Confirmar(const QString& texto);
    void MostrarExcepcion(const QString& texto, const QString& tecnico = QString());
    void RegistrarRechazo(const QString& texto, const QString& tecnico);
    static QString LineaLog(const QString& texto, const QString& tecnico);
    // Closes the files and shows why the program ends; false.
    bool TerminarAlIniciar(const QString& texto, bool error);

    void Log(const QString& linea);
    void LogSinFallar(const QString& linea) noexcept;
    void Resultado(const QString& linea);
    // "Exitoso = No", once per run.
    void ResultadoFallido() noexcept;

    UpdaterView& m_vista;
    QString m_carpetaPrograma;
    UbicacionFirebird m_firebird;
    ArchivosBaseDatos& m_archivos;
    CatalogoActualizable& m_catalogo;
    DiarioActualizacion m_diario;

    TConfiguracion m_configuracion;
    QStringList m_listaVersiones;
    QList<TRegistro> m_listaScripts;
    bool m_closeFile = false;
    bool m_enCurso = false;
    std::atomic<int> m_senal{0};
    bool m_completa = false;          // the run in progress reached its end
    bool m_resultadoEscrito = false;  // the run in progress wrote its outcome line
    int m_posicionGeneral = 0;
    int m_posicionIndividual = 0;

    BloqueoInstancia m_instancia;
    ArchivoTexto m_log;
    ArchivoTexto m_resultado;
    std::unique_ptr<BloqueoArchivo> m_bloqueo;
};
