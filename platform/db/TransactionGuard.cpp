#include "TransactionGuard.h"

TransactionGuard::TransactionGuard(TIBTransaction& transaction) { Begin(transaction); }

TransactionGuard::~TransactionGuard() {
    try {
        Rollback();
    } catch (...) {
        // Never throw from a destructor; the engine rolls back on detach.
    }
    forget();
}

bool TransactionGuard::Begin(TIBTransaction& transaction) {
    if (m_transaction != &transaction) {
        Rollback();
        forget();
        transaction.AddClient(this);
        m_transaction = &transaction;
    }
    if (!transaction.InTransaction()) {
        try {
            transaction.StartTransaction();
        } catch (...) {
            // A guard whose constructor throws is never destroyed: the
            // transaction must not keep it to call when it next ends.
            forget();
            throw;
        }
        m_started = true;
    }
    return m_started;
}

void TransactionGuard::forget() noexcept {
    if (m_transaction) m_transaction->RemoveClient(this);
    m_transaction = nullptr;
    m_started = false;
}

void TransactionGuard::end(bool commit) {
    if (!m_started || !m_transaction) return;
    if (m_transaction->InTransaction()) {
        m_ending = true;
        try {
            commit ? m_transaction->Commit() : m_transaction->Rollback();
        } catch (...) {
            m_ending = false;
            throw;
        }
        m_ending = false;
    }
    m_started = false;
}

void TransactionGuard::Commit() { end(true); }

void TransactionGuard::Rollback() { end(false); }

void TransactionGuard::TransactionEnding() {
    if (!m_ending) m_started = false;
}

void TransactionGuard::TransactionDestroyed() {
    m_transaction = nullptr;
    m_started = false;
}
