/*
 * Maps service names to units and uses the platform service control to check, wait for and start a
 * service by polling its status. Every helper catches all exceptions and turns them into a
 * negative answer or, for IniciarServicio, into errno.
 */
#include "ZaqUtilServicios.h"

#include "ServiceControl.h"

#include <QSysInfo>

#include <algorithm>
#include <cerrno>

namespace {

constexpr quint32 kPollMs = 10;
constexpr quint32 kStartLimitMs = 60000;

bool isLocalMachine(const QString& machine)
{
    const QString m = machine.trimmed();
    // An empty name, the loopback forms and the machine's own host name count as local; any other
    // name is never contacted.
    return m.isEmpty() || m.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || m == QLatin1String(".") || m == QLatin1String("127.0.0.1") || m == QLatin1String("::1")
        || m.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString UnidadDeServicio(const QString& servicio)
{
    if (servicio.compare(QLatin1String("FirebirdServerDefaultInstance"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("firebird3.0");
    return servicio;
}

bool ServicioEnEjecucion(const QString& servicio)
{
    try {
        return os::CurrentServiceControl().IsRunning(UnidadDeServicio(servicio));
    } catch (...) {
        return false;
    }
}

bool EsperarServicio(const QString& servicio, quint32 timeoutMs)
{
    try {
        os::ServiceControl& control = os::CurrentServiceControl();
        const QString unit = UnidadDeServicio(servicio);
        const quint32 start = control.TickCount();
        for (;;) {
            const auto status = control.QueryStatus(unit);
            if (!status)
                return false;
            if (status->currentState == os::ServiceRunning)
                return true;
            control.Sleep(kPollMs);
            if (quint32(control.TickCount() - start) > timeoutMs) // unsigned: right across the wrap
                return false;
        }
    } catch (...) {
        return false;
    }
}

qint32 IniciarServicio(const QString& maquina, const QString& servicio)
{
    if (!isLocalMachine(maquina))
        return 0;
    // Cleared first, so a failure that sets no errno returns 0, the same as a missing service.
    errno = 0;
    try {
        os::ServiceControl& control = os::CurrentServiceControl();
        const QString unit = UnidadDeServicio(servicio);
        auto status = control.QueryStatus(unit);
        if (!status)
            return 0;
        // When Start is refused, the state from the first query is returned unchanged.
        if (control.Start(unit)) {
            const quint32 start = control.TickCount();
            for (;;) {
                const auto current = control.QueryStatus(unit);
                if (!current)
                    break;
                status = current;
                // Sleeps a tenth of the wait hint, kept between 1 and 10 seconds: a 30000 ms hint
                // sleeps 3000 ms, a 5000 ms hint sleeps 1000 ms, and a 200000 ms hint sleeps 10000
                // ms.
                control.Sleep(std::clamp<quint32>(current->waitHintMs / 10, 1000, 10000));
                if (quint32(control.TickCount() - start) > kStartLimitMs)
                    break;
                const quint32 state = current->currentState;
                if (state == os::ServiceStopped || state == os::ServiceStopPending || state == os::ServiceRunning)
                    break;
                // Outside start pending, a zero checkpoint also ends the wait, as for a paused
                // service.
                if (state != os::ServiceStartPending && current->checkPoint == 0)
                    break;
            }
        }
        return qint32(status->currentState);
    } catch (...) {
        return errno;
    }
}
