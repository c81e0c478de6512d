/*
 * Builds the client installation that the update tests run against: a configuration whose
 * download, catalog and image folders sit under a temporary folder, a catalog of six articles, and
 * helpers that point the configuracion row at a distributor's web service and FTP server, at a
 * dripping or silent server, or at a closed port. Each helper ends by rewriting configuracion
 * columns, so a later call overrides the port and credentials an earlier one set. ServidorQueGotea
 * and ServidorFtpMudo use the distributor's folder, so Distribuidor must come first. Free
 * functions write zip packages and their scripts and read back what a run left.
 */
#include "InstalacionActualizable.h"

#include "CancelarDescarga.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <zip.h>

// carpetas is declared before cliente, so its path already exists when the configuration text is
// built here; swapping the two members would hand cliente an unset folder.
InstalacionActualizable::InstalacionActualizable(FirebirdTestServer* servidor)
    : cliente(QStringLiteral("[Importar]\nZip=%1/importar/\nArchivoImp=%1/importar/Update.sql\n"
                             "Update=%1/importar/Update.ini\n"
                             "[CATALOGO]\nubicacion=%1/catalogos/\n[IMAGENES]\nubicacion=%1/imagenes/\n")
                  .arg(carpetas.path())
                  .toUtf8(),
              servidor)
{
    // The three folders named in the configuration are created up front; the client would
    // otherwise find no download folder to write packages into.
    QDir().mkpath(Descargas());
    QDir().mkpath(Catalogos());
    QDir().mkpath(Imagenes());
    // A small catalog for the packages to work on.
    db().exec("insert into rubro (id_rubro, codigo, id_padre, nombre) values (1, 1, -1, 'Frenos');\n"
              "insert into marca (id_marca, nombre) values (1, 'Marca');\n"
              "update configuracion set margen_lista_precio_1 = 50;\n");
    // Six articles, ids 1 to 6, all with purchase price 100, so a test can count rows after a
    // package changes some of them (for example six rows at 105).
    for (int id = 1; id <= 6; ++id)
        db().exec(QStringLiteral("insert into articulo (id_articulo, nombre, nombre_corto, codigo, pjeiva, id_marca, "
                                 "id_rubro, id_proveedor, precio_compra) values (%1, 'A%1', 'A%1', 'C%1', 21, 1, 1, 1, "
                                 "100);")
                      .arg(id)
                      .toUtf8());
}

DistributorStandIn& InstalacionActualizable::Distribuidor(const QString& paquetes)
{
    // Assigning a new unique_ptr ends any DistributorStandIn started by an earlier call before the
    // new one takes its place.
    distribuidor = std::make_unique<DistributorStandIn>(carpetas.path() + QStringLiteral("/sitio"),
                                                        QStringList{QStringLiteral("--packages"), paquetes});
    // Points both the web service and FTP at this distributor, with its own 'kvz' credentials and
    // passive mode on.
    db().exec(QStringLiteral("update configuracion set ws_url = '%1', ftp_servidor = '127.0.0.1', ftp_puerto = %2, "
                             "ftp_usuario = 'kvz', ftp_clave = 'kvz', ftp_passive_mode = 'S';")
                  .arg(distribuidor->SoapUrl())
                  .arg(distribuidor->FtpPort())
                  .toUtf8());
    return *distribuidor;
}

void InstalacionActualizable::ServidorQueGotea(int n)
{
    // The filler is seeded with n, so the same package always gets the same bytes; random bytes do
    // not shrink under deflate, so the archive stays near 24 KiB and takes six or more 4096-byte
    // drips, with 1.5 s pauses, to transfer.
    QByteArray relleno(24 * 1024, Qt::Uninitialized);
    QRandomGenerator azar(n);
    for (char& c : relleno)
        c = char(azar.bounded(256));
    EscribirZip(distribuidor->WebSync() + QStringLiteral("/Update%1.zip").arg(n),
                {{QStringLiteral("Update.sql"), ScriptPaquete(n, 100 + n)}, {QStringLiteral("relleno.bin"), relleno}});
    FtpTestServer::Options opciones;
    opciones.root = distribuidor->Root();
    // With SIZE disabled the client cannot learn the package's length before the transfer.
    opciones.disabledCommands = QStringList{QStringLiteral("SIZE")};
    opciones.dripBytes = 4096;
    opciones.dripPause = 1.5;
    goteo = std::make_unique<FtpTestServer>(opciones);
    goteo->Start();
    // Only port and credentials change; ws_url still names the distributor's web service, which
    // keeps listing package n.
    db().exec(QStringLiteral("update configuracion set ftp_puerto = %1, ftp_usuario = 'user', ftp_clave = 'password';")
                  .arg(goteo->Port())
                  .toUtf8());
}

void InstalacionActualizable::ServidorDelDistribuidor()
{
    // Restores what Distribuidor set for FTP, so the next start downloads package n at full speed.
    db().exec(QStringLiteral("update configuracion set ftp_puerto = %1, ftp_usuario = 'kvz', ftp_clave = 'kvz';")
                  .arg(distribuidor->FtpPort())
                  .toUtf8());
}

void InstalacionActualizable::SinServicioWeb()
{
    db().exec(QStringLiteral("update configuracion set ws_url = 'http://127.0.0.1:%1/soap/IwsKVZ';")
                  .arg(PuertoCerrado())
                  .toUtf8());
}

