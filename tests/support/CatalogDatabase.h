#pragma once

#include "IBDatabase.h"
#include "IBTransaction.h"
#include "TempDir.h"

#include <QString>
#include <QVariant>

// A fresh catalog database (every table, procedure and base row of db/) in
// a temporary folder, connected with the program's parameters. The schema is
// built once into a template file in the temporary folder, shared by the
// test processes and named after the scripts' contents; each fixture copies
// it, so a test starts from the empty catalog in milliseconds.
class CatalogDatabase {
public:
    CatalogDatabase();
    ~CatalogDatabase();
    CatalogDatabase(const CatalogDatabase&) = delete;
    CatalogDatabase& operator=(const CatalogDatabase&) = delete;

    TIBDatabase& db() { return m_db; }
    const QString& path() const { return m_path; }
    const TempDir& dir() const { return m_dir; }

    // Connects again by another name of the same file (its address on a
    // server, FirebirdTestServer::Address), with the same parameters.
    void ConnectAs(const QString& name);

    // Runs a script (';' terminator, SET TERM allowed) through the script
    // runner and commits it. For loading fixture rows.
    void exec(const QByteArray& script);
    // The first column of the first row of a query run in a transaction of
    // its own (invalid QVariant for NULL or no row).
    QVariant value(const QString& sql);

private:
    TempDir m_dir;
    QString m_path;
    TIBDatabase m_db;
};
