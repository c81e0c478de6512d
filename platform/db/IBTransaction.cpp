#include "IBTransaction.h"

#include "FbApi.h"
#include "IBDatabase.h"
#include "IBError.h"

#include <ibase.h>

#include <algorithm>

using namespace fbapi;

TIBTransaction::TIBTransaction(TIBDatabase* defaultDatabase) { SetDefaultDatabase(defaultDatabase); }

TIBTransaction::~TIBTransaction() {
    if (m_handle) {
        try {
            Rollback();
        } catch (...) {
            // A failed rollback at destruction leaves the engine to clean up
            // (it rolls back at detach); the handle is ours to let go of.
        }
        releaseHandle();
    }
    const auto clients = m_clients;
    for (IBTransactionClient* c : clients) c->TransactionDestroyed();
    if (m_database) m_database->RemoveTransaction(this);
}

void TIBTransaction::SetDefaultDatabase(TIBDatabase* db) {
    if (db == m_database) return;
    if (m_handle) throw EDatabaseError(QStringLiteral("Cannot change the database of an active transaction"));
    if (m_database) m_database->RemoveTransaction(this);
    m_database = db;
    if (m_database) m_database->AddTransaction(this);
}

namespace {

const QString kDescartados = QStringLiteral(
    "Se perdió la conexión con el servidor de la base de datos: los cambios sin guardar se descartaron.");

}  // namespace

Firebird::ITransaction* TIBTransaction::Handle() const {
    if (m_handle) return m_handle;
    if (!m_lost) throw EDatabaseError(QStringLiteral("Transaction is not active"));
    // A reader may go on in a new transaction: read committed, it could
    // never count on seeing the same rows twice anyway.
    bool readCommitted = false;
    for (const QString& p : m_params) {
        const QString line = p.trimmed().toLower();
        if (line == QLatin1String("read_committed") || line == QLatin1String("isc_tpb_read_committed"))
            readCommitted = true;
    }
    if (m_written || !readCommitted) throw EIBConnectionLost(kDescartados);
    const_cast<TIBTransaction*>(this)->start();
    return m_handle;
}

QByteArray TIBTransaction::buildTpb() const {
    Status st;
    Ref<Firebird::IXpbBuilder> tpb(util()->getXpbBuilder(&st, Firebird::IXpbBuilder::TPB, nullptr, 0));
    st.check();
    for (const QString& raw : m_params) {
        QString line = raw.trimmed().toLower();
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1String("isc_tpb_"))) line = line.mid(8);
        if (line.startsWith(QLatin1String("lock_timeout"))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            tpb->insertInt(&st, isc_tpb_lock_timeout, eq < 0 ? 0 : line.mid(eq + 1).trimmed().toInt());
            st.check();
            continue;
        }
        static const struct { const char* name; unsigned char tag; } tags[] = {
            {"consistency", isc_tpb_consistency}, {"concurrency", isc_tpb_concurrency},
            {"read_committed", isc_tpb_read_committed}, {"rec_version", isc_tpb_rec_version},
            {"no_rec_version", isc_tpb_no_rec_version}, {"wait", isc_tpb_wait},
            {"nowait", isc_tpb_nowait}, {"read", isc_tpb_read}, {"write", isc_tpb_write},
            {"no_auto_undo", isc_tpb_no_auto_undo},
        };
        bool found = false;
        for (const auto& t : tags) {
            if (line == QLatin1String(t.name)) {
                tpb->insertTag(&st, t.tag);
                st.check();
                found = true;
                break;
            }
        }
        if (!found) throw EDatabaseError(QStringLiteral("Unknown transaction parameter: %1").arg(raw));
    }
    const unsigned len = tpb->getBufferLength(&st);
    const unsigned char* buf = tpb->getBuffer(&st);
    st.check();
    return QByteArray(reinterpret_cast<const char*>(buf), static_cast<qsizetype>(len));
}

void TIBTransaction::StartTransaction() {
    if (InTransaction()) throw EDatabaseError(QStringLiteral("Transaction is active"));
    if (!m_database) throw EDatabaseError(QStringLiteral("Transaction has no database"));
    start();
}

