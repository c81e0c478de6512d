#include "FirebirdTestServer.h"

#include "IBDatabase.h"
#include "IBScript.h"
#include "IBTransaction.h"
#include "LoopbackHttpServer.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kServerProgram = "/usr/sbin/firebird";
// The users table of a Firebird 3 security database with SYSDBA, as the
// distribution ships it for its own server.
const char* const kSecurityScript = "/usr/share/firebird/3.0/security.sql";

// The folder of the installed client library's configuration and messages:
// the server reads both from its FIREBIRD folder, which is ours.
QString installedConfigFolder()
{
    Firebird::IConfigManager* config = Firebird::fb_get_master_interface()->getConfigManager();
    return QString::fromLocal8Bit(config->getDirectory(Firebird::IConfigManager::DIR_CONF));
}

QString installedMessageFile()
{
    Firebird::IConfigManager* config = Firebird::fb_get_master_interface()->getConfigManager();
    return QString::fromLocal8Bit(config->getDirectory(Firebird::IConfigManager::DIR_MSG))
           + QStringLiteral("/firebird.msg");
}

bool accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

const ServerLoss kServerRestarted{"restarted", [](FirebirdTestServer& s) { s.Restart(); },
                                  [](FirebirdTestServer&) {}};
const ServerLoss kServerDown{"down", [](FirebirdTestServer& s) { s.Kill(); },
                             [](FirebirdTestServer& s) { s.Start(); }};
const ServerLoss kServerStalled{"stalled", [](FirebirdTestServer& s) { s.Pause(); },
                                [](FirebirdTestServer& s) { s.Resume(); }};

FirebirdTestServer::FirebirdTestServer()
{
    writeConfiguration();
}

FirebirdTestServer::~FirebirdTestServer()
{
    Kill();
}

QStringList FirebirdTestServer::Params()
{
    return {QStringLiteral("lc_ctype=ISO8859_1"), QStringLiteral("user_name=sysdba"),
            QStringLiteral("password=masterkey")};
}

QString FirebirdTestServer::Address(const QString& path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(path);
}

void FirebirdTestServer::writeConfiguration()
{
    m_port = UnusedLoopbackPort();
    QDir().mkpath(m_dir.file(QStringLiteral("lock")));
    QDir().mkpath(m_dir.file(QStringLiteral("tmp")));
    const QString installed = installedConfigFolder();
    // The character sets' module is looked for under the server's own
    // folder; the engine knows it by the path it was loaded from, so it is a
    // copy (a link would be resolved to another name and never matched).
    QDir().mkpath(m_dir.file(QStringLiteral("intl")));
    if (!QFile::link(installedMessageFile(), m_dir.file(QStringLiteral("firebird.msg")))
        || !QFile::copy(installed + QStringLiteral("/intl/libfbintl.so"), m_dir.file(QStringLiteral("intl/libfbintl.so")))
        || !QFile::copy(installed + QStringLiteral("/plugins.conf"), m_dir.file(QStringLiteral("plugins.conf"))))
        throw std::runtime_error("cannot prepare the Firebird server's folder");
    writeFile(m_dir.file(QStringLiteral("databases.conf")), {});

    // The legacy user list needs no tool of the server's to set a password:
    // the distribution's script leaves SYSDBA with "masterkey".
    const QString security = m_dir.file(QStringLiteral("security3.fdb"));
    {
        QFile script(QString::fromLatin1(kSecurityScript));
        if (!script.open(QIODevice::ReadOnly))
            throw std::runtime_error("the Firebird server package is missing (no security.sql)");
        TIBDatabase db;
        db.SetDatabaseName(security);
        db.Params() = Params();
        db.CreateDatabase();
        TIBTransaction tr(&db);
        tr.Params() << QStringLiteral("read_committed");
        TIBScript runner;
        runner.SetDatabase(&db);
        runner.SetTransaction(&tr);
        // The script makes the engine keep the file open a while after the
        // last detach, which would keep it from the server.
        runner.SetScript(script.readAll() + "\nALTER DATABASE DROP LINGER;\nCOMMIT;\n");
        runner.ExecuteScript();
        if (tr.InTransaction())
            tr.Commit();
        db.Close();
    }

    const QByteArray conf = QStringLiteral(
        "RemoteServicePort = %1\n"
        "RemoteBindAddress = 127.0.0.1\n"
        "SecurityDatabase = %2\n"
        "AuthServer = Legacy_Auth\n"
        "UserManager = Legacy_UserManager\n"
        "WireCrypt = Enabled\n"
        "ServerMode = Super\n"
        "UdfAccess = None\n")
        .arg(m_port).arg(security).toLocal8Bit();
    writeFile(m_dir.file(QStringLiteral("firebird.conf")), conf);
}

