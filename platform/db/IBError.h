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
