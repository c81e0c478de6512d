/*
 * Finds the program's folder, from ARVENDIA_PROGRAM_DIR when it is set or else from the
 * executable's location, always with a trailing '/', and the program's own file in that folder.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace os {

namespace {

QString executablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Before a QCoreApplication exists, the executable is read from Linux's /proc/self/exe link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString ProgramFolder()
{
    const QString overridden = qEnvironmentVariable("ARVENDIA_PROGRAM_DIR");
    if (!overridden.isEmpty())
        return withSlash(QDir(overridden).absolutePath());
    return withSlash(QFileInfo(executablePath()).absolutePath());
}

QString ProgramFile()
{
    return ProgramFolder() + QFileInfo(executablePath()).fileName();
}

} // namespace os
