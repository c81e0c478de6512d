#include "FSplashActualizacion.h"

#include "Application.h"
#include "CancelarDescarga.h"
#include "Clases.h"
#include "InstalacionActualizable.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testing::Contains;

std::unique_ptr<TfrmSplashActualizacion> ventanaDeInicio()
{
    std::unique_ptr<TfrmSplashActualizacion> w(TfrmZaqForm::Crear<TfrmSplashActualizacion>(nullptr));
    w->show();
    return w;
}

const QString kErrorScript = QStringLiteral("Se produjo un error al actualizar los datos.");

class SplashActualizacionTest : public ::testing::Test {
protected:
    InstalacionActualizable inst;
    void SetUp() override { inst.Automatica(true); }
};

// The distributor's packages 2 and 3, applied in the order listed: prices,
// new articles and their files, the withdrawn catalog's pdf gone (its preview
// stays), the downloads cleaned up.
TEST_F(SplashActualizacionTest, AppliesThePendingPackagesInOrder)
{
    inst.Distribuidor(QStringLiteral("2-3"));
    QFile(inst.ArchivoUpdate()).open(QIODevice::WriteOnly);

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList());
    EXPECT_EQ(inst.Aplicados(), QList<int>({2, 3}));
    EXPECT_EQ(configuracionServer->Numero_Ult_Actualizacion(), 3);
    EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo where precio_compra = 105")), 6);
    EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo where id_articulo in (800002, 800003)")), 2);
    EXPECT_EQ(w->lActualizaciones->text(), QStringLiteral("Actualizaciones pendientes: 2 - 3"));
    EXPECT_EQ(w->lDescarga->text(), QStringLiteral("Descarga: Actualización 3 descargada"));
    EXPECT_EQ(w->lEstado->text(), QStringLiteral("Estado: Aplicando actualización 3"));

    EXPECT_FALSE(Existe(inst.Catalogos() + QStringLiteral("CP2.pdf")));
    EXPECT_TRUE(Existe(inst.Imagenes() + QStringLiteral("CP2.jpg")));
    EXPECT_TRUE(Existe(inst.Catalogos() + QStringLiteral("CP3.pdf")));
    EXPECT_TRUE(Existe(inst.Imagenes() + QStringLiteral("AP3.jpg")));
    for (const QString& resto : {QStringLiteral("Update2.zip"), QStringLiteral("Update3.zip"),
                                 QStringLiteral("Update.sql"), QStringLiteral("Update.ini")})
        EXPECT_FALSE(Existe(inst.Descargas() + resto)) << resto.toStdString();
}

// The last-package numbers that the ConsultarActualizacion requests sent, in order.
QList<int> ultimosPedidos(const DistributorStandIn& d)
{
    QList<int> numeros;
    for (const QJsonObject& r : d.Received())
        if (r[QStringLiteral("operation")].toString() == QStringLiteral("ConsultarActualizacion"))
            numeros << r[QStringLiteral("params")].toArray().at(0).toObject()[QStringLiteral("value")].toInt();
    return numeros;
}

