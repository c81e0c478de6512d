#include "IdFTP.h"

#include "Application.h"

TIdFTP::TIdFTP(QWidget* AOwner)
    : m_owner(AOwner)
{
}

TIdFTP::~TIdFTP()
{
    Disconnect();
}

void TIdFTP::Connect()
{
    FtpSettings settings = Limits;
    settings.host = Host;
    settings.port = Port;
    settings.user = Username;
    settings.password = Password;
    settings.passive = Passive;
    m_abortado = false;
    m_ownerAbierto = m_owner && m_owner->isVisible();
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

bool TIdFTP::Aborted() const
{
    if (m_abortado || Application().Terminated())
        return true;
    // Closed, or gone: nobody is left to take the file.
    return m_ownerAbierto && (!m_owner || !m_owner->isVisible());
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
    if (Aborted())
        ::Abort();
    client().Download(name, localPath, [this](qint64 received, qint64) {
        if (OnWork)
            OnWork(received);
        return !Aborted();
    });
}
