#pragma once

class TIBTransaction;

// The transaction rule in one object: start the transaction only when it is
// idle, commit or roll back only what this guard started, and roll back in
// the destructor what it started and did not end. A transaction found active
// belongs to whoever started it: Commit and Rollback leave it alone.
class TransactionGuard {
public:
    explicit TransactionGuard(TIBTransaction& transaction);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // True when this guard started the transaction.
    bool Started() const { return m_started; }
    // Commits when this guard started the transaction and it is still active.
    void Commit();
    // Rolls back when this guard started the transaction and it is still active.
    void Rollback();

private:
    TIBTransaction& m_transaction;
    bool m_started = false;
};