void InstalacionActualizable::ServicioWebMudo()
{
    servicioMudo = std::make_unique<LoopbackHttpServer>();
    servicioMudo->SetHandler([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        r.stall = true;
        return r;
    });
    db().exec(QStringLiteral("update configuracion set ws_url = '%1';").arg(servicioMudo->Url()).toUtf8());
}

void InstalacionActualizable::ServidorFtpMudo(const QString& comando)
{
    int puerto = 0;
    if (comando.isEmpty()) {
        puertoMudo = std::make_unique<SilentTcpServer>();
        puerto = puertoMudo->Port();
    } else {
        FtpTestServer::Options opciones;
        opciones.root = distribuidor->Root();
        opciones.stalledCommands = QStringList{comando};
        ftpMudo = std::make_unique<FtpTestServer>(opciones);
        ftpMudo->Start();
        puerto = ftpMudo->Port();
    }
    db().exec(QStringLiteral("update configuracion set ftp_puerto = %1, ftp_usuario = 'user', ftp_clave = 'password';")
                  .arg(puerto)
                  .toUtf8());
}

int PuertoCerrado()
{
    // Listening on port 0 lets the system pick a free loopback port; once closed, nothing listens
    // on it.
    QTcpServer libre;
    libre.listen(QHostAddress::LocalHost);
    const quint16 puerto = libre.serverPort();
    libre.close();
    return puerto;
}

void InstalacionActualizable::Automatica(bool si)
{
    db().exec(QStringLiteral("update configuracion set actualizacion_automatica = '%1';")
                  .arg(si ? QStringLiteral("S") : QStringLiteral("N"))
                  .toUtf8());
}

QList<int> InstalacionActualizable::Aplicados()
{
    QList<int> numeros;
    // Counts first, then fetches each row alone with Firebird's ROWS i TO i; with ORDER BY numero
    // the result comes out ascending, and an empty table gives an empty list.
    const int total = Contar(QStringLiteral("select count(*) from actualizacion where tipo = 'D'"));
    for (int i = 0; i < total; ++i)
        numeros << db().value(QStringLiteral("select numero from actualizacion where tipo = 'D' "
                                             "order by numero rows %1 to %1")
                                  .arg(i + 1))
                       .toInt();
    return numeros;
}

void InstalacionActualizable::SinRastro()
{
    // Called after a run: no message recorded, no package applied, the download folder empty
    // (hidden files included) and no download window left open.
    EXPECT_EQ(mensajes().Texts(), QStringList());
    EXPECT_TRUE(Aplicados().isEmpty());
    EXPECT_EQ(QDir(Descargas()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(VentanaDeDescarga(), nullptr);
}

int InstalacionActualizable::Contar(const QString& sql)
{
    return db().value(sql).toInt();
}

void EscribirZip(const QString& ruta, const Miembros& miembros)
{
    int error = 0;
    // ZIP_TRUNCATE replaces an archive already at that path; zip_close writes the file, so nothing
    // is on disk until the last line.
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [nombre, datos] : miembros) {
        // The archive keeps the buffer until it is closed.
        void* copia = malloc(size_t(datos.size()) + 1);
        memcpy(copia, datos.constData(), size_t(datos.size()));
        // The last argument 1 hands the malloc'ed copy to libzip, which frees it; ZIP_FL_OVERWRITE
        // lets a later member replace one of the same name.
        zip_source_t* fuente = zip_source_buffer(z, copia, zip_uint64_t(datos.size()), 1);
        ASSERT_NE(fuente, nullptr);
        ASSERT_GE(zip_file_add(z, nombre.toUtf8().constData(), fuente, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray ScriptPaquete(int n, int precio, const QByteArray& despues)
{
    // Two CRLF-ended lines: the first records package n as applied with tipo 'D', which is what
    // Aplicados reads back; the day digit is n % 9 + 1, always 1 to 9 (n = 12 gives 4).
    return QStringLiteral("INSERT INTO ACTUALIZACION (NUMERO, FECHA, HORA, TIPO) VALUES (%1, '2024-05-0%2', "
                          "'09:00:00', 'D');\r\n"
                          "UPDATE ARTICULO SET PRECIO_COMPRA = %3 WHERE ID_ARTICULO = 1;\r\n")
               .arg(n)
               .arg(n % 9 + 1)
               .arg(precio)
               .toLatin1()
           + despues;
}

void EscribirPaquete(const QString& ruta, int n, const QByteArray& script)
{
    // Update.ini carries the package number under [Actualizacion] Numero; the pdf and jpg sit in
    // the catalogos and imagenes folders, as members named with their folder.
    EscribirZip(ruta, {
                          {QStringLiteral("Update.sql"), script},
                          {QStringLiteral("Update.ini"), QByteArray("[Actualizacion]\r\nNumero=") + QByteArray::number(n)},
                          {QStringLiteral("catalogos/M%1.pdf").arg(n), "%PDF-1.4 manual"},
                          {QStringLiteral("imagenes/M%1.jpg").arg(n), "\xFF\xD8\xFF jpg"},
                      });
}

bool Existe(const QString& ruta)
{
    // Only a regular file counts; a folder of that name gives false.
    return QFileInfo(ruta).isFile();
}
