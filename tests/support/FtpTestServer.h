#pragma once

#include <QString>
#include <QtGlobal>
#include <QStringList>

#include <sys/types.h>

// A real FTP server (pyftpdlib, run by tests/support/ftp_test_server.py) on
// 127.0.0.1 at a free port, serving one folder to one user. It runs as a
// child process from Start() until Stop(), Kill() or destruction.
class FtpTestServer {
public:
    struct Options {
        QString root;                    // folder served as "/"; must exist
        QString user = QStringLiteral("user");
        QString password = QStringLiteral("password");
        int passiveFirst = 0;            // passive port range, 0 = any port
        int passiveLast = 0;
        QStringList disabledCommands;    // answered "500 not understood", e.g. {"SIZE"}
        QStringList stalledCommands;     // accepted and never answered, e.g. {"RETR"}
        int writeLimit = 0;              // bytes per second sent on data connections, 0 = no limit;
                                         // a few bytes a second drips them
        qint64 announcedSize = -1;       // every SIZE answered with this, whatever the file holds
                                         // (less than the file: it sends more than announced)
        int dripBytes = 0;               // file data sent this many bytes at a time, each burst
        double dripPause = 0;            // followed by a pause of this many seconds; 0 = no drip
        bool endlessListing = false;     // NLST sends names that keep coming (some 16 MB)
        QStringList listing;             // NLST answers these names in this order (the folder's
                                         // own listing is sorted); empty = the folder's
    };

    explicit FtpTestServer(Options options);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // Starts the server and waits (a few seconds at most) until it listens.
    // Throws std::runtime_error when it does not come up.
    void Start();
    // Ends the server politely, then by force; harmless when not running.
    void Stop();
    // Ends the server at once (SIGKILL): connections break mid-transfer.
    void Kill();

    bool Running() const { return m_pid > 0; }
    int Port() const { return m_port; }
    const Options& Settings() const { return m_options; }

private:
    void reap(int firstSignal, int waitMs);

    Options m_options;
    pid_t m_pid = -1;
    int m_port = 0;
};
