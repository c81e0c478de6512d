/*
 * Gives each test its own copy of the catalog database. templateFile builds the schema once per
 * process into the system temporary folder, under a name made from the user id and a hash of the
 * catalog scripts, and reuses that file if it already exists. The constructor copies the template
 * into the fixture's own folder and opens it. exec and value each run in a transaction of their
 * own on that connection, and ConnectAs reopens the same file under another name.
 */
#include "CatalogDatabase.h"

#include "CatalogSchema.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>
#include <stdexcept>

namespace {

// The empty catalog, built once and shared by every test process of this
// user: named after the scripts' contents, so a changed script makes a new
// one, and written under a temporary name then renamed, so processes that
// race never see half a file.
QString templateFile() {
    // The lambda runs once per process as a function-local static; if it throws, the static stays
    // uninitialized and the next call tries again.
    static const QString file = [] {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // Both the name and the text feed the hash, so renaming a script changes the template's
        // name just as editing it does.
        for (const CatalogScript& script : CatalogScripts()) {
            hash.addData(script.name.toUtf8());
            hash.addData(script.text);
        }
        // Only the first 16 hex digits (64 bits) of the SHA-1 go into the name; the user id keeps
        // different users of one temporary folder apart.
        const QString name = QDir::tempPath() + QStringLiteral("/arvendia-catalog-%1-%2.fdb")
                                                   .arg(::getuid())
                                                   .arg(QString::fromLatin1(hash.result().toHex().left(16)));
        // An existing file is taken as finished, since it only appears through the rename below.
        if (QFileInfo::exists(name))
            return name;
        // The build happens in a folder of its own, which QTemporaryDir removes when the lambda
        // returns; after a successful rename the file has already left it.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/arvcatalog-XXXXXX"));
        if (!dir.isValid())
            throw std::runtime_error("cannot create the catalog template folder");
        const QString built = dir.filePath(QStringLiteral("catalogo.fdb"));
        {
            TIBDatabase db;
            db.Params() = TestDatabase::params();
            CreateCatalogDatabase(db, built);
            // The connection is closed before the rename, so the file is moved with nothing
            // attached to it.
            db.Close();
        }
        // rename() replaces atomically; another process may have won the race.
        if (std::rename(QFile::encodeName(built).constData(), QFile::encodeName(name).constData()) != 0
            && !QFileInfo::exists(name))
            throw std::runtime_error("cannot store the catalog template");
        return name;
    }();
    return file;
}

}  // namespace

// m_path is built from m_dir in the initializer list, which relies on m_dir being declared before
// m_path.
CatalogDatabase::CatalogDatabase() : m_path(m_dir.file(QStringLiteral("catalogo.fdb"))) {
    // QFile::copy does not overwrite, so this would fail if catalogo.fdb already existed in the
    // fresh folder.
    if (!QFile::copy(templateFile(), m_path))
        throw std::runtime_error("cannot copy the catalog template");
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    m_db.SetDatabaseName(m_path);
    m_db.Params() = TestDatabase::params();
    m_db.Open();
}

// Close may throw, and nothing may escape a destructor, so any exception is swallowed.
CatalogDatabase::~CatalogDatabase() {
    try {
        m_db.Close();
    } catch (...) {
    }
}

// No new copy is made: the same file is reopened under another name, keeping the parameters set in
// the constructor.
void CatalogDatabase::ConnectAs(const QString& name) {
    m_db.Close();
    m_db.SetDatabaseName(name);
    m_db.Open();
}

void CatalogDatabase::exec(const QByteArray& script) {
    TIBTransaction tr(&m_db);
    TIBScript runner;
    runner.SetDatabase(&m_db);
    runner.SetTransaction(&tr);
    runner.SetScript(script);
    runner.ExecuteScript();
    // A commit happens only when a transaction is still open after the script, which may have
    // ended its own.
    if (tr.InTransaction())
        tr.Commit();
}

QVariant CatalogDatabase::value(const QString& sql) {
    TIBTransaction tr(&m_db);
    tr.StartTransaction();
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(sql);
    q.Open();
    const QVariant v = q.IsEmpty() ? QVariant() : q.Fields(0).Value();
    q.Close();
    // The query only reads, so the transaction is rolled back rather than committed.
    tr.Rollback();
    return v;
}