// Pending 12|13 with 11 applied, where 12 is refused (its script fails, or
// it carries none while an old script lies in the download folder): the run
// stops there, 13 is not applied, what 12 unpacked is taken back (the picture
// it replaced comes back) and 12 stays pending: the next start asks from 11
// again.
TEST(SplashPaqueteRechazadoTest, ARefusedPackageStopsTheRunAndStaysPending)
{
    struct Caso {
        const char* nombre;
        bool conScript;
    };
    for (const Caso c : {Caso{"failing script", true}, Caso{"no script", false}}) {
        SCOPED_TRACE(c.nombre);
        InstalacionActualizable inst;
        inst.Automatica(true);
        inst.db().exec("insert into actualizacion (numero, fecha, hora, tipo) values (11, '2024-03-05', '10:00:00', 'D');");
        DistributorStandIn& d = inst.Distribuidor(QStringLiteral("12-13"));
        Miembros miembros = {
            {QStringLiteral("sql/Extra12.sql"), "DELETE FROM ARTICULO;\r\n"},
            {QStringLiteral("catalogos/Nuevo12.pdf"), "%PDF-1.4 nuevo"},
            {QStringLiteral("imagenes/A1.jpg"), "jpg nueva"},
        };
        if (c.conScript)
            miembros.push_back({QStringLiteral("Update.sql"),
                                ScriptPaquete(12, 999, "INSERT INTO TABLA_QUE_NO_EXISTE (X) VALUES (1);\r\n")});
        EscribirZip(d.WebSync() + QStringLiteral("/Update12.zip"), miembros);
        // A script left from an earlier run must not pass for package 12's.
        {
            QFile viejo(inst.Script());
            ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
            viejo.write(ScriptPaquete(99, 777));
            QFile imagen(inst.Imagenes() + QStringLiteral("A1.jpg"));
            ASSERT_TRUE(imagen.open(QIODevice::WriteOnly));
            imagen.write("jpg vieja");
        }

        auto w = ventanaDeInicio();
        w->Inicializar();

        EXPECT_EQ(inst.mensajes().Texts(), QStringList({kErrorScript}));
        EXPECT_EQ(inst.Aplicados(), QList<int>({11}));
        EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo where precio_compra in (999, 777)")), 0);
        EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo")), 6);
        EXPECT_EQ(w->lDescarga->text(), QStringLiteral("Descarga: Actualización 12 descargada"));
        EXPECT_EQ(QDir(inst.Descargas()).entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(QDir(inst.Catalogos()).entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(QDir(inst.Imagenes()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("A1.jpg")}));
        QFile imagen(inst.Imagenes() + QStringLiteral("A1.jpg"));
        ASSERT_TRUE(imagen.open(QIODevice::ReadOnly));
        EXPECT_EQ(imagen.readAll(), QByteArray("jpg vieja"));

        // The next start asks again from 11, and again applies nothing.
        inst.mensajes().Clear();
        auto otra = ventanaDeInicio();
        otra->Inicializar();
        EXPECT_EQ(ultimosPedidos(d), QList<int>({11, 11}));
        EXPECT_EQ(inst.Aplicados(), QList<int>({11}));
    }
}

// Only a decimal number is a package: whatever else the web service lists is
// not available, even when the server holds a file of that name.
TEST_F(SplashActualizacionTest, OnlyDecimalNumbersArePackages)
{
    DistributorStandIn& d = inst.Distribuidor(QStringLiteral("13"));
    const QStringList raros = {QStringLiteral("x12"), QStringLiteral("\u0661\u0662"), QStringLiteral(" 12"),
                               QStringLiteral("1234567890"), QString()};
    int numero = 50;
    for (const QString& raro : raros) {
        EscribirPaquete(d.WebSync() + QStringLiteral("/Update") + raro + QStringLiteral(".zip"), numero,
                        ScriptPaquete(numero, 500));
        ++numero;
    }
    LoopbackHttpServer servicio;
    servicio.SetHandler([&](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        r.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
        r.body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>"
                                "<NS1:ConsultarActualizacionResponse xmlns:NS1=\"urn:wsKVZIntf-IwsKVZ\">"
                                "<return xsi:type=\"xsd:string\">%1|13</return>"
                                "</NS1:ConsultarActualizacionResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>")
                     .arg(raros.join(QLatin1Char('|')))
                     .toUtf8();
        return r;
    });
    inst.db().exec(QStringLiteral("update configuracion set ws_url = '%1';").arg(servicio.Url()).toUtf8());

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList());
    EXPECT_EQ(inst.Aplicados(), QList<int>({13}));
    EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo where precio_compra = 500")), 0);
    EXPECT_EQ(w->lDescarga->text(), QStringLiteral("Descarga: Actualización 13 descargada"));
}

