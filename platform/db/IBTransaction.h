#pragma once

#include <QStringList>

#include <vector>

namespace Firebird { class ITransaction; }
class TIBDatabase;

// A component that works inside a transaction and must be told before it ends
// (open datasets close, as the components always did on a hard commit).
class IBTransactionClient {
public:
    virtual void TransactionEnding() = 0;
    virtual void TransactionDestroyed() = 0;

protected:
    ~IBTransactionClient() = default;
};

// What happens to an active transaction when its connection closes.
enum class TTransactionAction { TARollback, TACommit };

// A transaction on one connection. It never starts by itself: a statement run
// while it is idle fails with "Transaction is not active". Params are lines
// such as "read_committed", "rec_version", "nowait", "concurrency", "wait",
// "read", "write", "consistency", "no_rec_version", "lock_timeout=N".
// Several transactions may live on one connection.
class TIBTransaction {
public:
    explicit TIBTransaction(TIBDatabase* defaultDatabase = nullptr);
    // Rolls back when still active; the engine's handle is let go of even
    // when the rollback fails.
    ~TIBTransaction();
    TIBTransaction(const TIBTransaction&) = delete;
    TIBTransaction& operator=(const TIBTransaction&) = delete;

    TIBDatabase* DefaultDatabase() const { return m_database; }
    void SetDefaultDatabase(TIBDatabase* db);
    QStringList& Params() { return m_params; }
    const QStringList& Params() const { return m_params; }
    TTransactionAction DefaultAction() const { return m_defaultAction; }
    void SetDefaultAction(TTransactionAction a) { m_defaultAction = a; }

    bool InTransaction() const { return m_handle != nullptr; }
    // Throws EDatabaseError when already active or the database is closed.
    void StartTransaction();
    // Commit and Rollback close every dataset open in this transaction first;
    // both throw EDatabaseError when the transaction is not active.
    void Commit();
    void Rollback();
    // Keep the transaction context (and open cursors) alive.
    void CommitRetaining();
    void RollbackRetaining();

    // The engine's transaction; throws "Transaction is not active" when idle.
    Firebird::ITransaction* Handle() const;

    void AddClient(IBTransactionClient* c);
    void RemoveClient(IBTransactionClient* c);

    // Called by the connection.
    void DatabaseClosing(TIBDatabase* db);
    void DatabaseDestroyed(TIBDatabase* db);

private:
    QByteArray buildTpb() const;
    void notifyEnding();
    void endTransaction(bool commit);
    // Lets go of the engine's transaction without ending it.
    void releaseHandle();

    TIBDatabase* m_database = nullptr;
    QStringList m_params;
    TTransactionAction m_defaultAction = TTransactionAction::TARollback;
    Firebird::ITransaction* m_handle = nullptr;
    std::vector<IBTransactionClient*> m_clients;
};
