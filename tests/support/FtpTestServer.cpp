/*
 * Runs a Python FTP server script as a child process, with command-line flags built from Options,
 * and learns its port from the first line the script prints. Start returns at once when a server
 * is already running. Stop sends SIGTERM and waits up to 2 s before falling back to SIGKILL, while
 * Kill sends SIGKILL straight away. Both go through reap, which waits for the child and sets m_pid
 * back to -1; the destructor calls Stop.
 */
#include "FtpTestServer.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// pyftpdlib comes from the distribution, so the distribution's interpreter
// is preferred over whatever python3 comes first on PATH.
std::string pythonInterpreter()
{
    // A non-empty ARV_PYTHON3 comes first, then /usr/bin/python3 if it is executable, and
    // otherwise plain python3, which execvp looks up on PATH.
    if (const char* chosen = std::getenv("ARV_PYTHON3"); chosen && *chosen)
        return chosen;
    if (access("/usr/bin/python3", X_OK) == 0)
        return "/usr/bin/python3";
    return "python3";
}

} // namespace

FtpTestServer::FtpTestServer(Options options)
    : m_options(std::move(options))
{
}

FtpTestServer::~FtpTestServer()
{
    Stop();
}

void FtpTestServer::Start()
{
    if (Running())
        return;

    std::vector<std::string> args{pythonInterpreter(), ARV_FTP_TEST_SERVER_SCRIPT,
        "--root", QFile::encodeName(m_options.root).toStdString(),
        "--user", m_options.user.toStdString(),
        "--password", m_options.password.toStdString()};
    // Each flag is passed only when its option is set; announcedSize counts from zero, since zero
    // is a valid size, and the drip goes as "bytes,pause", e.g. 512 and 100 give "--drip 512,100".
    if (m_options.passiveFirst > 0)
        args.insert(args.end(), {"--passive-ports",
                                    std::to_string(m_options.passiveFirst) + "-" + std::to_string(m_options.passiveLast)});
    for (const QString& command : m_options.disabledCommands)
        args.insert(args.end(), {"--disable", command.toStdString()});
    for (const QString& command : m_options.stalledCommands)
        args.insert(args.end(), {"--stall", command.toStdString()});
    if (m_options.writeLimit > 0)
        args.insert(args.end(), {"--write-limit", std::to_string(m_options.writeLimit)});
    if (m_options.announcedSize >= 0)
        args.insert(args.end(), {"--announce-size", std::to_string(m_options.announcedSize)});
    if (m_options.dripBytes > 0)
        args.insert(args.end(), {"--drip", std::to_string(m_options.dripBytes) + "," + std::to_string(m_options.dripPause)});
    if (m_options.endlessListing)
        args.emplace_back("--endless-list");
    for (const QString& name : m_options.listing)
        args.insert(args.end(), {"--list", name.toStdString()});

    int out[2];
    // The pipe is close-on-exec, so the read end never reaches the script; dup2 in the child gives
    // stdout a copy of the write end without that flag.
    if (pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // argv points into the strings of args and is built before fork, so the child only has to call
    // dup2, execvp and _exit.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        execvp(argv[0], argv.data());
        // _exit keeps the child from running the parent's exit handlers or flushing its copied
        // buffers; 127 marks a failed exec.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies gives end-of-file on the read, so the
    // loop does not wait out the whole deadline.
    close(out[1]);
    m_pid = pid;

    // The script prints "PORT <n>" once it listens.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Reads for at most 10 s in all, because each poll waits only for what is left of the
    // deadline; a timeout, an error or end-of-file stops the loop with whatever was read.
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, int(left.count())) <= 0)
            break;
        char buffer[128];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, size_t(got));
    }
    close(out[0]);
    // The line must start with "PORT "; for example, "PORT 2121\n" gives 2121, as stoi stops at
    // the newline.
    if (line.rfind("PORT ", 0) != 0) {
        // Kill reaps the child before the throw, so a failed start leaves no process behind.
        Kill();
        throw std::runtime_error("the FTP test server did not start: " + line);
    }
    m_port = std::stoi(line.substr(5));
}

// Sends firstSignal and then checks every 10 ms; a child still alive at waitMs is killed with
// SIGKILL and waited for. With waitMs 0, as Kill uses, a child not yet gone at the first check
// gets a second SIGKILL and a blocking wait.
void FtpTestServer::reap(int firstSignal, int waitMs)
{
    if (!Running())
        return;
    kill(m_pid, firstSignal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // m_pid is cleared on every path past the Running check, so Running() is false after any call.
    m_pid = -1;
}

void FtpTestServer::Stop()
{
    reap(SIGTERM, 2000);
}

void FtpTestServer::Kill()
{
    reap(SIGKILL, 0);
}