// A COMMIT inside the script keeps what came before it when a later
// statement fails.
TEST_F(SplashActualizacionTest, WorkCommittedByTheScriptStays)
{
    DistributorStandIn& d = inst.Distribuidor(QStringLiteral("2"));
    EscribirPaquete(d.WebSync() + QStringLiteral("/Update2.zip"), 2,
                    ScriptPaquete(2, 321, "COMMIT;\r\nUPDATE ARTICULO SET PRECIO_COMPRA = 5 WHERE ID_ARTICULO = 2;\r\n"
                                          "INSERT INTO TABLA_QUE_NO_EXISTE (X) VALUES (1);\r\n"));

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList({kErrorScript}));
    EXPECT_EQ(inst.Aplicados(), QList<int>({2}));
    EXPECT_EQ(inst.Contar(QStringLiteral("select cast(precio_compra as integer) from articulo where id_articulo = 1")), 321);
    EXPECT_EQ(inst.Contar(QStringLiteral("select cast(precio_compra as integer) from articulo where id_articulo = 2")), 100);
    // Five lines of script: a bar of 4 steps.
    EXPECT_EQ(w->ProgressBar->maximum(), 4);
}

// A damaged package ends the run with the unpacking error: the package
// before it stays applied, none after it is tried, its file is removed.
TEST_F(SplashActualizacionTest, ABrokenZipEndsTheRun)
{
    DistributorStandIn& d = inst.Distribuidor(QStringLiteral("2-4"));
    {
        QFile roto(d.WebSync() + QStringLiteral("/Update3.zip"));
        ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
        roto.write("esto no es un zip");
    }

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_THAT(inst.mensajes().Texts(), Contains(QStringLiteral("Error al descomprimir los archivos.")));
    EXPECT_THAT(inst.mensajes().Texts(), testing::Not(Contains(kErrorScript)));
    EXPECT_EQ(inst.Aplicados(), QList<int>({2}));
    EXPECT_EQ(w->lDescarga->text(), QStringLiteral("Descarga: Actualización 3 descargada"));
    EXPECT_FALSE(Existe(inst.Descargas() + QStringLiteral("Update3.zip")));
    EXPECT_FALSE(Existe(inst.Descargas() + QStringLiteral("Update4.zip")));
}

// A package listed by the web service but missing on the FTP server is
// skipped with its label; the next one is applied.
TEST_F(SplashActualizacionTest, APackageMissingOnTheServerIsSkipped)
{
    DistributorStandIn& d = inst.Distribuidor(QStringLiteral("2-3"));
    // Listed (the service lists by name) but not the file the client asks for.
    ASSERT_TRUE(QFile::rename(d.WebSync() + QStringLiteral("/Update2.zip"), d.WebSync() + QStringLiteral("/Update02.zip")));

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList());
    EXPECT_EQ(w->lActualizaciones->text(), QStringLiteral("Actualizaciones pendientes: 2 - 3"));
    EXPECT_EQ(inst.Aplicados(), QList<int>({3}));
}

// A server that drips the package holds the start-up only until the user
// leaves the download window ("Cancelar", Esc or its close box): the transfer
// ends at once, nothing of the package is left, it is not applied, start-up
// goes on without a message, and the next start applies it.
TEST(SplashDescargaCanceladaTest, LeavingTheDownloadWindowLetsStartUpGoOn)
{
    for (const SalidaDescarga salida : {SalidaDescarga::Boton, SalidaDescarga::Esc, SalidaDescarga::CuadroCerrar}) {
        SCOPED_TRACE(NombreSalida(salida));
        InstalacionActualizable inst;
        inst.Automatica(true);
        inst.Distribuidor(QStringLiteral("2"));
        inst.ServidorQueGotea(2);

        auto w = ventanaDeInicio();
        AlDescargar salir([salida](TProgressWindow* v) { SalirDeLaDescarga(v, salida); });
        EXPECT_NO_THROW(w->Inicializar());
        EXPECT_TRUE(salir.Hecho());
        inst.SinRastro();

        inst.ServidorDelDistribuidor();
        auto siguiente = ventanaDeInicio();
        siguiente->Inicializar();
        EXPECT_EQ(inst.Aplicados(), QList<int>({2}));
    }
}

