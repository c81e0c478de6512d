/*
 * Exercises the update library's pieces one at a time: splitting the web service's bar-separated
 * list and matching a name in an FTP listing, the FTP progress window, counting pending packages
 * through the web service, and downloading a package (DescargarActualizacion) or a newer program
 * (DescargarActualizacionSistema) from an FtpTestServer whose options switch commands off, stall
 * them, drip data, override the listing or announce a chosen size. InstalacionTest gives each test
 * its own configuration and download folder, DescargaTest adds the served WebSync folder and an
 * arrancar helper that points the configuration at a fresh server, and ActualizacionSistemaTest
 * adds program files. Every download test then checks the same end state: nothing left behind on
 * failure, no progress window, the connection closed.
 */
#include "LibreriaSync.h"

#include "CancelarDescarga.h"
#include "ClientFixture.h"
#include "DistributorStandIn.h"
#include "FormatSettings.h"
#include "FtpTestServer.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"
#include "Shell.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The message starts with this prefix, a carriage return (QChar 13) and "Error interno: ", then
// the reason; tests compare either the whole text or its start.
const QString kErrorDescarga =
    QStringLiteral("Se produjo un error al intentar descargar la actualización desde el servidor remoto.") + QChar(13) +
    QStringLiteral("Error interno: ");

// A fixed seed of 7 makes every call with the same count return the same bytes, so a download can
// be compared byte for byte with what was served.
QByteArray bytesAlAzar(qsizetype cantidad)
{
    QByteArray datos(cantidad, Qt::Uninitialized);
    QRandomGenerator generador(7);
    for (char& c : datos)
        c = char(generador.bounded(256));
    return datos;
}

QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    // "<falta>" stands for a missing file, so a comparison with the expected content fails instead
    // of matching an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<falta>");
}

TProgressWindow* ventanaDeProgreso()
{
    // Returns the first top-level progress window; null tells a test that no such window is left.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<TProgressWindow*>(w))
            return p;
    return nullptr;
}

TEST(SepararListaTest, SplitsAtEveryBar)
{
    struct Caso {
        const char* texto;
        QStringList items;
    };
    // A bar between two items yields an empty item, as does a leading bar, but a trailing one adds
    // none ("12|" gives one item); an empty text yields no items and spaces are kept as they are.
    const Caso casos[] = {
        {"12|13|14", {"12", "13", "14"}},
        {"12|", {"12"}},
        {"|12", {"", "12"}},
        {"12||13", {"12", "", "13"}},
        {"", {}},
        {" 7 ", {" 7 "}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(SepararLista(QString::fromLatin1(c.texto)), c.items);
    }
    // Only the exact, case-sensitive whole name passes: a lowercase name, an extra suffix or a
    // longer number are all filtered out.
    EXPECT_EQ(FiltrarListado({QStringLiteral("update12.zip"), QStringLiteral("Update12.zip"),
                                 QStringLiteral("Update12.zip.bak"), QStringLiteral("Update120.zip")},
                  QStringLiteral("Update12.zip")),
        QStringList{QStringLiteral("Update12.zip")});
}

TEST(ProgresoFTPTest, WindowLayoutAndTheBarGoesBackToItsOwner)
{
    // duena owns the bar and frees it when the test ends; the window only borrows it.
    QWidget duena;
    auto* barra = new QProgressBar(&duena);
    for (const bool subida : {false, true}) {
        SCOPED_TRACE(subida ? "upload" : "download");
        {
            // Each pass creates and destroys a window in its own block, so the bar's parent can be
            // checked after the window is gone.
            auto ventana = CrearFormProgresoFTP(subida, QStringLiteral("/tmp/envios/Update3.zip"), barra,
                QStringLiteral("Transfiriendo"));
            // The window is returned hidden; showing it is up to the caller.
            EXPECT_FALSE(ventana->isVisible());
            EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Transfiriendo"));
            EXPECT_EQ(ventana->size(), QSize(320, 170));
            // The upload label shows only the file name taken from the path, while a download
            // shows a fixed text.
            EXPECT_EQ(ventana->Label()->text(),
                subida ? QStringLiteral("Subiendo : Update3.zip") : QStringLiteral("Descargando..."));
            EXPECT_EQ(ventana->Label()->pos(), QPoint(20, 95));
            // While the window lives the bar is its child, placed under the label; the block's end
            // hands it back to duena.
            EXPECT_EQ(barra->parentWidget(), ventana.get());
            EXPECT_EQ(barra->geometry(), QRect(20, 110, 280, 16));
            EXPECT_EQ(ventana->Animation()->geometry(), QRect(20, 0, 272, 94));
            EXPECT_TRUE(ventana->Animation()->Active());
        }
        // The caller frees the bar as usual.
        EXPECT_EQ(barra->parentWidget(), &duena);
    }
}

// A client installation whose configuracion.ini names a download, a catalog
// and an image folder.
class InstalacionTest : public ::testing::Test {
protected:
    TempDir carpetas;
    // Unlike InstalacionActualizable, [Importar] names only the download folder, with no script or
    // Update.ini entries.
    ClientFixture cliente{QStringLiteral("[Importar]\nZip=%1/importar/\n[CATALOGO]\nubicacion=%1/catalogos/\n"
                                         "[IMAGENES]\nubicacion=%1/imagenes/\n")
                              .arg(carpetas.path())
                              .toUtf8()};

    QString descargas() const { return carpetas.path() + QStringLiteral("/importar/"); }
    QStringList archivosDescargados() const
    {
        // Sorted by name, with hidden files counted too, so any leftover shows up in the
        // comparison.
        return QDir(descargas()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void configurar(const QString& asignaciones)
    {
        // asignaciones is raw SQL for the SET clause, for example "ws_url = null"; the semicolon
        // is added here.
        cliente.catalog().exec((QStringLiteral("update configuracion set ") + asignaciones + ';').toUtf8());
    }
};

class ContarTest : public InstalacionTest {
protected:
    TempDir sitio;
    // --no-ftp starts only the web service, which lists packages 12 and 13.
    DistributorStandIn distribuidor{sitio.path(), {QStringLiteral("--no-ftp"), QStringLiteral("--packages"),
                                                      QStringLiteral("12,13")}};
};

TEST_F(ContarTest, CountsThePendingPackagesAndPutsTheNumberFormatBack)
{
    configurar(QStringLiteral("ws_url = '%1'").arg(distribuidor.SoapUrl()));
    struct Caso {
        int ultimo;
        int pendientes;
    };
    // With packages 12 and 13 listed, last applied 11 leaves two pending, 12 leaves one and 13
    // leaves none.
    for (const Caso c : {Caso{11, 2}, Caso{12, 1}, Caso{13, 0}}) {
        SCOPED_TRACE(c.ultimo);
        // The separators are set the other way before each call; afterwards the decimal separator
        // is ',' and the thousands separator '.', whatever they were before.
        FormatSettings().DecimalSeparator = QLatin1Char('.');
        FormatSettings().ThousandSeparator = QLatin1Char(',');
        EXPECT_EQ(ContarActualizacionesPendientes(c.ultimo), c.pendientes);
        EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));
        EXPECT_EQ(FormatSettings().ThousandSeparator, QLatin1Char('.'));
    }
    EXPECT_TRUE(cliente.messages().Shown().empty());
}

TEST_F(ContarTest, AFailedCallShowsTheConnectionMessageAndCountsNothing)
{
    struct Caso {
        const char* nombre;
        QString asignacion;
        QStringList mensajes;
    };
    const QString conexion = QStringLiteral("No se ha podido conectar con el servidor ");
    // A refused port records only the connection message; a null ws_url records the
    // incomplete-configuration message first, then the same connection message.
    const Caso casos[] = {
        {"refused", QStringLiteral("ws_url = 'http://127.0.0.1:%1/'").arg(UnusedLoopbackPort()), {conexion}},
        {"null url", QStringLiteral("ws_url = null"),
            {QStringLiteral("Configuración de sistema incompleta."), conexion}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cliente.messages().Clear();
        configurar(c.asignacion);
        FormatSettings().DecimalSeparator = QLatin1Char('.');
        EXPECT_EQ(ContarActualizacionesPendientes(0), 0);
        EXPECT_EQ(cliente.messages().Texts(), c.mensajes);
        // The last message must be shown as an error.
        EXPECT_EQ(cliente.messages().Last().kind, mtError);
        EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));
    }
}

