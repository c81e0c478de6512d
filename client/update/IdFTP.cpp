#include "IdFTP.h"

TIdFTP::TIdFTP() = default;

TIdFTP::~TIdFTP()
{
    Disconnect();
}

void TIdFTP::Connect()
{
    FtpSettings settings = Timeouts;
    settings.host = Host;
    settings.port = Port;
    settings.user = Username;
    settings.password = Password;
    settings.passive = Passive;
    auto client = std::make_unique<FtpClient>(settings);
    client->Connect();
    m_client = std::move(client);
}

void TIdFTP::Disconnect() noexcept
{
    if (m_client) {
        m_client->Disconnect();
        m_client.reset();
    }
}

FtpClient& TIdFTP::client()
{
    if (!m_client)
        throw Exception(QStringLiteral("No hay conexión con el servidor FTP."));
    return *m_client;
}

void TIdFTP::ChangeDir(const QString& folder)
{
    client().ChangeDir(folder);
}

QStringList TIdFTP::List()
{
    return client().ListNames();
}

std::optional<qint64> TIdFTP::Size(const QString& name)
{
    return client().Size(name);
}

void TIdFTP::Get(const QString& name, const QString& localPath)
{
    client().Download(name, localPath, [this](qint64 received, qint64) {
        if (OnWork)
            OnWork(received);
        return true;
    });
}
