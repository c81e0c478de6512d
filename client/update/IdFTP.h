#pragma once

#include "FtpClient.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The FTP client that a downloading window keeps: its settings are set
// before Connect (ConfigurarFTP copies them from the configuration) and used
// for the whole connection. Transfers are binary, over IPv4, never through a
// proxy; Timeouts bound the connection, every reply and a stalled transfer.
class TIdFTP {
public:
    QString Host;
    int Port = 21;
    QString Username;
    QString Password;
    bool Passive = true;
    // Connect, response and low-speed limits, and the most a download without
    // an announced size takes (host, user and the rest of this value are
    // ignored).
    FtpSettings Timeouts;

    // The progress event: the bytes received so far, while a file downloads
    // (also while none arrive, so the window stays painted). It must not throw.
    std::function<void(qint64 bytes)> OnWork;

    TIdFTP();
    ~TIdFTP();
    TIdFTP(const TIdFTP&) = delete;
    TIdFTP& operator=(const TIdFTP&) = delete;

    // Connects and logs in with the current settings. Throws ENetError.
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
    // complete, so a broken transfer leaves nothing under localPath.
    void Get(const QString& name, const QString& localPath);

private:
    FtpClient& client();

    std::unique_ptr<FtpClient> m_client;
};