// A web service that takes the question and never answers holds the check
// only until the user leaves the download window, which is on screen and
// alive while the check waits: no answer, no message. The update check
// counts nothing.
TEST_F(ContarTest, ASilentWebServiceIsLeftFromTheDownloadWindow)
{
    LoopbackHttpServer mudo;
    mudo.SetHandler([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        r.stall = true;
        return r;
    });
    configurar(QStringLiteral("ws_url = '%1'").arg(mudo.Url()));
    // Counts calls; with Requests() equal to vuelta after each one, every call sent exactly one
    // request and made no retry.
    int vuelta = 0;
    for (const bool contar : {false, true}) {
        for (const SalidaDescarga salida : {SalidaDescarga::Boton, SalidaDescarga::Esc, SalidaDescarga::CuadroCerrar}) {
            SCOPED_TRACE(std::string(contar ? "count, " : "question, ") + NombreSalida(salida));
            ++vuelta;
            // The hook leaves the window in the chosen way while the call is still waiting; Hecho
            // proves it ran, so the wait really was ended from the window.
            AlEsperar salir([salida](TProgressWindow* v) { SalirDeLaDescarga(v, salida); });
            // The count reports 0 and the question reports no answer (nullopt) when the wait is
            // left.
            if (contar)
                EXPECT_EQ(ContarActualizacionesPendientes(11), 0);
            else
                EXPECT_EQ(ConsultarActualizaciones(11), std::nullopt);
            EXPECT_TRUE(salir.Hecho());
            EXPECT_EQ(VentanaDeDescarga(), nullptr);
            EXPECT_EQ(int(mudo.Requests().size()), vuelta);
        }
    }
    EXPECT_TRUE(cliente.messages().Shown().empty()) << cliente.messages().Texts().join('\n').toStdString();
}

// The update check comes while the user works in another window: a prompt
// answer shows no window at all.
TEST_F(ContarTest, APromptAnswerToTheUpdateCheckShowsNoWindow)
{
    configurar(QStringLiteral("ws_url = '%1'").arg(distribuidor.SoapUrl()));
    // The hook would fire if a download window appeared; Hecho still false means a prompt answer
    // never showed one.
    AlVerVentanaDeDescarga vista([](TProgressWindow*) { return true; }, [](TProgressWindow*) {});
    EXPECT_EQ(ContarActualizacionesPendientes(11), 2);
    EXPECT_FALSE(vista.Hecho());
}

// 300 KiB plus 77 bytes, 307277 in all, so the progress bar's maximum of 307277 / 1024 = 300 shows
// the integer division by 1024.
const QByteArray kPaquete = bytesAlAzar(300 * 1024 + 77);

// A real FTP server holding "WebSync" with package 13, a package 12 whose
// name differs in letter case, and the configuration pointing at it.
class DescargaTest : public InstalacionTest {
protected:
    void SetUp() override
    {
        // The served tree: WebSync holds Update13.zip with kPaquete and update12.zip in lower
        // case, which a request for Update12.zip must not match.
        ASSERT_TRUE(QDir(sitio.path()).mkpath(QStringLiteral("WebSync")));
        sitio.write(QStringLiteral("WebSync/Update13.zip"), kPaquete);
        sitio.write(QStringLiteral("WebSync/update12.zip"), "12");
    }

