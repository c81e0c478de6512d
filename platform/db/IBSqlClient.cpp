/*
 * Keeps track of which connection and transaction a statement component uses. The effective
 * database is the explicit one, or else the transaction's default. reRegister keeps the component
 * registered with that effective connection and drops the prepared statement when it changes. The
 * destroy handlers forget a connection or transaction that goes away.
 */
#include "IBSqlClient.h"

#include "IBError.h"

IBSqlClient::~IBSqlClient() {
    if (m_clientOf) m_clientOf->RemoveClient(this);
    if (m_transaction) m_transaction->RemoveClient(this);
}

TIBDatabase* IBSqlClient::Database() const {
    if (m_database) return m_database;
    return m_transaction ? m_transaction->DefaultDatabase() : nullptr;
}

void IBSqlClient::reRegister() {
    TIBDatabase* db = Database();
    // If a change leaves the effective database the same (for example, two transactions with the
    // same default database), the prepared statement is kept.
    if (db == m_clientOf) return;
    UnPrepare();
    if (m_clientOf) m_clientOf->RemoveClient(this);
    m_clientOf = db;
    if (db) db->AddClient(this);
}

void IBSqlClient::SetDatabase(TIBDatabase* db) {
    if (db == m_database) return;
    ConnectionChanging();
    m_database = db;
    reRegister();
}

void IBSqlClient::SetTransaction(TIBTransaction* tra) {
    if (tra == m_transaction) return;
    // Runs while the old transaction is still attached, so a closing query can use it.
    ConnectionChanging();
    if (m_transaction) m_transaction->RemoveClient(this);
    m_transaction = tra;
    if (m_transaction) m_transaction->AddClient(this);
    // Without a database of its own the component runs on the transaction's.
    reRegister();
}

TIBDatabase& IBSqlClient::CheckDatabase() const {
    TIBDatabase* db = Database();
    if (!db) throw EDatabaseError(QStringLiteral("Database not assigned"));
    if (!db->Connected()) throw EDatabaseError(QStringLiteral("Database not connected"));
    return *db;
}

TIBTransaction& IBSqlClient::CheckTransaction() const {
    if (!m_transaction) throw EDatabaseError(QStringLiteral("Transaction not assigned"));
    if (!m_transaction->InTransaction()) throw EDatabaseError(QStringLiteral("Transaction is not active"));
    return *m_transaction;
}

void IBSqlClient::DatabaseDestroyed() {
    DatabaseClosing();
    // Clears m_database only when the destroyed connection was the explicit one; a defaulted
    // database was never stored there.
    if (m_database == m_clientOf) m_database = nullptr;
    m_clientOf = nullptr;
}

void IBSqlClient::TransactionDestroyed() {
    TransactionEnding();
    m_transaction = nullptr;
}
