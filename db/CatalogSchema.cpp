/*
 * Reads the catalog's SQL scripts from the program's resources under ":/db" and runs them against
 * a database. CatalogScripts loads every "*.sql" there in file-name order. CreateCatalogSchema
 * runs each script with its own runner on one shared transaction and commits after each script.
 * CreateCatalogDatabase creates the file and then calls CreateCatalogSchema. UpdateIndexStatistics
 * stands apart: it lists the user indexes, then recomputes each one's statistics inside one
 * transaction.
 */
#include "CatalogSchema.h"

#include "IBDatabase.h"
#include "IBError.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"

#include <QDir>
#include <QFile>

QList<CatalogScript> CatalogScripts() {
    QList<CatalogScript> scripts;
    const QDir dir(QStringLiteral(":/db"));
    // QDir::Name sorts by file name, so "01_..." comes before "02_...", and this order is the
    // order the scripts run in.
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("Cannot read the catalog script %1").arg(name));
        scripts.append({name, f.readAll()});
    }
    // No script at all means none was built into the program; going on would build an empty
    // database without any error.
    if (scripts.isEmpty())
        throw EDatabaseError(QStringLiteral("The catalog scripts are missing from the program"));
    return scripts;
}

void CreateCatalogSchema(TIBDatabase& database) {
    TIBTransaction transaction(&database);
    // With "nowait", a lock conflict fails at once instead of waiting for the other transaction.
    transaction.Params() << QStringLiteral("concurrency") << QStringLiteral("nowait");
    for (const CatalogScript& script : CatalogScripts()) {
        TIBScript runner;
        runner.SetDatabase(&database);
        runner.SetTransaction(&transaction);
        runner.SetScript(script.text);
        try {
            runner.ExecuteScript();
        } catch (const EIBScriptError& e) {
            // Rethrows with the script name and line in front of the engine's message, and keeps
            // the SQL and engine codes so callers can still tell one error from another.
            throw EIBScriptError(EIBInterBaseError(QStringLiteral("%1, line %2: %3")
                                                       .arg(script.name).arg(e.Line()).arg(e.Message()),
                                                   e.SQLCode(), e.IBErrorCode(), e.StatusStrings(),
                                                   e.ErrorCodes()),
                                 e.Statement(), e.Line());
        }
        // Committing after each script means a failure in a later script leaves the earlier
        // scripts' work in place.
        if (transaction.InTransaction())
            transaction.Commit();
    }
}

void CreateCatalogDatabase(TIBDatabase& database, const QString& path) {
    database.SetDatabaseName(path);
    // ISO8859_1 is the character set the scripts' bytes are written in.
    database.CreateDatabase(8192, QStringLiteral("ISO8859_1"));
    CreateCatalogSchema(database);
}

void UpdateIndexStatistics(TIBDatabase& database) {
    TIBTransaction transaction(&database);
    transaction.StartTransaction();
    QStringList indexes;
    TIBQuery q;
    q.SetTransaction(&transaction);
    q.SetSQL(QStringLiteral("select trim(rdb$index_name) from rdb$indices"
                            " where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$index_inactive, 0) = 0"));
    // The names are collected and the query closed before any statistics statement reuses the same
    // query object.
    for (q.Open(); !q.Eof(); q.Next())
        indexes << q.Fields(0).AsString();
    q.Close();
    for (const QString& index : indexes) {
        // Embedded double quotes are doubled so the name stays a valid quoted identifier: ab"c
        // becomes "ab""c".
        const QString quoted = QString(index).replace(QLatin1Char('"'), QStringLiteral("\"\""));
        q.SetSQL(QStringLiteral("set statistics index \"%1\"").arg(quoted));
        q.ExecSQL();
    }
    transaction.Commit();
}