    std::unique_ptr<FtpTestServer> arrancar(FtpTestServer::Options opciones = {}, bool pasivo = true)
    {
        // Every server serves this test's own site folder, and the configuration is pointed at its
        // port; the caller keeps the returned server for as long as the step needs it.
        opciones.root = sitio.path();
        auto servidor = std::make_unique<FtpTestServer>(opciones);
        servidor->Start();
        configurar(QStringLiteral("ftp_servidor = '127.0.0.1', ftp_puerto = %1, ftp_usuario = 'user', "
                                  "ftp_clave = 'password', ftp_passive_mode = '%2'")
                       .arg(servidor->Port())
                       .arg(pasivo ? 'S' : 'N'));
        return servidor;
    }

    // The error message of a download that must fail.
    QString falla(const QString& nombre)
    {
        try {
            // Returns the exception's message; a download that returns normally is recorded as a
            // test failure and gives an empty text.
            DescargarActualizacion(ftp, &barra, nombre);
        } catch (const Exception& e) {
            return e.Message();
        }
        ADD_FAILURE() << "no error";
        return {};
    }

    TempDir sitio;
    // The same client object is reused across loop passes and cases, so each download must leave
    // it disconnected.
    TIdFTP ftp;
    QProgressBar barra;
};

TEST_F(DescargaTest, DownloadsThePackageWithItsProgressWindowInPassiveAndActiveMode)
{
    for (const bool pasivo : {true, false}) {
        SCOPED_TRACE(pasivo ? "passive" : "active");
        // The same download runs once in passive and once in active mode against a new server.
        auto servidor = arrancar({}, pasivo);
        // A package left from an earlier run goes first.
        QDir().mkpath(descargas());
        // A stale file under the package's name is put in place first, to show the download
        // replaces it.
        QFile::remove(descargas() + QStringLiteral("Update13.zip"));
        carpetas.write(QStringLiteral("importar/Update13.zip"), "viejo");

        qint64 ultimo = -1;
        QString titulo, texto;
        bool visible = false;
        // Each progress call records the bytes so far, advances the bar and, while the window
        // exists, notes its title, label and whether it is shown with the bar inside it.
        ftp.OnWork = [&](qint64 bytes) {
            ultimo = bytes;
            AvanzarProgresoFTP(&barra, bytes);
            if (TProgressWindow* ventana = ventanaDeProgreso()) {
                titulo = ventana->windowTitle();
                texto = ventana->Label()->text();
                visible = ventana->isVisible() && barra.parentWidget() == ventana;
            }
        };
        EXPECT_TRUE(DescargarActualizacion(ftp, &barra, QStringLiteral("Update13.zip")));

        EXPECT_EQ(leer(descargas() + QStringLiteral("Update13.zip")), kPaquete);
        EXPECT_EQ(archivosDescargados(), QStringList{QStringLiteral("Update13.zip")});
        // The maximum is the announced size in KiB, 300 here, and the last progress reports every
        // byte, leaving the bar full.
        EXPECT_EQ(barra.maximum(), kPaquete.size() / 1024);
        EXPECT_EQ(ultimo, kPaquete.size());
        EXPECT_EQ(barra.value(), barra.maximum());
        EXPECT_EQ(titulo, QStringLiteral("Descargando actualización"));
        EXPECT_EQ(texto, QStringLiteral("Descargando..."));
        EXPECT_TRUE(visible);
        // The window is gone, the bar handed back, the connection closed.
        EXPECT_EQ(ventanaDeProgreso(), nullptr);
        EXPECT_EQ(barra.parentWidget(), nullptr);
        EXPECT_FALSE(ftp.Connected());
    }
}

