#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// The distributor stand-in of tools/distributor (web service and FTP folder
// "WebSync" with generated packages) on 127.0.0.1 at free ports, run as a
// child process from construction to destruction on a folder of the test.
class DistributorStandIn {
public:
    // root: the folder served (created when missing); extraArgs are passed to
    // "serve" (e.g. {"--packages", "5-6"}, {"--multiref"}, {"--no-ftp"}).
    // Throws std::runtime_error when it does not come up within a few seconds.
    explicit DistributorStandIn(const QString& root, const QStringList& extraArgs = {});
    ~DistributorStandIn();
    DistributorStandIn(const DistributorStandIn&) = delete;
    DistributorStandIn& operator=(const DistributorStandIn&) = delete;

    int HttpPort() const { return m_httpPort; }
    int FtpPort() const { return m_ftpPort; }
    // "http://127.0.0.1:<port>/soap/IwsKVZ" and the WSDL address.
    QString SoapUrl() const;
    QString WsdlUrl() const;
    const QString& Root() const { return m_root; }
    QString WebSync() const { return m_root + QStringLiteral("/WebSync"); }

    // The stock answers: article id to text, or to a null QJsonValue for a nil answer.
    void SetStock(const QJsonObject& answers) const;
    // The requests received so far, decoded, oldest first.
    std::vector<QJsonObject> Received() const;

    // Path of the stand-in's script.
    static QString Script();

private:
    QString m_root;
    QProcess m_process;
    int m_httpPort = 0;
    int m_ftpPort = 0;
};
