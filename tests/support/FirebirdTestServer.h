#pragma once

#include "TempDir.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/types.h>

// A real Firebird 3 server (the distribution's /usr/sbin/firebird) run by the
// test as a child process, listening on 127.0.0.1 at a free port, with a
// configuration, lock, temporary and security folder of its own in a
// temporary folder: no system service and no systemd. SYSDBA's password is
// "masterkey". The server is killed when the object goes, also when a test
// fails half-way, and when the test's process ends in any way at all (a
// crash, a signal, a time-out's kill): a watch process of its own holds one
// end of a pipe whose other end only the test's process holds, and kills the
// server when that end closes.
//
// A database file served by it must not be open in the test's own embedded
// engine at the same time (each takes the file for itself).
class FirebirdTestServer {
public:
    FirebirdTestServer();
    ~FirebirdTestServer();
    FirebirdTestServer(const FirebirdTestServer&) = delete;
    FirebirdTestServer& operator=(const FirebirdTestServer&) = delete;

    // Starts the server (on the same port as before, when it ran already)
    // and waits, a few seconds at most, until it accepts connections.
    // Throws std::runtime_error when it does not come up.
    void Start();
    // Ends the server at once (SIGKILL): its connections break. Harmless
    // when it is not running.
    void Kill();
    // Kill, then Start on the same port: a restarted server.
    void Restart();
    // A server that stops answering (SIGSTOP) and goes on again (SIGCONT).
    void Pause();
    void Resume();

    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    int Port() const { return m_port; }
    // The name a client attaches `path` by through this server: host/port:path.
    QString Address(const QString& path) const;
    // Connection parameters the server accepts.
    static QStringList Params();

private:
    void writeConfiguration();
    void startWatch(pid_t server);
    void endWatch();

    TempDir m_dir;
    pid_t m_pid = -1;
    pid_t m_watchPid = -1;
    int m_watchPipe = -1;
    int m_port = 0;
    bool m_paused = false;
};

// A way for a server to go away under its clients (`away`), and to come back
// (`back`; nothing to do for a restarted one).
struct ServerLoss {
    const char* what;
    void (*away)(FirebirdTestServer&);
    void (*back)(FirebirdTestServer&);
};
// Killed and started again at once; killed, and started again later;
// stopped (it takes connections and never answers), and resumed later.
extern const ServerLoss kServerRestarted, kServerDown, kServerStalled;

// While it lives, wakes a paused server up once `after` has passed, so that a
// test of a program that waits on it without a limit fails instead of
// hanging. Woke() tells whether it had to.
class ServerWakeUp {
public:
    explicit ServerWakeUp(FirebirdTestServer& server, std::chrono::seconds after = std::chrono::seconds(40));
    ~ServerWakeUp();
    ServerWakeUp(const ServerWakeUp&) = delete;
    ServerWakeUp& operator=(const ServerWakeUp&) = delete;

    bool Woke() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_woke = false;
    std::thread m_thread;
};
