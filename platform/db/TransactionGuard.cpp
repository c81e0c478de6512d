#include "TransactionGuard.h"

#include "IBTransaction.h"

TransactionGuard::TransactionGuard(TIBTransaction& transaction) : m_transaction(transaction) {
    if (!m_transaction.InTransaction()) {
        m_transaction.StartTransaction();
        m_started = true;
    }
}

TransactionGuard::~TransactionGuard() {
    if (m_started && m_transaction.InTransaction()) {
        try {
            m_transaction.Rollback();
        } catch (...) {
            // Never throw from a destructor; the engine rolls back on detach.
        }
    }
}

void TransactionGuard::Commit() {
    if (m_started && m_transaction.InTransaction()) m_transaction.Commit();
    m_started = false;
}

void TransactionGuard::Rollback() {
    if (m_started && m_transaction.InTransaction()) m_transaction.Rollback();
    m_started = false;
}
