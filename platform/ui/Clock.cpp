/*
 * A single process-wide pointer selects the clock that Now and Today read. FixedClock installs
 * itself on construction and restores the previous clock on destruction, so nested fixed clocks
 * unwind in reverse order.
 */
#include "Clock.h"

namespace {
Clock* g_installed = nullptr;
}

// m_previous is declared after m_now, so installing this clock happens once m_now is set.
FixedClock::FixedClock(QDateTime now) : m_now(std::move(now)), m_previous(SetClock(this)) {}

FixedClock::~FixedClock()
{
    SetClock(m_previous);
}

Clock& CurrentClock()
{
    static SystemClock system;
    // The system clock is used whenever nothing is installed.
    return g_installed ? *g_installed : system;
}

Clock* SetClock(Clock* clock)
{
    Clock* previous = g_installed;
    g_installed = clock;
    return previous;
}

QDateTime Now()
{
    return CurrentClock().Now();
}

QDate Today()
{
    return CurrentClock().Now().date();
}
