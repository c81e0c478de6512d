/*
 * Checks that TerminationSignals delivers SIGTERM and SIGINT to its callback on the Qt event loop.
 * It also checks that processes started afterwards, through QProcess or a plain fork and exec, do
 * not inherit those signals blocked. Each child copies its own /proc status into a file, and
 * bloqueadasEn reads the SigBlk mask from it.
 */
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The signals blocked in a process, from its status file.
quint64 bloqueadasEn(const QString& archivoStatus)
{
    // An unreadable file or a missing SigBlk line gives all bits set, so the mask check fails
    // instead of passing.
    QFile f(archivoStatus);
    if (!f.open(QIODevice::ReadOnly))
        return ~quint64(0);
    for (const QByteArray& linea : f.readAll().split('\n'))
        if (linea.startsWith("SigBlk:"))
            return linea.mid(7).trimmed().toULongLong(nullptr, 16);
    return ~quint64(0);
}

bool esperarArchivo(const QString& ruta)
{
    // Polls every 20 ms for up to 20 s, because the detached child writes on its own time.
    // Requiring SigBlk means a file that is still empty is not taken as done.
    QDeadlineTimer limite(20000);
    while (!limite.hasExpired()) {
        QFile f(ruta);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("SigBlk:"))
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

// SIGTERM and SIGINT reach the event loop as calls, one by one; programs
// started afterwards can still be stopped by them.
TEST(TerminationSignals, ArriveOnTheEventLoopAndLeaveChildrenStoppable)
{
    TerminationSignals::BloquearEnElProceso();
    int argc = 1;
    char nombre[] = "prueba";
    char* argv[] = {nombre, nullptr};
    QCoreApplication app(argc, argv);

    QList<int> recibidas;
    {
        TerminationSignals senales([&](int senal) { recibidas << senal; });
        for (const int senal : {SIGTERM, SIGINT}) {
            const qsizetype antes = recibidas.size();
            ::kill(::getpid(), senal);
            QDeadlineTimer limite(20000);
            while (recibidas.size() == antes && !limite.hasExpired())
                app.processEvents(QEventLoop::AllEvents, 50);
        }
    }
    EXPECT_EQ(recibidas, (QList<int>{SIGTERM, SIGINT}));

    QTemporaryDir dir;
    // For example, SIGTERM 15 and SIGINT 2 give bits 14 and 1, which is 0x4002.
    const quint64 terminacion = (quint64(1) << (SIGTERM - 1)) | (quint64(1) << (SIGINT - 1));
    // Through Qt and through a plain fork, as a library would start one; no
    // shell in between (a shell clears the mask itself).
    for (const bool conQt : {true, false}) {
        SCOPED_TRACE(conQt ? "QProcess" : "fork");
        const QString archivo = dir.filePath(conQt ? QStringLiteral("qt") : QStringLiteral("fork"));
        if (conQt) {
            QProcess p;
            p.setProgram(QStringLiteral("/bin/cat"));
            p.setArguments({QStringLiteral("/proc/self/status")});
            p.setStandardOutputFile(archivo);
            ASSERT_TRUE(p.startDetached());
        } else {
            const QByteArray nativo = QFile::encodeName(archivo);
            const pid_t hijo = ::fork();
            ASSERT_GE(hijo, 0);
            if (hijo == 0) {
                const int fd = ::open(nativo.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ::dup2(fd, 1);
                ::execl("/bin/cat", "cat", "/proc/self/status", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            // Waiting for the child means the file is already complete when it is polled.
            int estado = 0;
            ::waitpid(hijo, &estado, 0);
        }
        ASSERT_TRUE(esperarArchivo(archivo));
        EXPECT_EQ(bloqueadasEn(archivo) & terminacion, 0u);
    }
}
