#pragma once

#include "IBTransaction.h"

// The transaction rule in one object: start the transaction only when it is
// idle, commit or roll back only what this guard started, and roll back in
// the destructor what it started and did not end. A transaction found active
// belongs to whoever started it: Commit and Rollback leave it alone. Once
// someone else ends the transaction this guard started, it is no longer this
// guard's either.
//
// In a scope: `TransactionGuard g(tr); ...; g.Commit();`. Held across calls
// (a window that starts its transaction when it opens and ends it when it
// closes): an empty guard as a member, Begin when opening, Commit or Rollback
// when closing; the destructor rolls back what is left. A transaction
// destroyed before its guard is simply forgotten.
class TransactionGuard : private IBTransactionClient {
public:
    TransactionGuard() = default;
    explicit TransactionGuard(TIBTransaction& transaction);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Starts `transaction` when it is idle, and then owns it. A guard that
    // already owns it while it is active keeps it; what it owned of another
    // transaction is rolled back first. Answers Started(). When the start
    // throws (a lost connection), the guard is left holding nothing.
    bool Begin(TIBTransaction& transaction);
    // True while this guard owns the transaction: it started it and nobody
    // has ended it since.
    bool Started() const { return m_started; }
    // Commits when this guard owns the transaction and it is still active.
    // A failed commit leaves it owned, so that a rollback still ends it.
    void Commit();
    // Rolls back when this guard owns the transaction and it is still active.
    void Rollback();

private:
    void TransactionEnding() override;
    // A transaction whose connection was lost is still this guard's to end.
    void TransactionLost() override {}
    void TransactionDestroyed() override;
    void end(bool commit);
    // Lets go of the transaction without ending it.
    void forget() noexcept;

    TIBTransaction* m_transaction = nullptr;
    bool m_started = false;
    bool m_ending = false;
};