// A distributor that stops answering before any transfer (its web service,
// or its FTP server at the connection or at the folder) holds the start-up
// only until the user leaves the download window, which is on screen and
// alive while it waits: start-up goes on at once, without a message, and
// the package stays pending.
TEST(SplashEsperaTest, LeavingTheDownloadWindowWhileTheDistributorIsSilentLetsStartUpGoOn)
{
    struct Caso {
        const char* nombre;
        bool servicioMudo;
        const char* comandoFtp;  // "": a peer that never says a word
        SalidaDescarga salida;
    };
    const Caso casos[] = {
        {"web service", true, nullptr, SalidaDescarga::Boton},
        {"FTP connection", false, "", SalidaDescarga::Esc},
        {"FTP folder", false, "CWD", SalidaDescarga::CuadroCerrar},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        InstalacionActualizable inst;
        inst.Automatica(true);
        inst.Distribuidor(QStringLiteral("2"));
        if (c.servicioMudo)
            inst.ServicioWebMudo();
        else
            inst.ServidorFtpMudo(QString::fromLatin1(c.comandoFtp));

        auto w = ventanaDeInicio();
        const SalidaDescarga salida = c.salida;
        AlEsperar salir([salida](TProgressWindow* v) { SalirDeLaDescarga(v, salida); });
        EXPECT_NO_THROW(w->Inicializar());
        EXPECT_TRUE(salir.Hecho());
        inst.SinRastro();
    }
}

TEST_F(SplashActualizacionTest, AnUnreachableWebServiceIsReportedAndStartUpGoesOn)
{
    inst.SinServicioWeb();
    QFile(inst.ArchivoUpdate()).open(QIODevice::WriteOnly);

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList({QStringLiteral("No se ha podido conectar con el servidor ")}));
    EXPECT_EQ(w->lActualizaciones->text(), QStringLiteral("Actualizaciones pendientes: Verificando"));
    EXPECT_TRUE(inst.Aplicados().isEmpty());
    EXPECT_FALSE(Existe(inst.ArchivoUpdate()));
}

TEST_F(SplashActualizacionTest, WithAutomaticUpdatesOffOnlyTheUpdateFileGoes)
{
    inst.Automatica(false);
    inst.SinServicioWeb();
    QFile(inst.ArchivoUpdate()).open(QIODevice::WriteOnly);

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList());
    EXPECT_EQ(w->lActualizaciones->text(), QStringLiteral("Actualizaciones pendientes: "));
    EXPECT_FALSE(Existe(inst.ArchivoUpdate()));
}

// Task bars list the start-up window by its title: the program's caption,
// not the name of its layout.
TEST_F(SplashActualizacionTest, IsTitledWithTheProgramsCaption)
{
    const QString antes = Application().Title();
    Application().SetTitle(QStringLiteral("Catálogo KVZ 4.1"));
    auto w = ventanaDeInicio();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Catálogo KVZ 4.1"));
    Application().SetTitle(antes);
}

TEST(LineasDeTextoTest, CountsLinesAsAStringListDoes)
{
    struct Caso {
        QByteArray texto;
        int lineas;
    };
    const Caso casos[] = {
        {"", 0}, {"a", 1}, {"a\n", 1}, {"a\r\nb", 2}, {"a\rb\n", 2}, {"\n\n", 2}, {"a\n\nb\r\n", 3},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LineasDeTexto(c.texto), c.lineas) << c.texto.toStdString();
    EXPECT_EQ(MaximoProgresoScript(250), 200);
    EXPECT_EQ(MaximoProgresoScript(3), 2);
    EXPECT_EQ(MaximoProgresoScript(0), 0);
}

} // namespace
