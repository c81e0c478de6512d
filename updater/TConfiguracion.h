#pragma once

#include <QString>

// Where the catalog database of the current run lives and what it holds.
// Paths keep their letter case: file names on Linux are case-sensitive.
struct TConfiguracion {
    QString PathDBCatalogo;  // folder of the database file, with a trailing '/'
    QString NameDBCatalogo;  // file name of the database
    QString DBCatalogo;      // PathDBCatalogo + NameDBCatalogo
    QString Version;         // version stored in the database
    bool version21 = false;  // the installation keeps its aliases in "aliases.conf"

    // Fills the three path fields from a full path; the folder part runs up to
    // and including the last '/'.
    void AsignarRuta(const QString& ruta);

    QString RutaBackup() const { return PathDBCatalogo + QStringLiteral("BK_") + NameDBCatalogo; }
    QString RutaTrabajo() const { return PathDBCatalogo + QStringLiteral("ACT_") + NameDBCatalogo; }
};
