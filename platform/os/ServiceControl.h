#pragma once

#include <QString>

#include <optional>

namespace os {

// Service states numbered as the Windows service control manager numbers
// them; the callers' logic is written in these terms.
enum ServiceState : quint32 {
    ServiceStopped = 1,
    ServiceStartPending = 2,
    ServiceStopPending = 3,
    ServiceRunning = 4,
    ServiceContinuePending = 5,
    ServicePausePending = 6,
    ServicePaused = 7,
};

struct ServiceStatus {
    quint32 currentState = 0;
    quint32 waitHintMs = 0; // how long the service expects its pending step to take
    quint32 checkPoint = 0; // advances while a pending step makes progress
};

// Control of the local machine's services. Replaceable so that callers can be
// tested on scripted services and virtual time.
class ServiceControl {
public:
    virtual ~ServiceControl() = default;

    // The service's status, or nothing when the service manager or the service
    // does not exist or cannot be asked. Answers promptly in every case.
    virtual std::optional<ServiceStatus> QueryStatus(const QString& service) = 0;
    // Asks the service to start; returns once the manager has taken the
    // request, without waiting out a slow start. False when the request is
    // refused: the service or the manager is missing, the service is already
    // running or starting, or the manager reports the start as failed.
    virtual bool Start(const QString& service) = 0;

    // A millisecond counter that wraps at 2^32 and a pause, both for polling.
    virtual quint32 TickCount();
    virtual void Sleep(quint32 ms);

    bool IsRunning(const QString& service);
};

// systemd through the systemctl program. Unit names outside systemd's
// character set are treated as missing units.
class SystemdServiceControl : public ServiceControl {
public:
    explicit SystemdServiceControl(QString systemctl = QStringLiteral("systemctl"));

    std::optional<ServiceStatus> QueryStatus(const QString& service) override;
    bool Start(const QString& service) override;

private:
    QString m_systemctl;
};

// The service control in use: systemd unless one was installed.
ServiceControl& CurrentServiceControl();
// Installs a replacement (not owned; nullptr puts systemd back) and returns
// the previous one.
ServiceControl* SetServiceControl(ServiceControl* control);

// Installs a replacement for the lifetime of the guard.
class ScopedServiceControl {
public:
    explicit ScopedServiceControl(ServiceControl& control) : m_previous(SetServiceControl(&control)) {}
    ~ScopedServiceControl() { SetServiceControl(m_previous); }
    ScopedServiceControl(const ScopedServiceControl&) = delete;
    ScopedServiceControl& operator=(const ScopedServiceControl&) = delete;

private:
    ServiceControl* m_previous;
};

} // namespace os
