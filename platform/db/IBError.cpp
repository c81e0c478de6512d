#include "IBError.h"

EIBInterBaseError::EIBInterBaseError(QString message, int sqlCode, qint64 ibErrorCode,
                                     QStringList statusStrings, QList<qint64> errorCodes)
    : EDatabaseError(std::move(message)),
      m_sqlCode(sqlCode),
      m_ibErrorCode(ibErrorCode),
      m_statusStrings(std::move(statusStrings)),
      m_errorCodes(std::move(errorCodes)) {}

QString EIBInterBaseError::ConstraintName() const {
    return m_statusStrings.isEmpty() ? QString() : m_statusStrings.first();
}
