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

#include <memory>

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
class UpdaterRun {
public:
    // `carpetaPrograma` ends in '/'. The references must outlive the run.
    UpdaterRun(UpdaterView& vista, QString carpetaPrograma, UbicacionFirebird firebird,
               ArchivosBaseDatos& archivos, CatalogoActualizable& catalogo);
    ~UpdaterRun();

    // Program start: creates the log and the result file (both held
    // exclusively) and puts right a run that was cut short. False when
    // another updater holds the files or they cannot be made: the message was
    // shown and the program must end.
    bool FormCreate();
    // Window close: closes the log and the result file.
    void FormClose();

    // One run. Every failure is shown to the user here; nothing is thrown. A
    // call while a run is in progress does nothing.
    void btRealizarActualizacionClick();
    bool EnCurso() const { return m_enCurso; }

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

    void Log(const QString& linea);
    void LogSinFallar(const QString& linea) noexcept;
    void Resultado(const QString& linea);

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
    int m_posicionGeneral = 0;
    int m_posicionIndividual = 0;

    ArchivoTexto m_log;
    ArchivoTexto m_resultado;
    std::unique_ptr<BloqueoArchivo> m_bloqueo;
};
