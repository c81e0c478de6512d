#pragma once

#include "ClientFixture.h"
#include "DistributorStandIn.h"
#include "FtpTestServer.h"
#include "LoopbackHttpServer.h"
#include "TempDir.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// A client installation whose download, catalog and image folders live in a
// test folder, pointed at a distributor stand-in (web service and FTP) when
// one is started. [Importar] ArchivoImp is the download folder's Update.sql
// and [Importar] Update its Update.ini.
class InstalacionActualizable {
public:
    // With a (started) server, the catalog is reached through it.
    explicit InstalacionActualizable(FirebirdTestServer* servidor = nullptr);

    // Starts the stand-in serving the packages of `paquetes` ("2-3") and
    // points the configuration at it.
    DistributorStandIn& Distribuidor(const QString& paquetes);
    // After Distribuidor: package n (24 KiB, its script records it) served
    // from an FTP server of its own that announces no size and drips, 4 KiB
    // every 1.5 s; the configuration points at that server.
    void ServidorQueGotea(int n);
    // The configuration back on the stand-in's own FTP server.
    void ServidorDelDistribuidor();
    // A web service that nobody answers (a closed port on 127.0.0.1).
    void SinServicioWeb();
    // A web service that takes every question and never answers it.
    void ServicioWebMudo();
    // After Distribuidor: an FTP server of the distributor's folder that
    // never answers `comando` (empty: a peer that accepts and never says a
    // word); the configuration points at it.
    void ServidorFtpMudo(const QString& comando);
    // configuracion.actualizacion_automatica.
    void Automatica(bool si);

    CatalogDatabase& db() { return cliente.catalog(); }
    MessageRecorder& mensajes() { return cliente.messages(); }
    QString Descargas() const { return carpetas.path() + QStringLiteral("/importar/"); }
    QString Catalogos() const { return carpetas.path() + QStringLiteral("/catalogos/"); }
    QString Imagenes() const { return carpetas.path() + QStringLiteral("/imagenes/"); }
    QString Script() const { return Descargas() + QStringLiteral("Update.sql"); }
    QString ArchivoUpdate() const { return Descargas() + QStringLiteral("Update.ini"); }
    // Numbers of the applied packages (tipo 'D'), ascending.
    QList<int> Aplicados();
    // Expects a run that left no trace: no message, no package applied,
    // nothing in the download folder, no download window on screen.
    void SinRastro();
    int Contar(const QString& sql);

    TempDir carpetas;
    ClientFixture cliente;
    std::unique_ptr<DistributorStandIn> distribuidor;
    std::unique_ptr<FtpTestServer> goteo;
    std::unique_ptr<LoopbackHttpServer> servicioMudo;
    std::unique_ptr<FtpTestServer> ftpMudo;
    std::unique_ptr<SilentTcpServer> puertoMudo;
};

using Miembros = std::vector<std::pair<QString, QByteArray>>;

// Writes a zip archive with the members as named.
void EscribirZip(const QString& ruta, const Miembros& miembros);

// A package script that records package n and changes the purchase price
// of article 1 to `precio`; `despues` is appended (e.g. a failing statement).
QByteArray ScriptPaquete(int n, int precio, const QByteArray& despues = {});

// A small package: its script, Update.ini, a pdf and a jpg (in folders, as
// the distributor packs them).
void EscribirPaquete(const QString& ruta, int n, const QByteArray& script);

bool Existe(const QString& ruta);

// A port on 127.0.0.1 on which nothing listens.
int PuertoCerrado();