void FirebirdTestServer::Start()
{
    if (Running())
        return;
    if (accepts(m_port))
        throw std::runtime_error("the Firebird test server's port is taken");

    // Everything the child needs is made before fork: after it, only calls
    // that are safe in a copy of a threaded process.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("FIREBIRD=", 0) == 0 || v.rfind("FIREBIRD_LOCK=", 0) == 0 || v.rfind("FIREBIRD_TMP=", 0) == 0
            || v.rfind("ISC_", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("FIREBIRD=" + m_dir.path().toStdString());
    env.push_back("FIREBIRD_LOCK=" + m_dir.file(QStringLiteral("lock")).toStdString());
    env.push_back("FIREBIRD_TMP=" + m_dir.file(QStringLiteral("tmp")).toStdString());
    std::vector<char*> envp;
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = kServerProgram;
    char* argv[] = {program.data(), nullptr};
    const std::string logFile = m_dir.file(QStringLiteral("server.out")).toStdString();

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The test's own files (its embedded databases among them) stay
        // with the test.
        const int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0)
            dup2(in, STDIN_FILENO);
        if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
            for (int fd = 3; fd < 4096; ++fd)
                close(fd);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    m_pid = pid;
    m_paused = false;
    startWatch(pid);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!accepts(m_port)) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("the Firebird test server ended at start");
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            Kill();
            throw std::runtime_error("the Firebird test server did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The watch's end of the pipe reads end-of-file only when every copy of the
// other end is closed: the one of this process, which is close-on-exec, so no
// program the test starts carries it. Whatever ends this process closes it.
void FirebirdTestServer::startWatch(pid_t server)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        Kill();
        throw std::runtime_error("pipe failed");
    }
    const pid_t watch = fork();
    if (watch < 0) {
        close(ends[0]);
        close(ends[1]);
        Kill();
        throw std::runtime_error("fork failed");
    }
    if (watch == 0) {
        // A signal meant for the test's whole process group must not take
        // the watch away before the test's end of the pipe closes.
        signal(SIGINT, SIG_IGN);
        signal(SIGTERM, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int end = ends[0];
        dup2(end, 3);
        if (syscall(SYS_close_range, 4u, ~0u, 0u) != 0)
            for (int fd = 4; fd < 4096; ++fd)
                close(fd);
        for (int fd = 0; fd < 3; ++fd)
            close(fd);
        char byte;
        for (;;) {
            const ssize_t got = read(3, &byte, 1);
            if (got == 0 || (got < 0 && errno != EINTR))
                break;
        }
        kill(server, SIGKILL);
        _exit(0);
    }
    close(ends[0]);
    m_watchPid = watch;
    m_watchPipe = ends[1];
}

// The watch goes before the server, so that it never kills a process that
// took the server's number after it ended.
void FirebirdTestServer::endWatch()
{
    if (m_watchPid > 0) {
        kill(m_watchPid, SIGKILL);
        waitpid(m_watchPid, nullptr, 0);
        m_watchPid = -1;
    }
    if (m_watchPipe >= 0) {
        close(m_watchPipe);
        m_watchPipe = -1;
    }
}

void FirebirdTestServer::Kill()
{
    endWatch();
    if (!Running())
        return;
    kill(m_pid, SIGKILL);
    if (m_paused)
        kill(m_pid, SIGCONT);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    m_paused = false;
}

void FirebirdTestServer::Restart()
{
    Kill();
    Start();
}

void FirebirdTestServer::Pause()
{
    if (Running() && !m_paused) {
        kill(m_pid, SIGSTOP);
        m_paused = true;
    }
}

void FirebirdTestServer::Resume()
{
    if (Running() && m_paused) {
        kill(m_pid, SIGCONT);
        m_paused = false;
    }
}

ServerWakeUp::ServerWakeUp(FirebirdTestServer& server, std::chrono::seconds after)
    : m_thread([this, &server, after] {
          std::unique_lock<std::mutex> lock(m_mutex);
          if (!m_done.wait_for(lock, after, [this] { return m_finished; })) {
              m_woke = true;
              server.Resume();
          }
      })
{
}

ServerWakeUp::~ServerWakeUp()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_one();
    m_thread.join();
}

bool ServerWakeUp::Woke() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_woke;
}
