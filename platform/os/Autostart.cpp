/*
 * Writes, checks and removes XDG autostart entries. Every function turns a name into a path under
 * AutostartFolder through entryPath, after validName rejects names that could leave that folder.
 * CreateAutostartEntry builds the file text from oneLine and DesktopExecValue and writes it
 * through QSaveFile, so a failed write leaves any earlier entry in place.
 */
#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace os {

namespace {

bool validName(const QString& name)
{
    // A slash would reach another folder; "." and ".." are refused as well.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

QString entryPath(const QString& name)
{
    return AutostartFolder() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

// Values of desktop entry files cannot hold line breaks; a name shown in menus
// loses them rather than breaking the file.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

QString AutostartFolder()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is ignored and the home default used.
    if (!config.isEmpty() && QDir::isAbsolutePath(config))
        return QDir::cleanPath(config) + QStringLiteral("/autostart");
    return QDir::homePath() + QStringLiteral("/.config/autostart");
}

bool AutostartEntryExists(const QString& name)
{
    if (!validName(name))
        return false;
    const QFileInfo info(entryPath(name));
    // A folder with the entry's name does not count.
    return info.exists() && info.isFile();
}

QString DesktopExecValue(const QString& program)
{
    // Inside the quotes '"', '`', '$' and '\' take a backslash; then the value
    // as a whole escapes every backslash once more, and '%' is doubled.
    QString quoted;
    // For /x/a$b the loop gives "/x/a\$b" and the doubling below gives "/x/a\\$b".
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

bool CreateAutostartEntry(const QString& name, const QString& program)
{
    // Line breaks in the program are refused rather than replaced, since the Exec line cannot hold
    // them and a changed path would start another program.
    if (!validName(name) || program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r')))
        return false;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(AutostartFolder()))
        return false;
    QSaveFile file(entryPath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(oneLine(name), DesktopExecValue(program));
    file.write(text.toUtf8());
    // commit() replaces the file only when every write succeeded; otherwise it returns false and
    // the old entry stays.
    return file.commit();
}

bool RemoveAutostartEntry(const QString& name)
{
    if (!validName(name))
        return false;
    QFile file(entryPath(name));
    // A missing entry counts as removed.
    return !file.exists() || file.remove();
}

} // namespace os
