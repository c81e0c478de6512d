// Start-up of the program as the user meets it: the errors that end it before
// any window opens, a catalog that opens, and the program going on when the
// catalog's server goes away under its windows.

#include "ArticleCatalogFixture.h"
#include "CatalogDatabase.h"
#include "FirebirdTestServer.h"
#include "TempDir.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct StartResult {
    int exitCode;
    QString output;
};

// With `captura`, the main window is drawn into that file once it shows and
// the program ends.
StartResult startIn(const TempDir& programDir, const QString& captura = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ARVENDIA_PROGRAM_DIR", programDir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!captura.isEmpty())
        env.insert("ARVENDIA_CAPTURA", captura);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ARVENDIA_EXE, {});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("timeout")};
    }
    return {p.exitCode(), QString::fromLocal8Bit(p.readAll())};
}

} // namespace

TEST(ArvendiaStart, EndsWithTheMessageOfWhatIsMissing)
{
    CatalogDatabase catalog;
    catalog.db().Close();
    struct Case {
        const char* what;
        QByteArray configuracionIni;
        QByteArray serverIni;  // empty: no server ini
        const char* message;
    };
    const QByteArray okServer = "[KVZ]\nDatabase=" + catalog.path().toLocal8Bit() + "\nPassword=x\n";
    const std::vector<Case> cases = {
        {"no configuracion.ini at all", {}, {}, "Error al abrir el archivo de configuración del servidor."},
        {"server ini named but missing", "[SERVIDOR]\nARCHIVOINI=@/falta.ini\n", {},
         "Error al abrir el archivo de configuración del servidor."},
        {"wrong database path", "[SERVIDOR]\nARCHIVOINI=@/servidor.ini\n", "[KVZ]\nDatabase=/no/existe.fdb\n",
         "No se puede establecer la conexión con la base de datos."},
        {"no Database key", "[SERVIDOR]\nARCHIVOINI=@/servidor.ini\n", "[KVZ]\nPassword=x\n",
         "Verifique la ruta de acceso o las conexiones de red."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        QByteArray ini = c.configuracionIni;
        ini.replace("@", dir.path().toLocal8Bit());
        if (!ini.isEmpty())
            dir.write("configuracion.ini", ini);
        if (!c.serverIni.isEmpty())
            dir.write("servidor.ini", c.serverIni);
        const StartResult r = startIn(dir);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.output.contains(QString::fromUtf8(c.message))) << r.output.toStdString();
        EXPECT_TRUE(QFileInfo(dir.file("configuracion.ini")).isFile());
    }

    TempDir dir;
    dir.write("servidor.ini", okServer);
    dir.write("configuracion.ini", "[SERVIDOR]\nARCHIVOINI=" + dir.file("servidor.ini").toLocal8Bit() + "\n");
    const StartResult ok = startIn(dir, dir.file("principal.png"));
    EXPECT_EQ(ok.exitCode, 0) << ok.output.toStdString();
    QFile captura(dir.file("principal.png"));
    ASSERT_TRUE(captura.open(QIODevice::ReadOnly)) << "the main window did not show";
    EXPECT_EQ(captura.read(4), QByteArray("\x89PNG"));
}

namespace {

// An installation whose server ini names the catalog `database`; the main
// window makes the download folder `descargas` when it is created.
void instalar(const TempDir& dir, const QString& database)
{
    dir.write("servidor.ini", "[KVZ]\nDatabase=" + database.toLocal8Bit() + "\nPassword=masterkey\n");
    dir.write("configuracion.ini", "[SERVIDOR]\nARCHIVOINI=" + dir.file("servidor.ini").toLocal8Bit()
                                       + "\n[Importar]\nZip=" + dir.file("descargas").toLocal8Bit() + "\n");
}

// Starts the program on the installation in `dir`; with `pantalla`, its
// windows show on that X display.
bool arrancar(QProcess& p, const TempDir& dir, const QString& pantalla = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ARVENDIA_PROGRAM_DIR", dir.path());
    if (pantalla.isEmpty()) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", pantalla);
    }
    env.remove("ARVENDIA_CAPTURA");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ARVENDIA_EXE, {});
    return p.waitForStarted();
}

