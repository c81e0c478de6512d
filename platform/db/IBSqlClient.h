#pragma once

#include "IBDatabase.h"
#include "IBTransaction.h"

// What a component that runs statements needs of its connection and its
// transaction (the queries and the stored procedures share it): which ones it
// uses, the bookkeeping that tells it when either closes or goes away, and
// the checks before a statement runs.
//
// The database defaults to the transaction's default database. Changing
// either runs ConnectionChanging first; moving to another connection drops
// the prepared statement (UnPrepare). A connection that closes calls
// DatabaseClosing; a transaction that ends calls TransactionEnding; one that
// is destroyed is forgotten after TransactionEnding, and so is a destroyed
// connection after DatabaseClosing.
class IBSqlClient : protected IBDatabaseClient, protected IBTransactionClient {
public:
    IBSqlClient(const IBSqlClient&) = delete;
    IBSqlClient& operator=(const IBSqlClient&) = delete;

    TIBDatabase* Database() const;
    void SetDatabase(TIBDatabase* db);
    TIBTransaction* Transaction() const { return m_transaction; }
    void SetTransaction(TIBTransaction* tra);

    // Frees the prepared statement (and whatever is open on it).
    virtual void UnPrepare() = 0;

protected:
    IBSqlClient() = default;
    ~IBSqlClient();

    // Runs before the database or the transaction changes (a query closes).
    virtual void ConnectionChanging() {}

    // The connection and transaction to run on; throw EDatabaseError when
    // missing, not connected or not active.
    TIBDatabase& CheckDatabase() const;
    TIBTransaction& CheckTransaction() const;

    void DatabaseDestroyed() override;
    void TransactionDestroyed() override;

private:
    void reRegister();

    TIBDatabase* m_database = nullptr;
    TIBDatabase* m_clientOf = nullptr;  // the connection this component is registered with
    TIBTransaction* m_transaction = nullptr;
};
