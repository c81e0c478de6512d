/*
 * Controls services through the systemctl program, with bounded waits, and maps systemd's
 * LoadState and ActiveState onto the Windows-numbered states. The base class adds a wrapping
 * millisecond clock, a sleep, and IsRunning on top of QueryStatus. A process-wide pointer selects
 * an installed replacement and otherwise falls back to a systemd instance made on first use.
 */
#include "ServiceControl.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace os {

namespace {

// kStartTimeoutMs bounds the wait for systemctl to launch and the wait after killing an overdue
// run, and kRunTimeoutMs bounds the run itself, so one call answers within about 3 + 10 + 3 = 16
// seconds at worst.
constexpr int kStartTimeoutMs = 3000;
constexpr int kRunTimeoutMs = 10000;

ServiceControl* g_installed = nullptr;

bool validUnitName(const QString& unit)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9:_.@\\\\-]+$"));
    return pattern.match(unit).hasMatch();
}

enum class Outcome { Ran, Failed, TimedOut };

// Runs systemctl with bounded time; the output when it ran and succeeded.
Outcome runSystemctl(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, args, QIODevice::ReadOnly);
    if (!process.waitForStarted(kStartTimeoutMs))
        return Outcome::Failed;
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStartTimeoutMs);
        return Outcome::TimedOut;
    }
    // A crash or a nonzero exit counts as Failed, and output is read only after success, so a
    // failed run is never parsed.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Outcome::Failed;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return Outcome::Ran;
}

} // namespace

quint32 ServiceControl::TickCount()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Counts from the first call, and the 32-bit truncation wraps after 2^32 ms, about 49.7 days.
    return quint32(quint64(clock.elapsed()));
}

void ServiceControl::Sleep(quint32 ms)
{
    QThread::msleep(ms);
}

bool ServiceControl::IsRunning(const QString& service)
{
    const auto status = QueryStatus(service);
    return status && status->currentState == ServiceRunning;
}

SystemdServiceControl::SystemdServiceControl(QString systemctl) : m_systemctl(std::move(systemctl)) {}

std::optional<ServiceStatus> SystemdServiceControl::QueryStatus(const QString& service)
{
    if (!validUnitName(service))
        return std::nullopt;
    QString out;
    if (runSystemctl(m_systemctl,
                     {QStringLiteral("show"), QStringLiteral("--property=LoadState"), QStringLiteral("--property=ActiveState"),
                      QStringLiteral("--"), service},
                     &out)
        != Outcome::Ran)
        return std::nullopt;
    QString load, active;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("LoadState=")))
            load = line.mid(10).trimmed();
        else if (line.startsWith(QLatin1String("ActiveState=")))
            active = line.mid(12).trimmed();
    }
    // A missing LoadState line or "not-found" means systemd knows no such unit, which is reported
    // like a missing service.
    if (load.isEmpty() || load == QLatin1String("not-found"))
        return std::nullopt;

    ServiceStatus status;
    if (active == QLatin1String("active") || active == QLatin1String("reloading"))
        status.currentState = ServiceRunning;
    else if (active == QLatin1String("activating"))
        status.currentState = ServiceStartPending;
    else if (active == QLatin1String("deactivating"))
        status.currentState = ServiceStopPending;
    else
        status.currentState = ServiceStopped; // inactive, failed, maintenance
    return status;
}

bool SystemdServiceControl::Start(const QString& service)
{
    const auto status = QueryStatus(service);
    // Running or starting units are refused before systemctl is run. A TimedOut start still
    // returns true, because only Failed is rejected.
    if (!status || status->currentState == ServiceRunning || status->currentState == ServiceStartPending)
        return false;
    // Waiting for the start job (bounded) rather than --no-block: a queued job
    // would still read as stopped and end the caller's wait early. A job that
    // outlasts the bound goes on in systemd; callers see it as start pending.
    return runSystemctl(m_systemctl, {QStringLiteral("start"), QStringLiteral("--no-ask-password"), QStringLiteral("--"), service}) != Outcome::Failed;
}

ServiceControl& CurrentServiceControl()
{
    static SystemdServiceControl systemd;
    // An installed replacement takes precedence, and the systemd fallback is constructed on the
    // first call and lives until exit.
    return g_installed ? *g_installed : systemd;
}

ServiceControl* SetServiceControl(ServiceControl* control)
{
    ServiceControl* previous = g_installed;
    g_installed = control;
    return previous;
}

} // namespace os
