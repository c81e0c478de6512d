#pragma once

#include <QString>

class TIBDatabase;
class TIBTransaction;

// A savepoint in an active transaction (of its default database), so that a
// step that fails undoes exactly its own work in a transaction that someone
// else started and will end. Release keeps the work; leaving the scope
// without Release rolls back to the savepoint when the transaction is still
// active (errors of that undo are dropped: the original failure is the one
// that counts).
class Savepoint {
public:
    Savepoint(TIBTransaction& transaction, const QString& name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void Release();
    void Rollback();

    // Runs a statement without parameters in the transaction, on `database`
    // or else on the transaction's default database.
    static void Execute(TIBTransaction& transaction, const QString& sql, TIBDatabase* database = nullptr);

private:
    TIBTransaction& m_transaction;
    QString m_name;
    bool m_open = false;
};
