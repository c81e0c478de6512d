#pragma once

#include "NetError.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CurlEasy;

// The most a download takes, whatever size the server announces: far above
// any update package or program file the distributor serves, so only a
// broken or hostile server ever meets it.
constexpr qint64 kMaxDownloadSize = qint64(512) * 1024 * 1024;

// Where and how to reach an FTP server. The time-outs keep a silent or
// stalled server from freezing the window thread for ever.
struct FtpSettings {
    QString host;
    int port = 21;
    QString user;
    QString password;
    // Passive: the client opens the data connection (PASV/EPSV). Active: the
    // server connects back to us (PORT/EPRT).
    bool passive = true;
    // Establishing the control connection, up to the end of the login; also
    // the wait for the server to connect back in active mode.
    std::chrono::milliseconds connectTimeout{20000};
    // Longest wait for any single reply of the server.
    std::chrono::seconds responseTimeout{60};
    // A transfer slower than lowSpeedLimit bytes per second for lowSpeedTime
    // is given up: a server that drips a few bytes a second is stalled.
    long lowSpeedLimit = 1024;
    std::chrono::seconds lowSpeedTime{60};
    // Longest any one call may take, a whole download included: a server
    // that drips just above the low-speed limit is given up here, so even a
    // start-up that nobody watches goes on in the end.
    std::chrono::seconds callTimeout{2 * 60 * 60};
    // A download announced larger than this is refused before it starts, and
    // any download fails once more than this arrives.
    qint64 maxDownloadSize = kMaxDownloadSize;
    // Off: a file the server announces as empty is refused before it
    // starts, and one that ends without a byte is not kept.
    bool acceptEmpty = true;
};

// Bytes received so far and the file's size (-1 while unknown). Called on the
// calling thread during a download, also while no data arrives, so the caller
// can keep its windows painted. Return false to cancel the download.
using FtpProgress = std::function<bool(qint64 received, qint64 total)>;

// Called on the calling thread every few hundredths of a second while any
// call waits on the server (connecting, logging in, a reply, a listing), so
// the caller can keep its windows painted. Return false to end the call at
// once: it throws EAbort.
using FtpWait = std::function<bool()>;

// A blocking FTP client for one server. The control connection is opened by
// the first call and kept for the next ones until Disconnect() or the
// client's destruction; a dropped connection is opened again by the next call.
// Transfers are binary (TYPE I).
//
// Folders are tracked here and entered on the server by every call, so the
// current folder survives a reconnection. Every failure throws ENetError with
// the operation, the server and the reason in the program's words (libcurl's
// own text goes to the log); a cancelled call throws EAbort.
class FtpClient {
public:
    explicit FtpClient(FtpSettings settings);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    const FtpSettings& Settings() const { return m_settings; }

    // Called while any later call waits (see FtpWait); a download's own
    // progress call takes its place during the transfer.
    void SetWait(FtpWait wait) { m_wait = std::move(wait); }

    // Connects and logs in: checks that the server answers and accepts the
    // user. Harmless when already connected.
    void Connect();
    // Closes the connection and goes back to the login folder. Harmless when
    // not connected; never throws.
    void Disconnect() noexcept;

    // Enters a folder relative to the current one ("a/b" enters two levels,
    // ".." goes up, a leading "/" starts from the login folder). Throws when
    // the server refuses it; the current folder then stays as it was.
    void ChangeDir(const QString& folder);
    // The current folder relative to the login folder, "" for the login folder.
    QString CurrentDir() const { return m_dir.join(QLatin1Char('/')); }

    // The names of the current folder's entries as the server lists them
    // (NLST: names only, in the server's order, letter case kept). A listing
    // longer than 1 MiB throws.
    QStringList ListNames();

    // The size in bytes of a file of the current folder, or nullopt when the
    // server does not report one (no SIZE command, or SIZE refused). Only a
    // failed connection or folder change throws.
    std::optional<qint64> Size(const QString& name);

    // Downloads a file of the current folder to localPath, whose folder must
    // exist. The data goes to a temporary file beside localPath that replaces
    // localPath only once the transfer is complete: after a failure or a
    // cancellation localPath is as it was and no temporary file remains. A
    // size announced above Settings().maxDownloadSize (or an empty file,
    // unless Settings().acceptEmpty) fails the download before anything is
    // transferred; a server that sends more bytes than it announced, or past
    // that limit, fails it at the first byte too many, also when they come
    // after the announced ones; fewer bytes than announced, or none where an
    // empty file is not accepted, fail it at the end; a local file that
    // cannot be written fails it with the system's reason.
    // The progress call that ends a complete transfer can still cancel it.
    void Download(const QString& name, const QString& localPath, const FtpProgress& progress = {});

private:
    CurlEasy& easy();
    QByteArray urlFor(const QStringList& dir, const QString& fileName) const;
    void prepare(const QByteArray& url);
    // Perform() of the prepared call, libcurl's result; EAbort when the
    // wait call ended it.
    int perform();
    [[noreturn]] void fail(const QString& what, int curlCode);
    [[noreturn]] void refuse(const QString& name, const QString& why, int curlCode);

    FtpSettings m_settings;
    QStringList m_dir;
    std::unique_ptr<CurlEasy> m_easy;
    FtpWait m_wait;
    // Set by the wait callback when m_wait asked to end the call.
    bool m_waitEnded = false;
};
