#include "Shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace os {

namespace {

Shell* g_installed = nullptr;

QUrl toUrl(const QString& target)
{
    // A scheme of two letters or more marks a URL; anything else is a path.
    const QUrl url(target, QUrl::StrictMode);
    if (!target.startsWith(QLatin1Char('/')) && url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(target);
}

} // namespace

bool DesktopShell::OpenDocument(const QString& target, const OpenFailed& failed)
{
    if (target.isEmpty())
        return false;
    const QUrl url = toUrl(target);
    // QDesktopServices hands the document to xdg-open and forgets it, so a
    // desktop without a program for it said so only on the error output.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(url);
    auto* launcher = new QProcess;
    launcher->setProgram(xdgOpen);
    launcher->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    launcher->setStandardInputFile(QProcess::nullDevice());
    launcher->setStandardOutputFile(QProcess::nullDevice());
    // Without a desktop session xdg-open may wait for the viewer it started:
    // it is left to end when it will, and its process object with it.
    QObject::connect(launcher, &QProcess::finished, launcher,
                     [launcher, failed](int exitCode, QProcess::ExitStatus status) {
                         launcher->deleteLater();
                         if (status == QProcess::NormalExit && exitCode == 0)
                             return;
                         const QString reason = QString::fromLocal8Bit(launcher->readAllStandardError().left(2000)).trimmed();
                         if (failed)
                             failed(reason);
                     });
    launcher->start();
    if (!launcher->waitForStarted(5000)) {
        delete launcher;
        return false;
    }
    return true;
}

bool DesktopShell::StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

RecordingShell::RecordingShell() : m_previous(SetShell(this)) {}

RecordingShell::~RecordingShell()
{
    SetShell(m_previous);
}

bool RecordingShell::OpenDocument(const QString& target, const OpenFailed& failed)
{
    requests.push_back({target, {}, {}, false, failed});
    return answer;
}

bool RecordingShell::StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    requests.push_back({program, arguments, workingFolder, true, {}});
    return answer;
}

Shell& CurrentShell()
{
    static DesktopShell desktop;
    return g_installed ? *g_installed : desktop;
}

Shell* SetShell(Shell* shell)
{
    Shell* previous = g_installed;
    g_installed = shell;
    return previous;
}

} // namespace os
