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
    // The connection was lost: the transaction's engine context has gone
    // (see TIBTransaction). Datasets close as on an end.
    virtual void TransactionLost() { TransactionEnding(); }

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
//
// When its connection is lost while it is active, the transaction stays
// active for its owner but its engine context has gone. One that had only
// read and is read committed starts again by itself on its next use (a
// reader cannot tell). One that had written (any statement but a select) is
// never replayed: using it or committing it throws EIBConnectionLost until
// its Rollback ends it. A commit whose connection breaks on the way leaves it
// so too; a Rollback whose connection breaks has ended it all the same.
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

    bool InTransaction() const { return m_handle != nullptr || m_lost; }
    // Active for its owner while its connection was lost with its engine
    // context (see above): it has nothing left to keep, and a Rollback
    // ends it without the server.
    bool Lost() const { return m_lost; }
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
    // After a loss: started again, or EIBConnectionLost (see above).
    Firebird::ITransaction* Handle() const;
    // A statement other than a select ran in it.
    void NoteWrite() { m_written = true; }

    void AddClient(IBTransactionClient* c);
    void RemoveClient(IBTransactionClient* c);

    // Called by the connection.
    void DatabaseClosing(TIBDatabase* db);
    void DatabaseDestroyed(TIBDatabase* db);
    void ConnectionLost(TIBDatabase* db) noexcept;

private:
    QByteArray buildTpb() const;
    void notifyEnding();
    void endTransaction(bool commit);
    void start();
    // Lets go of the engine's transaction without ending it.
    void releaseHandle();
    // Rolls the engine's transaction back, or at least lets go of it.
    void dropHandle() noexcept;
    void forgetLoss();

    TIBDatabase* m_database = nullptr;
    QStringList m_params;
    TTransactionAction m_defaultAction = TTransactionAction::TARollback;
    Firebird::ITransaction* m_handle = nullptr;
    // Active for its owner, its engine context lost with the connection.
    bool m_lost = false;
    bool m_written = false;
    std::vector<IBTransactionClient*> m_clients;
};