TEST_F(DescargaTest, APackageMissingFromTheListingIsNoError)
{
    FtpTestServer::Options sinListado;
    sinListado.disabledCommands = QStringList{QStringLiteral("NLST")};
    struct Caso {
        const char* nombre;
        FtpTestServer::Options opciones;
        QString paquete;
    };
    // Each case returns false rather than throwing: a name that differs only in letter case, a
    // name not on the server, and a server that refuses NLST altogether.
    const Caso casos[] = {
        {"letter case differs", {}, QStringLiteral("Update12.zip")},
        {"not there", {}, QStringLiteral("Update14.zip")},
        {"listing refused", sinListado, QStringLiteral("Update13.zip")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto servidor = arrancar(c.opciones);
        EXPECT_FALSE(DescargarActualizacion(ftp, &barra, c.paquete));
        EXPECT_TRUE(archivosDescargados().isEmpty());
        EXPECT_EQ(ventanaDeProgreso(), nullptr);
        EXPECT_FALSE(ftp.Connected());
    }
    // None of the three shows a message to the user.
    EXPECT_TRUE(cliente.messages().Shown().empty());
}

TEST_F(DescargaTest, AServerWithoutSizeStillDownloads)
{
    FtpTestServer::Options opciones;
    opciones.disabledCommands = QStringList{QStringLiteral("SIZE")};
    auto servidor = arrancar(opciones);
    // The 99 set first must be replaced: without SIZE the maximum becomes 0, which Qt draws as a
    // busy bar.
    barra.setMaximum(99);
    EXPECT_TRUE(DescargarActualizacion(ftp, &barra, QStringLiteral("Update13.zip")));
    EXPECT_EQ(barra.maximum(), 0);
    EXPECT_EQ(leer(descargas() + QStringLiteral("Update13.zip")), kPaquete);
}

// A server that announces no size gets no more than the limit: the package
// is refused with the download error and nothing of it is left.
TEST_F(DescargaTest, WithoutAnAnnouncedSizeOnlyTheLimitIsTaken)
{
    FtpTestServer::Options opciones;
    opciones.disabledCommands = QStringList{QStringLiteral("SIZE")};
    auto servidor = arrancar(opciones);
    // A limit one byte short of the 307277-byte package fails with a message naming 307276; a
    // limit equal to its size then passes, so the limit itself is allowed.
    ftp.Limits.maxDownloadSize = kPaquete.size() - 1;
    const QString mensaje = falla(QStringLiteral("Update13.zip"));
    EXPECT_TRUE(mensaje.startsWith(kErrorDescarga)) << mensaje.toStdString();
    EXPECT_TRUE(mensaje.contains(QString::number(kPaquete.size() - 1))) << mensaje.toStdString();
    // Nothing of the refused transfer is kept in the download folder.
    EXPECT_TRUE(archivosDescargados().isEmpty()) << archivosDescargados().join(' ').toStdString();
    EXPECT_EQ(ventanaDeProgreso(), nullptr);
    EXPECT_FALSE(ftp.Connected());

    ftp.Limits.maxDownloadSize = kPaquete.size();
    EXPECT_TRUE(DescargarActualizacion(ftp, &barra, QStringLiteral("Update13.zip")));
    EXPECT_EQ(leer(descargas() + QStringLiteral("Update13.zip")), kPaquete);
}

TEST_F(DescargaTest, FailuresBecomeTheDownloadError)
{
    {
        SCOPED_TRACE("bad credentials");
        auto servidor = arrancar();
        configurar(QStringLiteral("ftp_clave = 'otra'"));
        // Bad credentials and a refused connection give the same text, the server's host appended
        // after the period.
        EXPECT_EQ(falla(QStringLiteral("Update13.zip")),
            kErrorDescarga + QStringLiteral("No se ha podido conectar con el servidor.127.0.0.1"));
    }
    {
        SCOPED_TRACE("refused");
        // The server of the previous block is gone; this points the configuration at a loopback
        // port where nothing listens.
        configurar(QStringLiteral("ftp_servidor = '127.0.0.1', ftp_puerto = %1").arg(UnusedLoopbackPort()));
        EXPECT_EQ(falla(QStringLiteral("Update13.zip")),
            kErrorDescarga + QStringLiteral("No se ha podido conectar con el servidor.127.0.0.1"));
    }
    {
        SCOPED_TRACE("no WebSync folder");
        auto servidor = arrancar();
        // Without WebSync on the server the reason names the folder, the host and the port.
        ASSERT_TRUE(QDir(sitio.path() + QStringLiteral("/WebSync")).removeRecursively());
        // The reason in the program's words.
        EXPECT_EQ(falla(QStringLiteral("Update13.zip")),
            kErrorDescarga + QStringLiteral("No se pudo entrar en la carpeta \"WebSync\" (servidor FTP 127.0.0.1:%1): "
                                            "el servidor no da acceso a la carpeta o al archivo")
                                 .arg(servidor->Port()));
    }
    {
        SCOPED_TRACE("null setting");
        // A null ftp_usuario records the incomplete-configuration message as well as throwing the
        // download error.
        configurar(QStringLiteral("ftp_usuario = null"));
        cliente.messages().Clear();
        EXPECT_TRUE(falla(QStringLiteral("Update13.zip")).startsWith(kErrorDescarga));
        EXPECT_EQ(cliente.messages().Texts(), QStringList{QStringLiteral("Configuración de sistema incompleta.")});
    }
    EXPECT_TRUE(archivosDescargados().isEmpty());
    EXPECT_EQ(ventanaDeProgreso(), nullptr);
    EXPECT_FALSE(ftp.Connected());
}

TEST_F(DescargaTest, AnInterruptedTransferLeavesNoPackage)
{
    FtpTestServer::Options lento;
    // Throttled to 64 KiB so the transfer is still running when the first progress call stops the
    // server.
    lento.writeLimit = 64 * 1024;
    auto servidor = arrancar(lento);
    // The stale "viejo" file must be gone at the end too: the failed transfer leaves no file of
    // that name at all.
    carpetas.write(QStringLiteral("importar/Update13.zip"), "viejo");
    ftp.OnWork = [&](qint64 bytes) {
        if (bytes > 0 && servidor->Running())
            servidor->Kill();
    };
    const QString mensaje = falla(QStringLiteral("Update13.zip"));
    EXPECT_TRUE(mensaje.startsWith(kErrorDescarga)) << mensaje.toStdString();
    // Why, in the program's words ("Connection reset by peer" is libcurl's).
    const QString motivo = mensaje.section(QStringLiteral("): "), -1);
    EXPECT_TRUE(motivo == QStringLiteral("se cortó la conexión con el servidor")
                || motivo == QStringLiteral("el servidor cortó la transferencia antes del final"))
        << mensaje.toStdString();
    EXPECT_TRUE(archivosDescargados().isEmpty()) << archivosDescargados().join(' ').toStdString();
    EXPECT_EQ(ventanaDeProgreso(), nullptr);
    EXPECT_EQ(barra.parentWidget(), nullptr);
}

} // namespace