void TIBTransaction::start() {
    const QByteArray tpb = buildTpb();
    m_database->OnServer([&] {
        Firebird::IAttachment* att = m_database->Handle();
        Status st;
        Firebird::ITransaction* tra = att->startTransaction(
            &st, static_cast<unsigned>(tpb.size()), reinterpret_cast<const unsigned char*>(tpb.constData()));
        st.check();
        m_handle = tra;
    });
    m_lost = false;
    m_written = false;
}

void TIBTransaction::notifyEnding() {
    const auto clients = m_clients;
    for (IBTransactionClient* c : clients) c->TransactionEnding();
}

void TIBTransaction::endTransaction(bool commit) {
    if (m_lost) {
        // Its work is gone; a failed commit leaves it to be rolled back.
        if (commit && m_written) throw EIBConnectionLost(kDescartados);
        forgetLoss();
        return;
    }
    Handle();
    notifyEnding();
    try {
        m_database->OnServer([&] {
            Status st;
            if (commit) m_handle->commit(&st); else m_handle->rollback(&st);
            // A failed commit leaves the transaction active in the engine:
            // keep the handle so that the caller can still roll back.
            st.check();
        });
    } catch (const EIBConnectionLost&) {
        // The connection went with the transaction: the server drops what
        // it had not committed. A failed commit leaves it lost, to be rolled
        // back.
        if (commit) throw;
        forgetLoss();
        return;
    }
    m_handle = nullptr;  // commit/rollback released the interface
    m_written = false;
}

void TIBTransaction::forgetLoss() {
    m_lost = false;
    m_written = false;
}

void TIBTransaction::releaseHandle() {
    if (!m_handle) return;
    m_handle->release();
    m_handle = nullptr;
}

void TIBTransaction::Commit() { endTransaction(true); }

void TIBTransaction::Rollback() { endTransaction(false); }

void TIBTransaction::CommitRetaining() {
    if (m_lost && m_written) throw EIBConnectionLost(kDescartados);
    if (m_lost) return;
    Firebird::ITransaction* h = Handle();
    m_database->OnServer([&] {
        Status st;
        h->commitRetaining(&st);
        st.check();
    });
    m_written = false;
}

void TIBTransaction::RollbackRetaining() {
    if (m_lost) {
        // Nothing is left to undo; a new context starts on the next use.
        m_written = false;
        return;
    }
    Firebird::ITransaction* h = Handle();
    m_database->OnServer([&] {
        Status st;
        h->rollbackRetaining(&st);
        st.check();
    });
    m_written = false;
}

void TIBTransaction::AddClient(IBTransactionClient* c) {
    if (std::find(m_clients.begin(), m_clients.end(), c) == m_clients.end()) m_clients.push_back(c);
}

void TIBTransaction::RemoveClient(IBTransactionClient* c) {
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), c), m_clients.end());
}

void TIBTransaction::DatabaseClosing(TIBDatabase* db) {
    if (db != m_database) return;
    if (m_lost) {
        forgetLoss();
        return;
    }
    if (!m_handle) return;
    try {
        endTransaction(m_defaultAction == TTransactionAction::TACommit);
    } catch (...) {
        // The connection goes away regardless; an uncommittable transaction is
        // rolled back by the engine when the attachment detaches.
        dropHandle();
        throw;
    }
}

void TIBTransaction::ConnectionLost(TIBDatabase* db) noexcept {
    if (db != m_database || !m_handle) return;
    const auto clients = m_clients;
    for (IBTransactionClient* c : clients) {
        try {
            c->TransactionLost();
        } catch (...) {
        }
    }
    dropHandle();
    m_lost = true;
}

void TIBTransaction::dropHandle() noexcept {
    if (!m_handle) return;
    Status st;
    m_handle->rollback(&st);
    if (st.failed()) m_handle->release();
    m_handle = nullptr;
}

void TIBTransaction::DatabaseDestroyed(TIBDatabase* db) {
    if (db == m_database) m_database = nullptr;
}