// Starts the program on the installation in `dir` and waits until its main
// window has been made (a minute at most); answers whether it runs then.
bool arrancarHastaLaVentana(QProcess& p, const TempDir& dir)
{
    if (!arrancar(p, dir))
        return false;
    QElapsedTimer reloj;
    reloj.start();
    while (!QFileInfo(dir.file("descargas")).isDir() && p.state() == QProcess::Running && reloj.elapsed() < 60000)
        QThread::msleep(50);
    return p.state() == QProcess::Running && QFileInfo(dir.file("descargas")).isDir();
}

// An installation on a catalog held by a Firebird server of the test's own.
struct InstalacionEnServidor {
    // `filas`: a script of rows for the catalog.
    explicit InstalacionEnServidor(const QByteArray& filas = {})
    {
        if (!filas.isEmpty())
            catalog.exec(filas);
        catalog.db().Close();
        servidor.Start();
        instalar(dir, servidor.Address(catalog.path()));
    }
    CatalogDatabase catalog;
    FirebirdTestServer servidor;
    TempDir dir;
};

} // namespace

// A logout or Ctrl+C ends the running program normally (its connection rolled
// back and detached), whatever the database engine does with the signals.
TEST(ArvendiaStart, TerminationSignalsEndTheProgramCleanly)
{
    for (const int senal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(senal);
        CatalogDatabase catalog;
        catalog.db().Close();
        TempDir dir;
        instalar(dir, catalog.path());
        QProcess p;
        ASSERT_TRUE(arrancarHastaLaVentana(p, dir)) << p.readAll().toStdString();
        ::kill(pid_t(p.processId()), senal);
        p.waitForFinished(30000);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            FAIL() << "the program ignored the signal";
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // The status of a program ended by that signal, as a shell reports it.
        EXPECT_EQ(p.exitCode(), 128 + senal) << p.readAll().toStdString();
        // Detached: the file opens again at once.
        EXPECT_NO_THROW(catalog.db().Open());
    }
}

TEST(ArvendiaStart, OpensACatalogHeldByAServer)
{
    InstalacionEnServidor inst;
    const StartResult r = startIn(inst.dir, inst.dir.file("principal.png"));
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(QFileInfo(inst.dir.file("principal.png")).isFile()) << "the main window did not show";
}

// A logout while the catalog's server has stopped answering: the program
// still ends within a few seconds, with the status of a program ended by the
// signal, instead of waiting on the server for ever.
TEST(ArvendiaStart, ASignalEndsTheProgramWhileItsServerIsStalled)
{
    InstalacionEnServidor inst;
    QProcess p;
    ASSERT_TRUE(arrancarHastaLaVentana(p, inst.dir)) << p.readAll().toStdString();

    inst.servidor.Pause();
    ::kill(pid_t(p.processId()), SIGTERM);
    p.waitForFinished(20000);
    const bool termino = p.state() == QProcess::NotRunning;
    if (!termino) {
        p.kill();
        p.waitForFinished();
    }
    inst.servidor.Resume();
    ASSERT_TRUE(termino) << "the program waited on the stalled server";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 128 + SIGTERM) << p.readAll().toStdString();
}

