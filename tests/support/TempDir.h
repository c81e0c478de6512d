#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    const QString& path() const { return m_path; }
    // path() + "/" + name
    QString file(const QString& name) const;
    // Writes bytes to a file in the folder and answers its full path.
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};
