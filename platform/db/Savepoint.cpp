/*
 * Wraps savepoint statements around a caller's transaction: the constructor sets the savepoint,
 * Release or Rollback issues at most one closing statement, and the destructor rolls back one
 * still open, swallowing its errors.
 */
#include "Savepoint.h"

#include "IBQuery.h"
#include "IBTransaction.h"

Savepoint::Savepoint(TIBTransaction& transaction, const QString& name)
    : m_transaction(transaction), m_name(name)
{
    Execute(m_transaction, QStringLiteral("SAVEPOINT ") + m_name);
    m_open = true;
}

Savepoint::~Savepoint()
{
    try {
        Rollback();
    } catch (...) {
    }
}

void Savepoint::Release()
{
    if (!m_open)
        return;
    // Cleared before the statement runs, so a failing release is not repeated as a rollback by the
    // destructor.
    m_open = false;
    // A committed transaction took its savepoints with it.
    if (m_transaction.InTransaction())
        Execute(m_transaction, QStringLiteral("RELEASE SAVEPOINT ") + m_name + QStringLiteral(" ONLY"));
}

void Savepoint::Rollback()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_transaction.InTransaction())
        Execute(m_transaction, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
}

void Savepoint::Execute(TIBTransaction& transaction, const QString& sql, TIBDatabase* database)
{
    TIBQuery q;
    q.SetDatabase(database ? database : transaction.DefaultDatabase());
    q.SetTransaction(&transaction);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.ExecSQL();
}
