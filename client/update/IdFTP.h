#pragma once

#include "FtpClient.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// The FTP client that a downloading window keeps: its settings are set
// before Connect (ConfigurarFTP copies them from the configuration) and used
// for the whole connection. Transfers are binary, over IPv4, never through a
// proxy; Limits bound the connection, every reply, a stalled transfer and
// the size of a download.
//
// No call waits on the server without the window thread going on: every
// call, from the connection on, lets pending events run while it waits.
// Neither a call nor a transfer outlives what asked for it: it ends with
// EAbort once Abort() is called, once the owner window (when it was open at
// the start) closes or goes, and once the program terminates.
class TIdFTP {
public:
    QString Host;
    int Port = 21;
    QString Username;
    QString Password;
    bool Passive = true;
    // Connect, response and low-speed limits, and the most a download takes
    // (host, user and the rest of this value are ignored).
    FtpSettings Limits;

    // The progress event: the bytes received so far, while a file downloads
    // (also while none arrive, so the window stays painted; without it the
    // pending events run). It must not throw.
    std::function<void(qint64 bytes)> OnWork;

    // A routine's hold on the client, from its first word to the server to
    // its last: the abort state starts afresh (the owner, when open now,
    // must stay open) and stays until the hold ends, whatever connections
    // come in between. A routine that finds the client held (a button
    // clicked again while the first routine's window takes events) is
    // refused with EAbort before it touches anything.
    class Uso {
    public:
        explicit Uso(TIdFTP& ftp);
        ~Uso();
        Uso(const Uso&) = delete;
        Uso& operator=(const Uso&) = delete;

    private:
        TIdFTP& m_ftp;
    };

    // AOwner: the window that downloads (may be nullptr).
    explicit TIdFTP(QWidget* AOwner = nullptr);
    ~TIdFTP();
    TIdFTP(const TIdFTP&) = delete;
    TIdFTP& operator=(const TIdFTP&) = delete;

    // Connects and logs in with the current settings. Throws ENetError, or
    // EAbort when aborted meanwhile. Outside a Uso a new connection starts
    // unaborted.
    void Connect();
    // Harmless when not connected; never throws.
    void Disconnect() noexcept;
    bool Connected() const { return bool(m_client); }

    // These need a connection (Exception otherwise) and throw ENetError, or
    // EAbort when aborted while they wait.
    void ChangeDir(const QString& folder);
    QStringList List();
    // nullopt when the server reports no size.
    std::optional<qint64> Size(const QString& name);
    // Downloads to localPath through a temporary file renamed into place when
    // complete, so a broken transfer leaves nothing under localPath. An
    // aborted one throws EAbort, also when the abort came before it started.
    void Get(const QString& name, const QString& localPath);

    // Ends the call or transfer under way (within a few hundredths of a
    // second) and refuses the later ones, until the next Uso (or, outside
    // one, the next Connect). Safe from inside OnWork.
    void Abort() { m_abortado = true; }
    // Abort() was called, the owner that was open at the start has closed,
    // or the program is terminating.
    bool Aborted() const;
    // A Uso holds the client.
    bool Ocupado() const { return m_usos > 0; }

private:
    FtpClient& client();
    void empezar();

    std::unique_ptr<FtpClient> m_client;
    QPointer<QWidget> m_owner;
    bool m_ownerAbierto = false;
    bool m_abortado = false;
    int m_usos = 0;
};