namespace {

std::function<bool(const XvfbDisplay::Window&)> titulada(const char* final)
{
    return [final](const XvfbDisplay::Window& w) { return w.title.endsWith(QString::fromUtf8(final)); };
}

// Picks entry `entrada` (0: the first) of the main window's menu "&Archivo".
// Alt+A also names the navigation bar's group "&Ayuda", and Qt hands a key
// that names two things to each of them in turn: it is pressed until the
// menu shows.
bool elegirEnArchivo(XvfbDisplay& pantalla, unsigned long principal, int entrada)
{
    using namespace std::chrono_literals;
    for (int intento = 0; intento < 5; ++intento) {
        std::vector<unsigned long> antes;
        for (const XvfbDisplay::Window& w : pantalla.Windows())
            antes.push_back(w.id);
        pantalla.Type(principal, {"alt+a"});
        // A menu is a window of its own, titled with the program's name.
        const auto nueva = [&](const XvfbDisplay::Window& w) {
            return w.title == QLatin1String("Arvendia") && std::find(antes.begin(), antes.end(), w.id) == antes.end();
        };
        if (!pantalla.WaitForWindow(nueva, 5s))
            continue;
        QStringList teclas;
        for (int i = 0; i < entrada; ++i)
            teclas << QStringLiteral("Down");
        pantalla.Press(principal, teclas << QStringLiteral("Return"));
        return true;
    }
    return false;
}

// Answers every message box the program shows from now on (Return) and
// counts them; a box is looked for until none has come for a few seconds.
int aceptarCajas(XvfbDisplay& pantalla)
{
    using namespace std::chrono_literals;
    int cajas = 0;
    while (const unsigned long caja = pantalla.WaitForWindow(titulada("Catálogo KVZ 4.1"), 5s)) {
        pantalla.Type(caja, {"Return"});
        if (!pantalla.WaitUntilGone(caja, 30s))
            break;
        ++cajas;
    }
    return cajas;
}

} // namespace

// A lost connection as the user meets it, typed into the program on a display
// of the test's own: the article list open, the catalog's server restarted
// (or gone) under it, the list closed (the loss is said once), then the order
// list opened and closed with Esc. The program goes on with its main window,
// and a logout still ends it normally.
TEST(ArvendiaStart, ListsClosedAfterTheServerRestartedLeaveTheProgramRunning)
{
    using namespace std::chrono_literals;
    // A stalled server is given up only after the program's two minutes; the
    // data layer's own tests hold that case.
    for (const ServerLoss& perdida : {kServerRestarted, kServerDown}) {
        SCOPED_TRACE(perdida.what);
        InstalacionEnServidor inst(ArticleCatalogScript()
                                   + "INSERT INTO PEDIDO (ID_PEDIDO, NUMERO, NOMBRE, FECHA_EMISION, ESTADO, ENVIADO)"
                                     " VALUES (1, '00000001', 'Pedido Nº 00000001', CURRENT_DATE, 'A', 'N');\n");
        XvfbDisplay pantalla;
        QProcess p;
        ASSERT_TRUE(arrancar(p, inst.dir, pantalla.Name()));
        // The catalog's version is not the program's: the start says so first.
        const unsigned long aviso = pantalla.WaitForWindow(titulada("Error"), 60s);
        ASSERT_NE(aviso, 0u) << "the program did not start";
        pantalla.Type(aviso, {"Return"});
        ASSERT_TRUE(pantalla.WaitUntilGone(aviso, 30s));
        const unsigned long principal = pantalla.WaitForWindow(titulada(" - Principal"), 30s);
        ASSERT_NE(principal, 0u) << "the main window did not show";

        // "&Archivo", its first entry: "Listado de Artículos".
        ASSERT_TRUE(elegirEnArchivo(pantalla, principal, 0));
        const unsigned long articulos = pantalla.WaitForWindow(titulada(" - Listado de Artículos"), 30s);
        ASSERT_NE(articulos, 0u) << "the article list did not open";

        perdida.away(inst.servidor);
        pantalla.Type(articulos, {"Escape"});
        EXPECT_EQ(aceptarCajas(pantalla), 1) << "the loss is to be said once";
        EXPECT_TRUE(pantalla.WaitUntilGone(articulos, 30s)) << "the article list stayed open: " << pantalla.Titles();
        perdida.back(inst.servidor);

        // Its fifth entry: "Listado de Pedidos".
        ASSERT_TRUE(elegirEnArchivo(pantalla, principal, 4));
        const unsigned long pedidos = pantalla.WaitForWindow(titulada(" - Listado de Pedidos"), 30s);
        ASSERT_NE(pedidos, 0u) << "the order list did not open: " << pantalla.Titles();
        pantalla.Type(pedidos, {"Escape"});
        EXPECT_TRUE(pantalla.WaitUntilGone(pedidos, 30s)) << "the order list stayed open: " << pantalla.Titles();
        EXPECT_EQ(pantalla.Titles(), "Catálogo KVZ 4.1 - Principal") << "the program is gone or says more";

        ::kill(pid_t(p.processId()), SIGTERM);
        p.waitForFinished(30000);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        const QString salida = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << salida.toStdString();
        EXPECT_EQ(p.exitCode(), 128 + SIGTERM) << salida.toStdString();
    }
}