namespace {

TEST(NumeroDeVersionTest, DigitsWithoutDotsWithinThirtyTwoBits)
{
    struct Caso {
        const char* texto;
        std::optional<qint32> numero;
    };
    const Caso versiones[] = {
        {"4.1.2.0", 4120}, {"4.1.1.10", 41110}, {"0", 0}, {"2147483647", 2147483647},
        {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt}, {"", std::nullopt},
        {"...", std::nullopt}, {"4.1.x.0", std::nullopt}, {"-4.1", std::nullopt}, {" 4.1", std::nullopt},
        {"４.1", std::nullopt},
    };
    for (const Caso& c : versiones) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(NumeroDeVersion(QString::fromUtf8(c.texto)), c.numero);
    }
    // A program name is a version plus ".exe" in any letter case and nothing more: no path parts,
    // no second extension, no space; leading zeros are allowed until the value overflows 32 bits.
    const Caso nombres[] = {
        {"4.1.3.0.exe", 4130}, {"4.1.3.0.EXE", 4130}, {"4.1.3.0.Exe", 4130}, {"setup.exe", std::nullopt},
        {".exe", std::nullopt}, {"4.1.3.0.exe.part", std::nullopt}, {"4.1.3.0.zip", std::nullopt},
        {"Update13.zip", std::nullopt}, {"4130.exe/../../evil.exe", std::nullopt},
        {"4.1.3.0.exe/x.exe", std::nullopt}, {"../4130.exe", std::nullopt}, {"4130.exe.exe", std::nullopt},
        {"4130 .exe", std::nullopt}, {"000000000000000000000000000000004.1.3.0.exe", 4130},
        {"0000000000000000000000000000000099999999999.exe", std::nullopt},
    };
    for (const Caso& c : nombres) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(NumeroDeProgramaEnServidor(QString::fromUtf8(c.texto)), c.numero);
    }
}

// The distributor's folder holding program files besides the packages.
class ActualizacionSistemaTest : public DescargaTest {
protected:
    void SetUp() override
    {
        DescargaTest::SetUp();
        // The served folder holds the package, program files in listing order, and names that are
        // not programs: setup.exe, a version too large and a .txt file.
        for (const char* nombre : {"4.1.3.0.exe", "4.1.5.0.exe", "4.1.4.0.exe", "4.1.2.0.exe", "4.1.1.10.exe",
                 "4.1.6.0.EXE", "setup.exe", "99999999999.exe", "4.2.0.0.txt"})
            sitio.write(QStringLiteral("WebSync/") + QLatin1String(nombre), programa(QLatin1String(nombre)));
    }
    // Each program's content carries its own name, so a test can tell which file was written
    // where.
    static QByteArray programa(const QString& nombre) { return "#!/bin/sh\n# " + nombre.toUtf8() + '\n'; }

