#pragma once

#include "IBDatabase.h"
#include "IBTransaction.h"
#include "TempDir.h"

#include <QByteArray>
#include <QString>

// A fresh, empty embedded Firebird database (ISO8859_1, dialect 3) in a
// temporary folder, connected with lc_ctype ISO8859_1 as the programs do.
// Everything is removed when the fixture goes away.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    TIBDatabase& db() { return m_db; }
    const QString& path() const { return m_path; }
    const TempDir& dir() const { return m_dir; }
    // The connection parameters used ("lc_ctype=ISO8859_1", user, password).
    static QStringList params();

    // Runs statements (separated by ';', each committed; no SET TERM) on a
    // transaction of its own. For fixtures only.
    void exec(const QString& sqlStatements);
    // Runs a script through the script runner and commits it.
    void runScript(const QByteArray& script);

private:
    TempDir m_dir;
    QString m_path;
    TIBDatabase m_db;
};
