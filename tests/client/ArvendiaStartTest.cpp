// Start-up of the program as the user meets it: the errors that end it before
// any window opens, and a catalog that opens.

#include "CatalogDatabase.h"
#include "FirebirdTestServer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>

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

// Starts the program on the installation in `dir` and waits until its main
// window has been made (a minute at most); answers whether it runs then.
bool arrancarHastaLaVentana(QProcess& p, const TempDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ARVENDIA_PROGRAM_DIR", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("ARVENDIA_CAPTURA");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ARVENDIA_EXE, {});
    if (!p.waitForStarted())
        return false;
    QElapsedTimer reloj;
    reloj.start();
    while (!QFileInfo(dir.file("descargas")).isDir() && p.state() == QProcess::Running && reloj.elapsed() < 60000)
        QThread::msleep(50);
    return p.state() == QProcess::Running && QFileInfo(dir.file("descargas")).isDir();
}

// An installation on a catalog held by a Firebird server of the test's own.
struct InstalacionEnServidor {
    InstalacionEnServidor()
    {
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
