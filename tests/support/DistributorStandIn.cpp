/*
 * Runs the distributor script under /usr/bin/python3 as a child process on a root folder, and
 * works with it through files there: SetStock writes stock.json under the root, and Received reads
 * the lines of recibidos.jsonl. The constructor blocks until the script's first output line gives
 * its two ports, and both URLs are built from the HTTP port.
 */
#include "DistributorStandIn.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <stdexcept>

QString DistributorStandIn::Script()
{
    // The path comes from the ARV_DISTRIBUTOR_SCRIPT macro, so it is fixed when the tests are
    // built.
    return QStringLiteral(ARV_DISTRIBUTOR_SCRIPT);
}

DistributorStandIn::DistributorStandIn(const QString& root, const QStringList& extraArgs) : m_root(root)
{
    QDir().mkpath(root);
    // Only stderr goes to the test's own stream; stdout stays readable here for the port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
        QStringList{Script(), QStringLiteral("serve"), QStringLiteral("--root"), root} + extraArgs);
    if (!m_process.waitForStarted(5000))
        throw std::runtime_error("the distributor stand-in does not start");
    QByteArray line;
    // Output chunks are appended until a newline arrives, and the regex then takes the first match
    // in all that was read; for example, "http=41234 ftp=41235" gives ports 41234 and 41235.
    while (!line.contains('\n')) {
        if (!m_process.waitForReadyRead(15000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
            throw std::runtime_error("the distributor stand-in did not report its ports");
        }
        line += m_process.readAllStandardOutput();
    }
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("http=(\\d+) ftp=(\\d+)")).match(QString::fromLatin1(line));
    if (!m.hasMatch())
        throw std::runtime_error("unexpected first line of the distributor stand-in");
    m_httpPort = m.captured(1).toInt();
    m_ftpPort = m.captured(2).toInt();
}

DistributorStandIn::~DistributorStandIn()
{
    // SIGTERM is sent first, and SIGKILL only if the script has not ended within 3 s.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString DistributorStandIn::SoapUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/soap/IwsKVZ").arg(m_httpPort);
}

QString DistributorStandIn::WsdlUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/wsdl/IwsKVZ").arg(m_httpPort);
}

void DistributorStandIn::SetStock(const QJsonObject& answers) const
{
    QFile file(m_root + QStringLiteral("/stock.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write stock.json");
    file.write(QJsonDocument(answers).toJson());
}

std::vector<QJsonObject> DistributorStandIn::Received() const
{
    std::vector<QJsonObject> out;
    QFile file(m_root + QStringLiteral("/recibidos.jsonl"));
    // A missing file means nothing has been received yet, so the list is empty.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // Blank lines are skipped; a line that is not a JSON object yields an empty QJsonObject.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out.push_back(QJsonDocument::fromJson(line).object());
    return out;
}
