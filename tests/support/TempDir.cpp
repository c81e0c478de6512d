/*
 * Creates a uniquely named folder under the system temporary path, which QTemporaryDir removes
 * with its contents on destruction. It also builds paths and writes files inside that folder.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/arvtest-XXXXXX")) {
    if (!m_dir.isValid()) throw std::runtime_error("cannot create a temporary folder");
    m_path = m_dir.path();
}

QString TempDir::file(const QString& name) const { return m_path + QLatin1Char('/') + name; }

QString TempDir::write(const QString& name, const QByteArray& bytes) const {
    const QString p = file(name);
    // Subfolders named in name, as in a/b.txt, are created first; a failed open or a short write
    // throws.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
    return p;
}
