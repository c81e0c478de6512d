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
// A transfer never outlives what asked for it: it ends with EAbort once
// Abort() is called, once the owner window (when it was open at Connect)
// closes or goes, and once the program terminates.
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
    // (also while none arrive, so the window stays painted). It must not throw.
    std::function<void(qint64 bytes)> OnWork;

    // AOwner: the window that downloads (may be nullptr).
    explicit TIdFTP(QWidget* AOwner = nullptr);
    ~TIdFTP();
    TIdFTP(const TIdFTP&) = delete;
    TIdFTP& operator=(const TIdFTP&) = delete;

    // Connects and logs in with the current settings. Throws ENetError.
    // A new connection is not aborted.
    void Connect();
    // Harmless when not connected; never throws.
    void Disconnect() noexcept;
    bool Connected() const { return bool(m_client); }

    // These need a connection (Exception otherwise) and throw ENetError.
    void ChangeDir(const QString& folder);
    QStringList List();
    // nullopt when the server reports no size.
    std::optional<qint64> Size(const QString& name);
    // Downloads to localPath through a temporary file renamed into place when
    // complete, so a broken transfer leaves nothing under localPath. An
    // aborted one throws EAbort, also when the abort came before it started.
    void Get(const QString& name, const QString& localPath);

    // Ends the transfer under way (at its next progress event) and refuses
    // the later ones, until the next Connect. Safe from inside OnWork.
    void Abort() { m_abortado = true; }
    // Abort() was called, the owner that was open at Connect has closed, or
    // the program is terminating.
    bool Aborted() const;

private:
    FtpClient& client();

    std::unique_ptr<FtpClient> m_client;
    QPointer<QWidget> m_owner;
    bool m_ownerAbierto = false;
    bool m_abortado = false;
};
