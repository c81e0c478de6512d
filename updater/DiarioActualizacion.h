#pragma once

#include "ArchivosBaseDatos.h"

#include <QString>

#include <optional>

// How far a run got with the database file. It is kept in a small file in
// Temp/ from the start of the backup copy until the database has its own name
// again, so that a run cut short (crash, power loss, kill) can be put right
// the next time the updater starts.
struct EstadoDiario {
    // "copia": the backup copy is being written; the database has not moved.
    // "trabajo": the backup is complete; the database is (or is about to be)
    // the working file.
    QString Fase;
    QString Base;     // the database's own path
    QString Backup;   // the backup copy
    QString Trabajo;  // the working file
    qint64 TamanoBackup = -1;  // size of the complete backup copy
};

class DiarioActualizacion {
public:
    explicit DiarioActualizacion(QString ruta) : m_ruta(std::move(ruta)) {}

    const QString& Ruta() const { return m_ruta; }
    // Replaces the file as a whole (temporary name, flushed, renamed, folder
    // flushed). Throws EInOutError.
    void Escribir(const EstadoDiario& estado);
    // nullopt when there is no file or it cannot be read.
    std::optional<EstadoDiario> Leer() const;
    // Removes the file; false when that failed.
    bool Borrar();

private:
    QString m_ruta;
};

// What the start of the updater found and did about an interrupted run.
struct Recuperacion {
    enum class Resultado {
        Nada,        // no interrupted run
        Limpia,      // the database had its name: leftovers were cleared, a working file moved aside
        Restaurada,  // the backup was put back under the database's name
        Imposible,   // the database is missing and could not be put back
    };
    Resultado resultado = Resultado::Nada;
    QString mensaje;  // for the user and the log; empty for Nada, and for Limpia unless a file was moved aside
};

// Puts right a run that was cut short. A working file left beside it is moved
// aside (never deleted); when the database is missing and the complete backup
// exists, the backup then takes the database's name. Nothing is ever removed
// but the unfinished backup copy and the journal itself.
Recuperacion RecuperarActualizacionInterrumpida(DiarioActualizacion& diario, ArchivosBaseDatos& archivos);
