/*
 * Runs a full update against a local distributor object that serves packages 2 and 3 through a web
 * service and FTP. A client fixture places its folders in a temp directory, and the catalog is
 * seeded with one category, one brand and six articles. Then, for each package name the web
 * service lists, the package is downloaded and unpacked, and its SQL script is run directly on the
 * catalog. The checks afterwards cover the recorded update number, the raised prices, the new
 * articles with their picture and catalog files, and a withdrawn catalog.
 */
#include "CL_Update.h"
#include "Clases.h"
#include "IwsKVZ.h"
#include "LibreriaSync.h"

#include "ClientFixture.h"
#include "DistributorStandIn.h"
#include "QtPrinters.h"
#include "TempDir.h"

#include <QFile>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

// Gives an empty array for a file that cannot be opened. A missing script then runs as nothing,
// and a missing picture fails the prefix check instead of throwing.
QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The packages of the distributor stand-in, fetched, unpacked and run on a
// small catalog as the update windows do it.
TEST(PaquetesDistribuidorTest, PackagesApplyOnTheCatalogSchema)
{
    TempDir carpetas;
    TempDir sitio;
    // The settings text points the import, catalog and picture folders into the temp directory, so
    // unpacking writes only there.
    ClientFixture cliente(QStringLiteral("[Importar]\nZip=%1/importar/\n[CATALOGO]\nubicacion=%1/catalogos/\n"
                                         "[IMAGENES]\nubicacion=%1/imagenes/\n")
                              .arg(carpetas.path())
                              .toUtf8());
    // The distributor is started with packages two to three; the settings row below points the web
    // service URL and the FTP server at it.
    DistributorStandIn distribuidor(sitio.path(), {QStringLiteral("--packages"), QStringLiteral("2-3")});
    CatalogDatabase& db = cliente.catalog();
    db.exec(QStringLiteral("update configuracion set ws_url = '%1', ftp_servidor = '127.0.0.1', ftp_puerto = %2, "
                           "ftp_usuario = 'kvz', ftp_clave = 'kvz', ftp_passive_mode = 'S', "
                           "margen_lista_precio_1 = 50;\n"
                           "insert into rubro (id_rubro, codigo, id_padre, nombre) values (1, 1, -1, 'Frenos');\n"
                           "insert into marca (id_marca, nombre) values (1, 'Marca');\n")
                .arg(distribuidor.SoapUrl())
                .arg(distribuidor.FtpPort())
                .toUtf8());
    // Six articles, all in category 1 and brand 1 at a purchase price of 100, so every raise shows
    // as the same value.
    for (int id = 1; id <= 6; ++id)
        db.exec(QStringLiteral("insert into articulo (id_articulo, nombre, nombre_corto, codigo, pjeiva, id_marca, "
                               "id_rubro, id_proveedor, precio_compra) values (%1, 'A%1', 'A%1', 'C%1', 21, 1, 1, 1, 100);")
                    .arg(id)
                    .toUtf8());

    // Two packages are expected as pending, the two the distributor was started with.
    EXPECT_EQ(ContarActualizacionesPendientes(configuracionServer->Numero_Ult_Actualizacion()), 2);
    // Each listed name is fetched as Update<name>.zip, unpacked and its script run at once, in
    // list order; a failed download stops the test.
    for (const QString& n : SepararLista(GetIwsKVZ()->ConsultarActualizacion(0))) {
        SCOPED_TRACE(n.toStdString());
        TIdFTP ftp;
        QProgressBar barra;
        ASSERT_TRUE(DescargarActualizacion(ftp, &barra, QStringLiteral("Update") + n + QStringLiteral(".zip")));
        DescomprimirActualizacion(n);
        db.exec(leer(carpetas.file(QStringLiteral("importar/Update.sql"))));
    }
    // Any message box shown during download or unpacking fails the test here.
    EXPECT_TRUE(cliente.messages().Shown().empty());

    // Both packages count: the last number is 3 and one row of type D is recorded for each.
    EXPECT_EQ(configuracionServer->Numero_Ult_Actualizacion(), 3);
    EXPECT_EQ(db.value(QStringLiteral("select count(*) from actualizacion where tipo = 'D'")).toInt(), 2);
    // Package 2 raised the first five articles by 5 %, package 3 the next
    // five (the sixth only); sale prices follow.
    EXPECT_EQ(db.value(QStringLiteral("select count(*) from articulo where precio_compra = 105")).toInt(), 6);
    // With margin 50 on list 1, each list-1 net is 1.5 times the cost, so 105 gives 157.5.
    EXPECT_EQ(db.value(QStringLiteral("select count(*) from articulo where id_articulo < 7 and pv_neto1 = precio_compra * 1.5")).toInt(), 6);
    // The new articles, with their picture rows and files.
    EXPECT_EQ(db.value(QStringLiteral("select count(*) from articulo where id_articulo = 800002 and pv_neto1 = 1503")).toInt(), 1);
    EXPECT_EQ(db.value(QStringLiteral("select nombre from articulo_imagen where id_articulo = 800003")).toString(),
        QStringLiteral("AP3.jpg"));
    EXPECT_TRUE(leer(carpetas.file(QStringLiteral("imagenes/AP3.jpg"))).startsWith("\xFF\xD8\xFF"));
    EXPECT_TRUE(leer(carpetas.file(QStringLiteral("imagenes/CP2.jpg"))).startsWith("\xFF\xD8\xFF"));
    EXPECT_TRUE(leer(carpetas.file(QStringLiteral("catalogos/CP3.pdf"))).startsWith("%PDF-"));
    // Package 3 withdrew the catalog of package 2.
    EXPECT_EQ(db.value(QStringLiteral("select excluir from catalogodigital where id_catalogodigital = 800002")).toString(),
        QStringLiteral("S"));
    EXPECT_EQ(db.value(QStringLiteral("select excluir from catalogodigital where id_catalogodigital = 800003")).toString(),
        QStringLiteral("N"));
}

} // namespace
