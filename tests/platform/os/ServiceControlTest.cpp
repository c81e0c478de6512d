/*
 * Tests SystemdServiceControl against a shell script written into a temporary directory. For
 * "show" the script prints a given text and exits with a given code, and it appends each call's
 * arguments as one line of calls.txt. The first test maps each ActiveState to a service state. It
 * also checks that a not-found unit, a failing show or a program path that does not exist gives no
 * status, and that a name with blanks and a semicolon never reaches the program. The second test
 * checks that Start asks first and issues "start" only for a stopped unit.
 */
#include "ServiceControl.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A stand-in for systemctl: answers "show" with the given text and exit code
// and records every call's arguments in calls.txt.
class FakeSystemctl {
public:
    // showOutput is pasted between single quotes in the script, so it must hold no single quote of
    // its own.
    FakeSystemctl(const QByteArray& showOutput, int showExit = 0)
    {
        QFile script(program());
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "echo \"$*\" >> '" + QFile::encodeName(dir.filePath("calls.txt")) + "'\n"
                     "if [ \"$1\" = show ]; then printf '%s' '" + showOutput + "'; exit " +
                     QByteArray::number(showExit) + "; fi\n"
                     "exit 0\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    QString program() const { return dir.filePath(QStringLiteral("systemctl")); }
    QStringList calls() const
    {
        QFile f(dir.filePath(QStringLiteral("calls.txt")));
        // With no call made, calls.txt does not exist and this answers an empty list, which the
        // empty-name check relies on.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
    }

private:
    // The directory, the script and its log go away when the object is destroyed, so it must
    // outlive every use of program().
    QTemporaryDir dir;
};

TEST(SystemdServiceControl, MapsUnitStatesAndMissingUnits)
{
    // A state of nullopt means QueryStatus is expected to return no value at all.
    struct Case { QByteArray output; int exit; std::optional<quint32> state; };
    const Case cases[] = {
        {"LoadState=loaded\nActiveState=active\n", 0, os::ServiceRunning},
        {"LoadState=loaded\nActiveState=activating\n", 0, os::ServiceStartPending},
        {"LoadState=loaded\nActiveState=deactivating\n", 0, os::ServiceStopPending},
        {"LoadState=loaded\nActiveState=inactive\n", 0, os::ServiceStopped},
        {"LoadState=loaded\nActiveState=failed\n", 0, os::ServiceStopped},
        {"LoadState=not-found\nActiveState=inactive\n", 0, std::nullopt},   // no such unit
        {"System has not been booted with systemd\n", 1, std::nullopt},     // no service manager
    };
    for (const Case& c : cases) {
        FakeSystemctl fake(c.output, c.exit);
        os::SystemdServiceControl control(fake.program());
        const auto status = control.QueryStatus(QStringLiteral("firebird3.0"));
        // Folding the status into an optional of currentState checks presence and state in one
        // comparison.
        EXPECT_EQ(status ? std::optional<quint32>(status->currentState) : std::nullopt, c.state) << c.output.constData();
        // value(0) gives an empty string when nothing was recorded, so a missing call fails the
        // comparison instead of indexing out of range.
        EXPECT_EQ(fake.calls().value(0), QStringLiteral("show --property=LoadState --property=ActiveState -- firebird3.0"));
    }

    os::SystemdServiceControl absent(QStringLiteral("/nonexistent/systemctl"));
    EXPECT_FALSE(absent.QueryStatus(QStringLiteral("firebird3.0")).has_value());
    EXPECT_FALSE(absent.Start(QStringLiteral("firebird3.0")));

    FakeSystemctl fake("LoadState=loaded\nActiveState=active\n");
    os::SystemdServiceControl control(fake.program());
    // The name is rejected before any process runs, so the log stays empty.
    EXPECT_FALSE(control.QueryStatus(QStringLiteral("fire bird; rm -rf x")).has_value()); // not a unit name
    EXPECT_TRUE(fake.calls().isEmpty());
}

TEST(SystemdServiceControl, StartsOnlyAStoppedUnit)
{
    FakeSystemctl stopped("LoadState=loaded\nActiveState=inactive\n");
    EXPECT_TRUE(os::SystemdServiceControl(stopped.program()).Start(QStringLiteral("firebird3.0")));
    // Entry 0 is the show query and entry 1 is the start, so the state is read before starting.
    EXPECT_EQ(stopped.calls().value(1), QStringLiteral("start --no-ask-password -- firebird3.0"));

    FakeSystemctl running("LoadState=loaded\nActiveState=active\n");
    EXPECT_FALSE(os::SystemdServiceControl(running.program()).Start(QStringLiteral("firebird3.0")));
    // Only the show query is logged, so a running unit is never started again.
    EXPECT_EQ(running.calls().size(), 1); // asked, never started

    FakeSystemctl missing("LoadState=not-found\nActiveState=inactive\n");
    EXPECT_FALSE(os::SystemdServiceControl(missing.program()).Start(QStringLiteral("firebird3.0")));
    EXPECT_EQ(missing.calls().size(), 1);
}

} // namespace