    // Downloads the program (DescargarActualizacionSistema from 4.1.2.0) or
    // the package (DescargarActualizacion of Update13.zip) and tells how it
    // ended: empty when it went through, kCancelada for the silent abort,
    // else the error's message.
    QString descargar(bool dePrograma)
    {
        try {
            if (dePrograma)
                DescargarActualizacionSistema(ftp, &barra, QStringLiteral("4.1.2.0"));
            else
                DescargarActualizacion(ftp, &barra, QStringLiteral("Update13.zip"));
        } catch (const EAbort&) {
            // The silent abort gets its own marker, so a cancelled download is told apart from one
            // ending with an error message.
            return kCancelada;
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    static inline const QString kCancelada = QStringLiteral("<cancelada>");
};

TEST_F(ActualizacionSistemaTest, DownloadsEveryFileNewerThanThoseBeforeItAndAnswersTheNewest)
{
    struct Caso {
        const char* nombre;
        QStringList listado;
        QStringList descargados;
        QString resultado;
    };
    // From 4120, files are taken in listing order, each only when newer than the newest seen so
    // far: 4130 and 4150 are downloaded, 4140 is not (below 4150), and the answer is the path of
    // the newest, 4.1.5.0.exe.
    const Caso casos[] = {
        {"newer, newest, older than the newest", {"4.1.3.0.exe", "4.1.5.0.exe", "4.1.4.0.exe"},
            {"4.1.3.0.exe", "4.1.5.0.exe"}, "4.1.5.0.exe"},
        {"equal is not newer", {"4.1.2.0.exe"}, {}, ""},
        {"the arithmetic of the digits", {"4.1.1.10.exe"}, {"4.1.1.10.exe"}, "4.1.1.10.exe"},
        {"other names passed over, capitals matched",
            {"setup.exe", "Update13.zip", "99999999999.exe", "4.2.0.0.txt", "4.1.6.0.EXE", "4.1.3.0.exe"},
            {"4.1.6.0.EXE"}, "4.1.6.0.EXE"},
        {"nothing there", {"Update13.zip"}, {}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(descargas()).removeRecursively();
        FtpTestServer::Options opciones;
        // The listing option sets what the server lists, independent of the files it holds.
        opciones.listing = c.listado;
        auto servidor = arrancar(opciones);
        const QString ruta = DescargarActualizacionSistema(ftp, &barra, QStringLiteral("4.1.2.0"));
        // The answer is the full path in the download folder, or an empty string when nothing was
        // newer.
        EXPECT_EQ(ruta, c.resultado.isEmpty() ? QString() : descargas() + c.resultado);
        QStringList esperados = c.descargados;
        // Sorted because archivosDescargados lists by name, not in download order.
        esperados.sort();
        EXPECT_EQ(archivosDescargados(), esperados);
        for (const QString& archivo : esperados)
            EXPECT_EQ(leer(descargas() + archivo), programa(archivo));
        EXPECT_EQ(ventanaDeProgreso(), nullptr);
        EXPECT_FALSE(ftp.Connected());
    }
    EXPECT_TRUE(cliente.messages().Shown().empty());
}

// A refused connection and a refused RETR throw the download error, but a refused listing just
// finds nothing and returns an empty path.
TEST_F(ActualizacionSistemaTest, FailuresAreTheDownloadErrorAndARefusedListingFindsNothing)
{
    {
        SCOPED_TRACE("refused");
        configurar(QStringLiteral("ftp_servidor = '127.0.0.1', ftp_puerto = %1").arg(UnusedLoopbackPort()));
        try {
            DescargarActualizacionSistema(ftp, &barra, QStringLiteral("4.1.2.0"));
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), kErrorDescarga + QStringLiteral("No se ha podido conectar con el servidor.127.0.0.1"));
        }
    }
    {
        SCOPED_TRACE("listing refused");
        FtpTestServer::Options opciones;
        opciones.disabledCommands = QStringList{QStringLiteral("NLST")};
        auto servidor = arrancar(opciones);
        EXPECT_EQ(DescargarActualizacionSistema(ftp, &barra, QStringLiteral("4.1.2.0")), QString());
    }
    {
        SCOPED_TRACE("transfer broken");
        FtpTestServer::Options opciones;
        opciones.listing = QStringList{QStringLiteral("4.1.3.0.exe")};
        opciones.disabledCommands = QStringList{QStringLiteral("RETR")};
        auto servidor = arrancar(opciones);
        try {
            DescargarActualizacionSistema(ftp, &barra, QStringLiteral("4.1.2.0"));
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(kErrorDescarga)) << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(archivosDescargados().isEmpty());
    EXPECT_EQ(ventanaDeProgreso(), nullptr);
    EXPECT_FALSE(ftp.Connected());
}

// A hostile server's names never put a file outside the download folder,
// whatever the folder holds; a number too large is passed over and the search
// goes on.
TEST_F(ActualizacionSistemaTest, HostileNamesNeverLeaveTheDownloadFolder)
{
    // What "../.." reaches from WebSync on the server, through a folder
    // named like a program on both sides.
    sitio.write(QStringLiteral("evil.exe"), programa(QStringLiteral("evil.exe")));
    // On the server WebSync/4.1.7.0.exe is a folder, so "4.1.7.0.exe/../../evil.exe" reaches the
    // site root's evil.exe.
    ASSERT_TRUE(QDir(sitio.path()).mkpath(QStringLiteral("WebSync/4.1.7.0.exe")));
    QDir(descargas()).removeRecursively();
    // A local folder with a program's name must be left empty.
    ASSERT_TRUE(QDir().mkpath(descargas() + QStringLiteral("4.1.7.0.exe")));
    // A dangling link under a program's name, pointing outside.
    const QString robado = carpetas.path() + QStringLiteral("/robado.exe");
    // The dangling link, pointing outside the download folder, must be replaced by a regular file,
    // not followed.
    ASSERT_TRUE(QFile::link(robado, descargas() + QStringLiteral("4.1.4.0.exe")));

    FtpTestServer::Options opciones;
    // From 4120 only 4.1.4.0.exe qualifies: the traversal name is not a program name and the
    // zero-padded number overflows, so the search passes over both.
    opciones.listing = QStringList{QStringLiteral("4.1.4.0.exe"), QStringLiteral("4.1.7.0.exe/../../evil.exe"),
                                   QStringLiteral("000000000000000000000000099999999999.exe")};
    auto servidor = arrancar(opciones);
    const QString ruta = DescargarActualizacionSistema(ftp, &barra, QStringLiteral("4.1.2.0"));

    EXPECT_EQ(ruta, descargas() + QStringLiteral("4.1.4.0.exe"));
    EXPECT_FALSE(QFileInfo(ruta).isSymLink());
    EXPECT_EQ(leer(ruta), programa(QStringLiteral("4.1.4.0.exe")));
    // Nothing appears at the link's target nor at the test folder's root.
    EXPECT_FALSE(QFileInfo::exists(robado));
    EXPECT_FALSE(QFileInfo::exists(carpetas.path() + QStringLiteral("/evil.exe")));
    EXPECT_EQ(QDir(carpetas.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(descargas() + QStringLiteral("4.1.7.0.exe")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

// The program file is capped like a package when the server announces no
// size: nothing is handed over to be started.
TEST_F(ActualizacionSistemaTest, WithoutAnAnnouncedSizeOnlyTheLimitIsTaken)
{
    sitio.write(QStringLiteral("WebSync/4.1.3.0.exe"), bytesAlAzar(200 * 1024));
    FtpTestServer::Options opciones;
    opciones.listing = QStringList{QStringLiteral("4.1.3.0.exe")};
    opciones.disabledCommands = QStringList{QStringLiteral("SIZE")};
    auto servidor = arrancar(opciones);
    // A 200 KiB program with no SIZE and a 100 KiB limit is refused like a package.
    ftp.Limits.maxDownloadSize = 100 * 1024;
    try {
        DescargarActualizacionSistema(ftp, &barra, QStringLiteral("4.1.2.0"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(kErrorDescarga)) << e.Message().toStdString();
    }
    EXPECT_TRUE(archivosDescargados().isEmpty()) << archivosDescargados().join(' ').toStdString();
    EXPECT_EQ(ventanaDeProgreso(), nullptr);
    EXPECT_FALSE(ftp.Connected());
}

// Whatever a server announces, no package or program larger than the limit
// is taken: the size is refused before the transfer, with the download error,
// and nothing is left in the download folder.
TEST_F(ActualizacionSistemaTest, ASizeAnnouncedAboveTheLimitIsRefusedBeforeTheTransfer)
{
    sitio.write(QStringLiteral("WebSync/4.1.3.0.exe"), bytesAlAzar(200 * 1024));
    struct Caso {
        const char* nombre;
        bool programa;
        qint64 anunciado;  // -1: the file's own size
        qint64 limite;
    };
    // 2147483648 is 2 GiB announced against kMaxDownloadSize; the other cases keep the real size
    // but set the limit just under it (kPaquete) or at half of it (the 200 KiB program).
    const Caso casos[] = {
        {"package, 2 GiB announced", false, qint64(2147483648), kMaxDownloadSize},
        {"package, its own size above the limit", false, -1, kPaquete.size() - 1},
        {"program, 2 GiB announced", true, qint64(2147483648), kMaxDownloadSize},
        {"program, its own size above the limit", true, -1, 100 * 1024},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(descargas()).removeRecursively();
        FtpTestServer::Options opciones;
        opciones.listing = QStringList{QStringLiteral("Update13.zip"), QStringLiteral("4.1.3.0.exe")};
        opciones.announcedSize = c.anunciado;
        auto servidor = arrancar(opciones);
        ftp.Limits.maxDownloadSize = c.limite;
        int avances = 0;
        // Counting progress calls: any call at all would mean a transfer began before the size was
        // refused.
        ftp.OnWork = [&](qint64) { ++avances; };
        try {
            if (c.programa)
                DescargarActualizacionSistema(ftp, &barra, QStringLiteral("4.1.2.0"));
            else
                DescargarActualizacion(ftp, &barra, QStringLiteral("Update13.zip"));
            ADD_FAILURE() << "taken";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(kErrorDescarga)) << e.Message().toStdString();
            // An explicit announced size must appear in the message.
            if (c.anunciado > 0)
                EXPECT_TRUE(e.Message().contains(QString::number(c.anunciado))) << e.Message().toStdString();
        }
        EXPECT_EQ(avances, 0) << "a transfer was started";
        EXPECT_TRUE(archivosDescargados().isEmpty()) << archivosDescargados().join(' ').toStdString();
        EXPECT_EQ(ventanaDeProgreso(), nullptr);
        EXPECT_FALSE(ftp.Connected());
    }
}

// A server that drips the file (4 KiB every 1.5 s, no size): the download
// window's "Cancelar", Esc and close box end the transfer at once, silently
// (EAbort), with nothing of the file left.
TEST_F(ActualizacionSistemaTest, LeavingTheDownloadWindowCancelsTheTransferAtOnce)
{
    // 24 KiB served at 4096 bytes every 1.5 s with no SIZE keeps the transfer running long enough
    // for the window to be left.
    const QByteArray archivo = bytesAlAzar(24 * 1024);
    sitio.write(QStringLiteral("WebSync/Update13.zip"), archivo);
    sitio.write(QStringLiteral("WebSync/4.1.3.0.exe"), archivo);
    for (const bool programa : {false, true}) {
        for (const SalidaDescarga salida : {SalidaDescarga::Boton, SalidaDescarga::Esc, SalidaDescarga::CuadroCerrar}) {
            SCOPED_TRACE(std::string(programa ? "program, " : "package, ") + NombreSalida(salida));
            QDir(descargas()).removeRecursively();
            FtpTestServer::Options opciones;
            opciones.listing = QStringList{QStringLiteral("Update13.zip"), QStringLiteral("4.1.3.0.exe")};
            opciones.disabledCommands = QStringList{QStringLiteral("SIZE")};
            opciones.dripBytes = 4096;
            opciones.dripPause = 1.5;
            auto servidor = arrancar(opciones);
            qint64 recibido = 0;
            ftp.OnWork = [&](qint64 bytes) {
                recibido = bytes;
                AvanzarProgresoFTP(&barra, bytes);
            };
            // Fires while the download is under way and leaves the window in the chosen way; Hecho
            // confirms it ran.
            AlDescargar salir([salida](TProgressWindow* v) { SalirDeLaDescarga(v, salida); });
            EXPECT_EQ(descargar(programa), kCancelada);
            EXPECT_TRUE(salir.Hecho());
            // Fewer bytes than the file holds proves the transfer ended early, not at its natural
            // end.
            EXPECT_LT(recibido, archivo.size());
            EXPECT_TRUE(archivosDescargados().isEmpty()) << archivosDescargados().join(' ').toStdString();
            EXPECT_EQ(ventanaDeProgreso(), nullptr);
            EXPECT_FALSE(ftp.Connected());
        }
    }
    EXPECT_TRUE(cliente.messages().Shown().empty());
}

// Runs the package's download (DescargarActualizacion of Update13.zip) or
// the program's (DescargarActualizacionSistema from 4.1.2.0).
struct Descarga {
    const char* nombre;
    bool programa;
};
// Each case below runs once as a package download and once as a program download.
const Descarga kDescargas[] = {{"package", false}, {"program", true}};

// A server that answers SIZE with 4096, sends 4096 bytes, then more (in the
// next write, or after a pause of 1.5 s): neither a package nor a program is
// kept, nothing is answered to be started, the download error says why.
TEST_F(ActualizacionSistemaTest, MoreThanAnnouncedIsNeverKept)
{
    sitio.write(QStringLiteral("WebSync/4.1.3.0.exe"), bytesAlAzar(24 * 1024));
    for (const Descarga& d : kDescargas) {
        // The extra bytes come right after the first 4096 (pause 0.2) or after 1.5 s; either way
        // the download fails and keeps nothing.
        for (const double pausa : {0.2, 1.5}) {
            SCOPED_TRACE(std::string(d.nombre) + ", pause " + std::to_string(pausa));
            QDir(descargas()).removeRecursively();
            FtpTestServer::Options opciones;
            opciones.listing = QStringList{QStringLiteral("Update13.zip"), QStringLiteral("4.1.3.0.exe")};
            opciones.announcedSize = 4096;
            opciones.dripBytes = 4096;
            opciones.dripPause = pausa;
            auto servidor = arrancar(opciones);
            const QString fin = descargar(d.programa);
            EXPECT_TRUE(fin.startsWith(kErrorDescarga)) << fin.toStdString();
            EXPECT_TRUE(fin.endsWith(QStringLiteral("el servidor envía más de los 4096 bytes anunciados")))
                << fin.toStdString();
            EXPECT_TRUE(archivosDescargados().isEmpty()) << archivosDescargados().join(' ').toStdString();
            EXPECT_EQ(ventanaDeProgreso(), nullptr);
            EXPECT_FALSE(ftp.Connected());
        }
    }
}

// An empty file is never a package nor a program, whatever the server says
// of its size: the download error, nothing kept, nothing to start.
TEST_F(ActualizacionSistemaTest, AnEmptyFileIsNeverAPackageNorAProgram)
{
    struct Caso {
        const char* nombre;
        bool vacio;          // the served files are empty
        qint64 anunciado;    // -1: their own size
        bool conTamano;
    };
    // Zero announced while data comes, an empty file with SIZE, and an empty file without SIZE:
    // all three must give the "archivo vacío" error.
    const Caso casos[] = {
        {"0 announced, data sent", false, 0, true},
        {"an empty file", true, -1, true},
        {"an empty file, no size", true, -1, false},
    };
    for (const Descarga& d : kDescargas) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(d.nombre) + ", " + c.nombre);
            // Both served files are rewritten for every case, so each starts from its own
            // contents.
            sitio.write(QStringLiteral("WebSync/Update13.zip"), c.vacio ? QByteArray() : kPaquete);
            sitio.write(QStringLiteral("WebSync/4.1.3.0.exe"), c.vacio ? QByteArray() : programa(QStringLiteral("x")));
            QDir(descargas()).removeRecursively();
            FtpTestServer::Options opciones;
            opciones.listing = QStringList{QStringLiteral("Update13.zip"), QStringLiteral("4.1.3.0.exe")};
            opciones.announcedSize = c.anunciado;
            if (!c.conTamano)
                opciones.disabledCommands = QStringList{QStringLiteral("SIZE")};
            auto servidor = arrancar(opciones);
            const QString fin = descargar(d.programa);
            EXPECT_TRUE(fin.startsWith(kErrorDescarga)) << fin.toStdString();
            EXPECT_TRUE(fin.contains(QStringLiteral("archivo vacío"))) << fin.toStdString();
            EXPECT_TRUE(archivosDescargados().isEmpty()) << archivosDescargados().join(' ').toStdString();
            EXPECT_EQ(ventanaDeProgreso(), nullptr);
        }
    }
}

// A server that stops answering at any step before the transfer (a peer that
// accepts and never greets, or a command never answered) holds the download
// only until the user leaves its window, which is on screen and alive from
// the start: "Cancelar", Esc or the close box end the wait at once and the
// download silently (EAbort), with nothing left.
TEST_F(ActualizacionSistemaTest, EveryWaitBeforeTheTransferEndsFromTheDownloadWindow)
{
    struct Caso {
        const char* paso;
        const char* comando;  // nullptr: a peer that accepts and never says a word
    };
    // Five steps at which the server may fall silent; nullptr means the greeting itself never
    // comes.
    const Caso casos[] = {
        {"connection", nullptr}, {"log-in", "PASS"}, {"folder", "CWD"}, {"listing", "NLST"}, {"size", "SIZE"},
    };
    const SalidaDescarga salidas[] = {SalidaDescarga::Boton, SalidaDescarga::Esc, SalidaDescarga::CuadroCerrar};
    // One silent peer serves every connection case; only the port in the configuration changes.
    SilentTcpServer mudo;
    int vuelta = 0;
    for (const Caso& c : casos) {
        for (const Descarga& d : kDescargas) {
            // The exits rotate across the ten rounds: round 0 uses the button, 1 Esc, 2 the close
            // box, 3 the button again.
            const SalidaDescarga salida = salidas[vuelta++ % 3];
            SCOPED_TRACE(std::string(c.paso) + ", " + d.nombre + ", " + NombreSalida(salida));
            QDir(descargas()).removeRecursively();
            FtpTestServer::Options opciones;
            opciones.listing = QStringList{QStringLiteral("Update13.zip"), QStringLiteral("4.1.3.0.exe")};
            if (c.comando)
                opciones.stalledCommands = QStringList{QString::fromLatin1(c.comando)};
            auto servidor = arrancar(opciones);
            // The started server supplies the credentials; for the connection case only the port
            // is moved to the silent peer.
            if (!c.comando)
                configurar(QStringLiteral("ftp_puerto = %1").arg(mudo.Port()));
            // Long enough that only the window ends the wait.
            ftp.Limits.connectTimeout = std::chrono::seconds(30);
            ftp.Limits.responseTimeout = std::chrono::seconds(30);
            AlEsperar salir([salida](TProgressWindow* v) { SalirDeLaDescarga(v, salida); });
            EXPECT_EQ(descargar(d.programa), kCancelada);
            EXPECT_TRUE(salir.Hecho());
            EXPECT_TRUE(archivosDescargados().isEmpty()) << archivosDescargados().join(' ').toStdString();
            EXPECT_EQ(ventanaDeProgreso(), nullptr);
            // Even a wait ended before any transfer must give the bar back.
            EXPECT_EQ(barra.parentWidget(), nullptr);
            EXPECT_FALSE(ftp.Connected());
        }
    }
    EXPECT_TRUE(cliente.messages().Shown().empty()) << cliente.messages().Texts().join('\n').toStdString();
}

TEST(EjecutarActualizacionSistemaTest, MakesTheFileExecutableAndStartsItDetached)
{
    TempDir carpeta;
    carpeta.write(QStringLiteral("4.1.5.0.exe"), "#!/bin/sh\n");
    const QString ruta = carpeta.path() + QStringLiteral("/4.1.5.0.exe");
    // Only read and write for the owner, so the call must add the execute permission itself.
    QFile(ruta).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    os::RecordingShell shell;
    EXPECT_TRUE(EjecutarActualizacionSistema(ruta));
    EXPECT_TRUE(QFileInfo(ruta).isExecutable());
    // Exactly one request, for the file's own path, with no arguments and detached from this
    // process.
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].target, ruta);
    EXPECT_TRUE(shell.requests[0].arguments.isEmpty());
    EXPECT_TRUE(shell.requests[0].detached);
}

} // namespace
