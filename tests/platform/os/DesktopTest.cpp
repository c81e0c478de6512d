/*
 * Tests desktop integration helpers: the program folder and file, which follow the running
 * executable unless an environment variable names another folder; the autostart entry written
 * under XDG_CONFIG_HOME; escaping a program path for a desktop Exec line; and DesktopShell opening
 * documents through xdg-open. EnvGuard records each environment variable a test changes and puts
 * it back when the test ends, so no test leaks settings into the next. The shell test places its
 * own xdg-open script first on PATH and pumps a Qt event loop until the outcome shows.
 */
#include "Autostart.h"
#include "ProgramFolder.h"
#include "Shell.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Captures at construction whether the variable was set and its value, and restores exactly that
// state on destruction, unsetting the variable if it was absent before.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(ProgramFolder, ExecutableFolderUnlessTheEnvironmentNamesOne)
{
    EnvGuard guard("ARVENDIA_PROGRAM_DIR");
    // Unset so the first checks see the default: the folder of the running executable.
    qunsetenv("ARVENDIA_PROGRAM_DIR");
    // /proc/self/exe links to the running binary; ProgramFolder is expected to end with a slash.
    const QString own = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    EXPECT_EQ(os::ProgramFolder(), QFileInfo(own).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(os::ProgramFile(), own);

    QTemporaryDir demo;
    qputenv("ARVENDIA_PROGRAM_DIR", QFile::encodeName(demo.path()));
    EXPECT_EQ(os::ProgramFolder(), demo.path() + QLatin1Char('/'));
    // With the variable set, ProgramFile keeps the executable's own name but places it in the
    // named folder.
    EXPECT_EQ(os::ProgramFile(), demo.path() + QLatin1Char('/') + QFileInfo(own).fileName());
}

TEST(Autostart, EntryIsCreatedFoundAndRemoved)
{
    EnvGuard guard("XDG_CONFIG_HOME");
    QTemporaryDir config;
    // Pointing XDG_CONFIG_HOME at a temporary folder leaves the user's real autostart folder
    // untouched; the entry is expected in its autostart subfolder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString file = config.path() + QStringLiteral("/autostart/Arvendia.desktop");

    EXPECT_FALSE(os::AutostartEntryExists(QStringLiteral("Arvendia")));
    EXPECT_TRUE(os::RemoveAutostartEntry(QStringLiteral("Arvendia"))); // nothing to remove is fine

    // The path holds a space, which the Exec line must keep inside quotes.
    ASSERT_TRUE(os::CreateAutostartEntry(QStringLiteral("Arvendia"), QStringLiteral("/opt/Mis Programas/Arvendia")));
    EXPECT_TRUE(os::AutostartEntryExists(QStringLiteral("Arvendia")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/Mis Programas/Arvendia\"\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));

    EXPECT_TRUE(os::RemoveAutostartEntry(QStringLiteral("Arvendia")));
    EXPECT_FALSE(QFile::exists(file));
    // A name that climbs out of the autostart folder is refused.
    EXPECT_FALSE(os::CreateAutostartEntry(QStringLiteral("../x"), QStringLiteral("/bin/true")));
}

TEST(Autostart, ExecValueEscapesWhatTheDesktopWouldExpand)
{
    struct Case { const char* program; const char* exec; };
    // Each path is wrapped in double quotes. Inside, $, a double quote and a backslash each get a
    // backslash before them, and then every backslash is doubled; % is doubled. So a"b\c becomes
    // a\\"b\\\\c, and $HOME becomes \\$HOME.
    const Case cases[] = {
        {"/usr/bin/arvendia", R"("/usr/bin/arvendia")"},
        {"/opt/a b/x", R"("/opt/a b/x")"},
        {"/opt/$HOME/x", R"("/opt/\\$HOME/x")"},
        {"/opt/100%/x", R"("/opt/100%%/x")"},
        {R"(/opt/a"b\c)", R"("/opt/a\\"b\\\\c")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::DesktopExecValue(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec)) << c.program;
}

// The desktop's answer comes from xdg-open's exit status: a document no
// program takes is reported to the caller (with xdg-open's reason), one that
// opens is not, and a viewer that stays open keeps nobody waiting.
TEST(DesktopShell, TellsWhenTheDesktopHasNoProgramForADocument)
{
    // The test pumps the event loop below, which needs a QCoreApplication for this test alone.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EnvGuard guard("PATH");
    QTemporaryDir bin;
    // The succeeding script appends the document path it was given to this file, so the test can
    // see that the document was opened.
    const QString registro = bin.filePath(QStringLiteral("abiertos"));
    struct Case {
        const char* name;
        QByteArray script;  // the stand-in xdg-open
        bool fails;
    };
    const Case cases[] = {
        {"opened", "#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(registro) + "'\nexit 0\n", false},
        {"no program", "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", true},
    };
    // The temporary folder comes first on PATH, so its xdg-open is found before any installed one;
    // /usr/bin and /bin stay so /bin/sh and other tools still resolve.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed each round so the wait below cannot end on a file left by the previous case.
        QFile::remove(registro);
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(c.script);
        script.close();
        // The script must be executable for the shell to launch it.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // Shared with the call, which may come after this round.
        auto reason = std::make_shared<std::optional<QString>>();
        os::DesktopShell shell;
        // OpenDocument is expected to return true once the launch starts; a failure arrives later,
        // only through the callback. The path's space and non-ASCII letter must reach the script
        // intact.
        ASSERT_TRUE(shell.OpenDocument(QStringLiteral("/tmp/catálogo 1.pdf"),
                                       [reason](const QString& r) { *reason = r; }));
        QElapsedTimer clock;
        clock.start();
        // Waits up to 20 seconds for either outcome: a reason from the callback or the file the
        // script writes.
        while (!*reason && !QFile::exists(registro) && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Time for the stand-in's end to be seen.
        clock.restart();
        while (clock.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // A reason must appear for the failing script only.
        EXPECT_EQ(reason->has_value(), c.fails);
        if (c.fails) {
            EXPECT_TRUE(reason->value_or(QString()).contains(QStringLiteral("no method available")))
                << reason->value_or(QString()).toStdString();
        } else {
            QFile abiertos(registro);
            ASSERT_TRUE(abiertos.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(abiertos.readAll()).trimmed(), QStringLiteral("/tmp/catálogo 1.pdf"));
        }
    }
}

} // namespace
