#include "Shell.h"

#include <QDesktopServices>
#include <QProcess>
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

bool DesktopShell::OpenDocument(const QString& target)
{
    if (target.isEmpty())
        return false;
    return QDesktopServices::openUrl(toUrl(target));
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

bool RecordingShell::OpenDocument(const QString& target)
{
    requests.push_back({target, {}, {}, false});
    return answer;
}

bool RecordingShell::StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    requests.push_back({program, arguments, workingFolder, true});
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