// Each list of "&Archivo" opens as one window, put on the screen once: the
// first of them too, whose page banner starts the browser once the window
// shows (the window was then made again for the browser's drawing, and
// showed a second time).
TEST(ArvendiaStart, EveryListShowsAsOneWindowOnce)
{
    using namespace std::chrono_literals;
    CatalogDatabase catalog;
    // Every list has a row: an empty one says so in a box of its own. The
    // banners have no address, as a new installation has it: they start
    // their browser only once they show.
    catalog.exec(ArticleCatalogScript() + R"(
INSERT INTO CATALOGODIGITAL (ID_CATALOGODIGITAL, NOMBRE, ARCHIVO, NOMBRE_ARCHIVO) VALUES (1, 'Filtros', 'f.pdf', 'f.pdf');
INSERT INTO PEDIDO (ID_PEDIDO, NUMERO, NOMBRE, FECHA_EMISION, ESTADO, ENVIADO)
  VALUES (1, '00000001', 'Pedido', CURRENT_DATE, 'A', 'N');
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, FECHA_EMISION)
  VALUES (1, '00000001', 'Presupuesto', 'Juan', 'A', CURRENT_DATE);
)");
    catalog.db().Close();
    TempDir dir;
    instalar(dir, catalog.path());
    XvfbDisplay pantalla;
    QProcess p;
    struct Terminar {
        QProcess& p;
        ~Terminar()
        {
            ::kill(pid_t(p.processId()), SIGTERM);
            p.waitForFinished(30000);
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished();
            }
        }
    } terminar{p};
    ASSERT_TRUE(arrancar(p, dir, pantalla.Name()));
    // The catalog's version is not the program's: the start says so first.
    const unsigned long aviso = pantalla.WaitForWindow(titulada("Error"), 60s);
    ASSERT_NE(aviso, 0u) << "the program did not start";
    pantalla.Type(aviso, {"Return"});
    ASSERT_TRUE(pantalla.WaitUntilGone(aviso, 30s));
    const unsigned long principal = pantalla.WaitForWindow(titulada(" - Principal"), 30s);
    ASSERT_NE(principal, 0u) << "the main window did not show";
    pantalla.Mapped();

    // The entries of "&Archivo" and their windows' titles (its third and
    // fourth entries open the article list again).
    const std::pair<int, const char*> listas[] = {{0, " - Listado de Artículos"},
                                                  {1, " - Catálogos digitales"},
                                                  {4, " - Listado de Pedidos"},
                                                  {5, " - Listado de Presupuestos"}};
    for (const auto& [entrada, titulo] : listas) {
        SCOPED_TRACE(titulo);
        ASSERT_TRUE(elegirEnArchivo(pantalla, principal, entrada));
        const unsigned long lista = pantalla.WaitForWindow(titulada(titulo), 30s);
        ASSERT_NE(lista, 0u) << "the list did not open: " << pantalla.Titles();
        EXPECT_EQ(pantalla.Mapped(), std::vector<unsigned long>{lista});
        pantalla.Type(lista, {"Escape"});
        ASSERT_TRUE(pantalla.WaitUntilGone(lista, 30s)) << "the list stayed open: " << pantalla.Titles();
        pantalla.Mapped();
    }
}
