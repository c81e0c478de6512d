/*
 * Tests the service helpers EsperarServicio, ServicioEnEjecucion and IniciarServicio on
 * ScriptedServices, a service control on virtual time. Each status query returns the script's
 * answer for its query number, and Sleep only records the pause and moves the clock forward. Each
 * ScriptedServices holds a ScopedServiceControl over itself for its lifetime, which is how the
 * helpers, called without it, reach its answers.
 */
#include "ZaqUtilServicios.h"

#include "ServiceControl.h"

#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>
#include <vector>

namespace {

using Status = std::optional<os::ServiceStatus>;

// The three fields are the state, the wait hint and the check point, in that order.
os::ServiceStatus state(quint32 s, quint32 waitHint = 0, quint32 checkPoint = 0)
{
    return {s, waitHint, checkPoint};
}

// Services on virtual time: the status answers come from a script indexed by
// the query number; pauses only advance the clock and are recorded.
class ScriptedServices : public os::ServiceControl {
public:
    explicit ScriptedServices(std::function<Status(int query)> script, bool acceptStart = true, quint32 startTick = 0)
        : now(startTick), m_script(std::move(script)), m_acceptStart(acceptStart), m_guard(*this) {}

    Status QueryStatus(const QString& service) override
    {
        units.push_back(service);
        // Query numbers start at 0 and grow with each call.
        return m_script(queries++);
    }
    bool Start(const QString& service) override
    {
        ++starts;
        return m_acceptStart;
    }
    quint32 TickCount() override { return now; }
    void Sleep(quint32 ms) override
    {
        sleeps.push_back(ms);
        now += ms;
    }

    quint32 now;
    int queries = 0;
    int starts = 0;
    std::vector<quint32> sleeps;
    QStringList units;

private:
    std::function<Status(int)> m_script;
    bool m_acceptStart;
    os::ScopedServiceControl m_guard;
};

std::function<Status(int)> always(Status s)
{
    return [s](int) { return s; };
}

// A service that reads `first` for the first n queries, then `then`.
std::function<Status(int)> after(int n, Status first, Status then)
{
    // Queries 0 to n-1 get first, every later one gets then.
    return [=](int q) { return q < n ? first : then; };
}

TEST(ZaqUtilServicios, WaitPollsOnlyForAServiceThatExists)
{
    struct Case {
        const char* name;
        std::function<Status(int)> script;
        quint32 timeout;
        quint32 startTick;
        bool expected;
        // Every case sleeps 10 ms per poll; a time-out of 100 ms takes 11 polls, because the wait
        // ends only once more than 100 ms have passed.
        size_t sleeps; // each of 10 ms
    };
    const Case cases[] = {
        {"running answers at once", always(state(4)), 15000, 0, true, 0},
        {"missing service answers at once", always(std::nullopt), 15000, 0, false, 0},
        {"stopped waits out the time-out", always(state(1)), 100, 0, false, 11},
        {"starts running after 50 ms", after(6, state(2), state(4)), 15000, 0, true, 6},
        {"time-out across the tick counter's wrap", always(state(1)), 100, 0xFFFFFFC0u, false, 11},
        {"service vanishing ends the wait", after(3, state(1), std::nullopt), 15000, 0, false, 3},
    };
    for (const Case& c : cases) {
        ScriptedServices services(c.script, true, c.startTick);
        EXPECT_EQ(EsperarServicio(QStringLiteral("FirebirdServerDefaultInstance"), c.timeout), c.expected) << c.name;
        EXPECT_EQ(services.sleeps.size(), c.sleeps) << c.name;
        for (quint32 ms : services.sleeps)
            EXPECT_EQ(ms, 10u) << c.name;
        // Whatever name the caller gives, the unit queried is "firebird3.0".
        EXPECT_EQ(services.units.value(0), QStringLiteral("firebird3.0")) << c.name;
        // Waiting never asks for a start.
        EXPECT_EQ(services.starts, 0) << c.name;
    }

    ScriptedServices running(always(state(4)));
    EXPECT_TRUE(ServicioEnEjecucion(QStringLiteral("firebird3.0")));
    ScriptedServices paused(always(state(7)));
    // Only the state the cases call running counts; the paused one and a missing service both read
    // false.
    EXPECT_FALSE(ServicioEnEjecucion(QStringLiteral("firebird3.0")));
    ScriptedServices missing(always(std::nullopt));
    EXPECT_FALSE(ServicioEnEjecucion(QStringLiteral("firebird3.0")));
}

TEST(ZaqUtilServicios, StartWaitsWhileStartingWithTheServicesOwnHint)
{
    struct Case {
        const char* name;
        QString machine;
        std::function<Status(int)> script;
        bool acceptStart;
        qint32 expected;
        std::vector<quint32> sleeps;
    };
    // Pauses are a tenth of the service's wait hint, at most 10 s, and 1 s without a hint: 30000
    // ms gives 3000 and 120000 gives 10000. An empty machine name works like "localhost", another
    // machine gives 0, and a refused request on a running service still returns its state.
    const Case cases[] = {
        {"already running: request refused", "localhost", always(state(4)), false, 4, {}},
        {"missing service", "localhost", always(std::nullopt), true, 0, {}},
        {"other machine cannot be reached", "servidor", always(state(1)), true, 0, {}},
        {"pending then running, no hint", "localhost", after(3, state(2), state(4)), true, 4, {1000, 1000, 1000}},
        {"two-minute hint waits 10 s", "localhost", after(2, state(2, 120000), state(4, 120000)), true, 4,
         {10000, 10000}},
        {"30 s hint waits 3 s", "", after(2, state(2, 30000), state(4)), true, 4, {3000, 1000}},
        {"failed start reads stopped", "localhost", after(2, state(1), state(1)), true, 1, {1000}},
        {"other pending state without progress", "localhost", after(1, state(1), state(5, 0, 0)), true, 5, {1000}},
        {"status lost after the request", "localhost", after(1, state(1), std::nullopt), true, 1, {}},
    };
    for (const Case& c : cases) {
        ScriptedServices services(c.script, c.acceptStart);
        EXPECT_EQ(IniciarServicio(c.machine, QStringLiteral("FirebirdServerDefaultInstance")), c.expected) << c.name;
        EXPECT_EQ(services.sleeps, c.sleeps) << c.name;
    }

    // Never leaves start pending: gives up once 60 s have passed.
    ScriptedServices stuck(always(state(2, 0, 1)));
    EXPECT_EQ(IniciarServicio(QStringLiteral("localhost"), QStringLiteral("firebird3.0")), 2);
    EXPECT_EQ(std::accumulate(stuck.sleeps.begin(), stuck.sleeps.end(), quint64(0)), 61000u);
}

} // namespace
