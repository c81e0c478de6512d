#pragma once

#include <QDate>
#include <QString>

#include <functional>

// A demo installation of the catalog client: the catalog database built from
// db/ and filled with deterministic articles (categories in three levels,
// brands, vehicles, applications, part numbers, equivalents, offers, news,
// special discounts, digital catalogs), the pictures and pdf files those rows
// name, and the ini files the program reads.
//
// Layout under the installation folder (the program folder of the demo):
//   configuracion.ini       [SERVIDOR] ARCHIVOINI names dbxconnections.ini
//   dbxconnections.ini      [KVZ] Database, Password
//   datos/catalogo.fdb      the catalog database
//   imagenes/  catalogos/   article pictures and catalog previews / pdf catalogs
//   media/                  background picture and company logo
//   reportes/  importar/    report templates / update downloads
//
// The same article count and base date give the same rows.
struct DemoCatalogOptions {
    QString folder;              // the installation folder (created when missing)
    int articles = 3000;
    QDate today = QDate::currentDate();  // news dates and the applied package count back from it
    QString version;             // CONFIGURACION.VERSION_APLICACION
    // The index statistics recomputed once the rows are in, as a restored
    // catalog has them; false leaves those of the empty tables (none).
    bool statistics = true;
    // Progress lines ("Artículos: 3000", timings); may be empty.
    std::function<void(const QString&)> log;
};

// File names inside the installation folder.
namespace DemoFiles {
inline const QString ConfigIni = QStringLiteral("configuracion.ini");
inline const QString ServerIni = QStringLiteral("dbxconnections.ini");
inline const QString Database = QStringLiteral("datos/catalogo.fdb");
inline const QString Images = QStringLiteral("imagenes/");
inline const QString Catalogs = QStringLiteral("catalogos/");
inline const QString Media = QStringLiteral("media/");
inline const QString Reports = QStringLiteral("reportes/");
inline const QString Downloads = QStringLiteral("importar/");
inline const QString Background = QStringLiteral("fondo.jpg");
inline const QString Logo = QStringLiteral("logo.jpg");
}

// Builds the whole installation. Refuses (Exception) when the database file
// already exists, so an installation is never half overwritten; any failure
// of the engine or the file system is thrown as it comes, and leaves no
// database file behind (it gets its name only once everything is written).
// Needs a QGuiApplication (pictures and pdf files are drawn with Qt).
void MakeDemoCatalog(const DemoCatalogOptions& options);
