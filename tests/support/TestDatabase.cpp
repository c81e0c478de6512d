/*
 * Creates a Firebird database file inside a TempDir and executes SQL statement lists and scripts
 * against it. On destruction it closes the database and deletes the file.
 */
#include "TestDatabase.h"

#include "IBQuery.h"
#include "IBScript.h"

#include <QFile>

// m_dir is declared before m_path, so the folder exists when its file path is built.
TestDatabase::TestDatabase() : m_path(m_dir.file(QStringLiteral("test.fdb"))) {
    m_db.SetDatabaseName(m_path);
    m_db.Params() = params();
    m_db.CreateDatabase(8192, QStringLiteral("ISO8859_1"));
}

TestDatabase::~TestDatabase() {
    // A failing Close must not escape the destructor; the file is removed either way.
    try {
        m_db.Close();
    } catch (...) {
    }
    QFile::remove(m_path);
}

QStringList TestDatabase::params() {
    return {QStringLiteral("lc_ctype=ISO8859_1"), QStringLiteral("user_name=sysdba"),
            QStringLiteral("password=masterkey")};
}

void TestDatabase::exec(const QString& sqlStatements) {
    TIBTransaction tr(&m_db);
    for (const QString& raw : sqlStatements.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString sql = raw.trimmed();
        if (sql.isEmpty()) continue;
        // Each piece runs and commits on its own, so a later failure leaves earlier statements
        // committed.
        tr.StartTransaction();
        TIBQuery q;
        q.SetTransaction(&tr);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.ExecSQL();
        tr.Commit();
    }
}

void TestDatabase::runScript(const QByteArray& script) {
    TIBTransaction tr(&m_db);
    TIBScript s;
    s.SetDatabase(&m_db);
    s.SetTransaction(&tr);
    s.SetScript(script);
    s.ExecuteScript();
    if (tr.InTransaction()) tr.Commit();
}
