#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class TIBDatabase;

// The scripts that build an empty catalog database (tables, indexes,
// procedures, base rows), in the order they run. Their text is ISO8859_1,
// passed on byte for byte.
struct CatalogScript {
    QString name;     // file name, such as "01_tablas.sql"
    QByteArray text;
};

QList<CatalogScript> CatalogScripts();

// Runs every catalog script on a connected, empty database with the script
// runner. Throws the runner's error (the engine's text, the script and line)
// at the first statement that fails; what ran before stays committed.
void CreateCatalogSchema(TIBDatabase& database);

// Creates the database file at path (refused when it exists) with the
// catalog's character set and builds the catalog in it. The connection is
// left open on `database`.
void CreateCatalogDatabase(TIBDatabase& database, const QString& path);

// Recomputes the selectivity of every index of the catalog's own tables, as
// a restore leaves it. The scripts make the indexes on empty tables, and the
// engine plans its reads by what it then found: nothing.
void UpdateIndexStatistics(TIBDatabase& database);
