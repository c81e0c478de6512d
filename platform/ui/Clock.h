#pragma once

#include <QDate>
#include <QDateTime>

// The date and time the programs see. Replaceable so that tests fix "today".
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still at a time the test sets; installs itself for its
// lifetime.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime now);
    ~FixedClock() override;
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    QDateTime Now() const override { return m_now; }
    void Set(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
    Clock* m_previous;
};

Clock& CurrentClock();
// Installs a replacement (not owned; nullptr puts the system clock back) and
// returns the previous one.
Clock* SetClock(Clock* clock);

// Local date and time by the current clock.
QDateTime Now();
QDate Today();
