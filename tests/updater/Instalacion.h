/*
 * Test fixture for running the updater inside a temporary folder. CatalogoFalso stands in for the
 * database engine: it records every version query and script it is given, and lets a test hook or
 * stop them. Instalacion lays out the program, Temp, fake machine root and data folders, and holds
 * the view, file operations and catalogs that UpdaterRun is built from. The run is built lazily on
 * the first Run() call from the archivos and catalogo pointers as they stand then, so a test must
 * retarget them before that call. Ejecutar drives the program as a user would, and LineasLog and
 * LineasResultado read back its files.
 */
#pragma once

#include "ArchivosBaseDatos.h"
#include "CatalogoActualizable.h"
#include "CatalogoFirebird.h"
#include "UpdaterRun.h"
#include "VistaGrabadora.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// A catalog that answers without an engine: for the checks that come before
// the database is touched, and for failures an engine will not produce on
// demand.
class CatalogoFalso : public CatalogoActualizable {
public:
    QString version = QStringLiteral("4.1");
    // Checked after alLeer has run, so a hook still sees the read even when the read then throws.
    bool detenerAlLeer = false;  // LeerVersion throws "detenido"
    std::function<void()> alLeer;  // runs in LeerVersion
    QStringList basesLeidas;
    // Only the last call's parameters are kept, unlike basesLeidas, which accumulates.
    QStringList paramsLeidos;
    QStringList scriptsEjecutados;
    // Lets a test act as the engine for each script, for example raising failures through eventos
    // that a real engine will not produce on demand.
    std::function<void(const QString&, const QStringList&, const QString&, const EventosScript&)> alEjecutar;

    QString LeerVersion(const QString& base, const QStringList& params) override
    {
        basesLeidas << base;
        paramsLeidos = params;
        if (alLeer)
            alLeer();
        if (detenerAlLeer)
            throw Exception(QStringLiteral("detenido"));
        return version;
    }
    void EjecutarScript(const QString& base, const QStringList& params, const QString& archivo,
                        const EventosScript& eventos) override
    {
        scriptsEjecutados << archivo;
        if (alEjecutar)
            alEjecutar(base, params, archivo, eventos);
    }
};

// A program folder (with Temp/ and a log), a fake machine root for the
// Firebird lookup and a data folder, all inside one temporary folder.
class Instalacion {
public:
    QTemporaryDir dir;
    VistaGrabadora vista;
    ArchivosBaseDatos archivosReales;
    // Defaults to the real file operations; a test may point it elsewhere before the first Run().
    ArchivosBaseDatos* archivos = &archivosReales;
    CatalogoFalso catalogoFalso;
    CatalogoFirebird catalogoReal;
    // Defaults to the fake; pointing it at catalogoReal makes the run talk to the real engine.
    CatalogoActualizable* catalogo = &catalogoFalso;
    // Passed to UbicacionFirebird as the environment variable's value; std::nullopt stands for no
    // variable set.
    std::optional<QString> variableFirebird;
    std::unique_ptr<UpdaterRun> run;

    // All the paths below assume these three folders exist.
    Instalacion()
    {
        QDir(dir.path()).mkpath(QStringLiteral("programa/Temp"));
        QDir(dir.path()).mkpath(QStringLiteral("raiz/etc/firebird/3.0"));
        QDir(dir.path()).mkpath(QStringLiteral("datos"));
    }

    // Folder paths end in '/' so that file names can be appended directly; Raiz alone has no
    // trailing slash.
    QString Programa() const { return dir.path() + QStringLiteral("/programa/"); }
    QString Temp() const { return Programa() + QStringLiteral("Temp/"); }
    QString Raiz() const { return dir.path() + QStringLiteral("/raiz"); }
    QString Firebird() const { return Raiz() + QStringLiteral("/etc/firebird/3.0/"); }
    QString Datos() const { return dir.path() + QStringLiteral("/datos/"); }
    QString Base() const { return Datos() + QStringLiteral("Catalogo.fdb"); }
    QString Backup() const { return Datos() + QStringLiteral("BK_Catalogo.fdb"); }
    QString Trabajo() const { return Datos() + QStringLiteral("ACT_Catalogo.fdb"); }

    // Throws when the file cannot be opened or when fewer bytes than given were written.
    static void Escribir(const QString& ruta, const QByteArray& contenido)
    {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly) || archivo.write(contenido) != contenido.size())
            throw Exception(QStringLiteral("no se pudo escribir ") + ruta);
    }
    // A missing or unreadable file reads as empty, which Lineas turns into an empty list.
    static QByteArray Leer(const QString& ruta)
    {
        QFile archivo(ruta);
        return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
    }

    // dbxconnections.ini with the Database value, and databases.conf with the
    // alias "CATALOGO" standing for `base`.
    void Configurar(const QString& valorDatabase, const QString& base)
    {
        // The value goes in as Latin-1 under a [KVZ] section with CRLF line ends; databases.conf
        // gets the alias as UTF-8.
        Escribir(Programa() + QStringLiteral("dbxconnections.ini"),
                 QByteArray("[KVZ]\r\nDatabase=") + valorDatabase.toLatin1() + "\r\n");
        Escribir(Firebird() + QStringLiteral("databases.conf"),
                 QByteArray("# alias\nCATALOGO = ") + base.toUtf8() + "\n");
    }

    UpdaterRun& Run()
    {
        // Built only once: later changes to vista's answers or fields still apply, but retargeting
        // archivos or catalogo no longer does.
        if (!run) {
            run = std::make_unique<UpdaterRun>(vista, Programa(), UbicacionFirebird(Raiz(), variableFirebird),
                                               *archivos, *catalogo);
        }
        return *run;
    }

    // Starts the program and runs the button once.
    void Ejecutar()
    {
        // FormCreate runs only on the first call; a failed start throws, so later calls of the
        // button are never made.
        if (!iniciado && !Run().FormCreate())
            throw Exception(QStringLiteral("el programa no arrancó"));
        iniciado = true;
        Run().btRealizarActualizacionClick();
    }
    bool iniciado = false;

    QStringList LineasLog() const { return Lineas(Programa() + QStringLiteral("Log Actualización.txt")); }
    QStringList LineasResultado() const { return Lineas(Temp() + QStringLiteral("Actualización.ini")); }

    // Decodes as Latin-1, drops one trailing CRLF and splits on CRLF; for example "a\r\nb\r\n"
    // gives ["a","b"], and an empty file gives an empty list rather than [""].
    static QStringList Lineas(const QString& ruta)
    {
        QString texto = QString::fromLatin1(Leer(ruta));
        if (texto.endsWith(QStringLiteral("\r\n")))
            texto.chop(2);
        return texto.isEmpty() ? QStringList() : texto.split(QStringLiteral("\r\n"));
    }
};
