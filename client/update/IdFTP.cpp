/*
 * Wraps FtpClient with shared abort handling. A Uso marks the client as held and resets the abort
 * state. Connect builds a client whose wait callback runs pending events and stops once Aborted.
 * Every call goes through client(), which throws when there is no connection.
 */
#include "IdFTP.h"

#include "Application.h"

TIdFTP::Uso::Uso(TIdFTP& ftp)
    : m_ftp(ftp)
{
    // The refusal throws from the constructor before the count rises, so this Uso's destructor
    // never runs and the first hold's count is left untouched.
    if (m_ftp.m_usos > 0)
        ::Abort();
    ++m_ftp.m_usos;
    m_ftp.empezar();
}

TIdFTP::Uso::~Uso()
{
    --m_ftp.m_usos;
}

TIdFTP::TIdFTP(QWidget* AOwner)
    : m_owner(AOwner)
{
}

TIdFTP::~TIdFTP()
{
    Disconnect();
}

void TIdFTP::empezar()
{
    m_abortado = false;
    // Only an owner visible at the start counts as closed later.
    m_ownerAbierto = m_owner && m_owner->isVisible();
}

void TIdFTP::Connect()
{
    FtpSettings settings = Limits;
    settings.host = Host;
    settings.port = Port;
    settings.user = Username;
    settings.password = Password;
    settings.passive = Passive;
    // Within a use the abort state is the use's: a cancellation that came
    // before the connection still holds.
    if (m_usos == 0)
        empezar();
    auto client = std::make_unique<FtpClient>(settings);
    client->SetWait([this] {
        Application().ProcessMessages();
        return !Aborted();
    });
    client->Connect();
    // The client is stored only once Connect returns, so a failed connection leaves none of its
    // own behind.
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
    // Returning false from this callback stops the transfer.
    client().Download(name, localPath, [this](qint64 received, qint64) {
        if (OnWork)
            OnWork(received);
        else
            Application().ProcessMessages();
        return !Aborted();
    });
}
