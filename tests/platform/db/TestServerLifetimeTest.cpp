// The Firebird server a test starts must not outlive the test's process,
// however that process ends: a crashed or killed test leaves nothing running
// on the machine that runs the suite.

#include "FirebirdTestServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

const char* const kDieVariable = "ARV_START_SERVER_AND_DIE";

// Gone, or a zombie nobody reaps (a container's first process may not).
bool ended(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace

// Run only as the child of the test below: starts a server, says its number
// and dies at once, with no destructor run.
TEST(TestServerLifetime, StartsAServerAndDies)
{
    if (qEnvironmentVariableIsEmpty(kDieVariable))
        GTEST_SKIP() << "the child half of TheServerEndsWithAKilledTest";
    static FirebirdTestServer server;
    server.Start();
    std::printf("server %d\n", static_cast<int>(server.Pid()));
    std::fflush(stdout);
    raise(SIGKILL);
}

TEST(TestServerLifetime, TheServerEndsWithAKilledTest)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDieVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=TestServerLifetime.StartsAServerAndDies")});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    const QByteArray out = child.readAllStandardOutput();
    const int at = out.indexOf("server ");
    ASSERT_GE(at, 0) << out.constData();
    const pid_t server = out.mid(at + 7).trimmed().split('\n').first().toInt();
    ASSERT_GT(server, 0);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended(server) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool gone = ended(server);
    if (!gone)
        kill(server, SIGKILL);
    EXPECT_TRUE(gone) << "the server " << server << " outlived its test";
}
