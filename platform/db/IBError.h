#pragma once

#include "Exception.h"

#include <QList>
#include <QStringList>

// Misuse of the data components (inactive transaction, unknown field or
// parameter, wrong dataset state) and text that cannot cross the wire.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// An error answered by the Firebird engine. Everything is copied out of the
// status vector when the exception is built, so a later rollback or statement
// cannot change what it carries.
class EIBInterBaseError : public EDatabaseError {
public:
    EIBInterBaseError(QString message, int sqlCode, qint64 ibErrorCode,
                      QStringList statusStrings, QList<qint64> errorCodes);

    // The legacy SQLCODE (for example -803 for a unique-key violation).
    int SQLCode() const noexcept { return m_sqlCode; }
    // The engine's first error code (gdscode), e.g. 335544665.
    qint64 IBErrorCode() const noexcept { return m_ibErrorCode; }
    // Every error code of the vector, in order.
    const QList<qint64>& ErrorCodes() const noexcept { return m_errorCodes; }
    // The string arguments of the vector, in order.
    const QStringList& StatusStrings() const noexcept { return m_statusStrings; }
    // The first string argument: the constraint name for constraint
    // violations; empty when the vector carries no string.
    QString ConstraintName() const;
    bool HasErrorCode(qint64 code) const { return m_errorCodes.contains(code); }

private:
    int m_sqlCode;
    qint64 m_ibErrorCode;
    QStringList m_statusStrings;
    QList<qint64> m_errorCodes;
};

// The connection to a database server was lost (the server went away or was
// restarted, the network failed), or was cut because the server did not
// answer within the connection's bound, or could not be made again. The
// message says so in Spanish; the codes, when there are any, are the
// engine's. The connection attaches again on its next use.
class EIBConnectionLost : public EIBInterBaseError {
public:
    // The engine's error that showed the loss, under our message.
    EIBConnectionLost(QString message, const EIBInterBaseError& cause);
    explicit EIBConnectionLost(QString message);
};

// The words of a connection lost in the middle of an operation, as
// EIBConnectionLost says them.
QString ConnectionLostText();

// Whether the engine's error means that the connection itself is gone: a
// broken network connection, a server that ended it, a database shut down.
bool IsConnectionLoss(const EIBInterBaseError& e);

// Whether the engine refused a change because another transaction holds the
// row: a lock conflict, an update conflict or a deadlock (what a transaction
// without wait answers at once, and a waiting one once the other committed
// under snapshot isolation).
bool IsLockConflict(const EIBInterBaseError& e);
