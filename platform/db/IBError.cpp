/*
 * Builds the engine error types and sorts errors into kinds by looking for known gdscodes among
 * every code of the status vector, not only the first. EIBConnectionLost keeps its cause's
 * SQLCODE, codes and strings under a new message, so IsConnectionLoss and IsLockConflict answer
 * the same for it as for the cause.
 */
#include "IBError.h"

#include <ibase.h>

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

EIBConnectionLost::EIBConnectionLost(QString message, const EIBInterBaseError& cause)
    : EIBInterBaseError(std::move(message), cause.SQLCode(), cause.IBErrorCode(), cause.StatusStrings(),
                        cause.ErrorCodes()) {}

// Without a cause the codes are zero and the lists empty, so IsConnectionLoss is false for it;
// callers recognise it by its type.
EIBConnectionLost::EIBConnectionLost(QString message) : EIBInterBaseError(std::move(message), 0, 0, {}, {}) {}

QString ConnectionLostText() {
    return QStringLiteral("Se perdió la conexión con el servidor de la base de datos. La operación no se completó; "
                          "la próxima operación volverá a conectarse.");
}

// A code at any position counts, so a loss code that follows a more general first code is still
// found.
bool IsConnectionLoss(const EIBInterBaseError& e) {
    static const qint64 codes[] = {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                                   isc_conn_lost,     isc_att_shutdown, isc_shutdown};
    for (const qint64 c : codes)
        if (e.HasErrorCode(c)) return true;
    return false;
}

bool IsLockConflict(const EIBInterBaseError& e) {
    static const qint64 codes[] = {isc_lock_conflict, isc_update_conflict, isc_deadlock};
    for (const qint64 c : codes)
        if (e.HasErrorCode(c)) return true;
    return false;
}
