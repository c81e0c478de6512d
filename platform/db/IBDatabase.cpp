/*
 * Manages one Firebird attachment and the components that depend on it. The constructor registers
 * the connection in a process-wide list, with the thread that created it. Open and attach turn the
 * params into a DPB and attach. Close, DropDatabase and connectionLost tell the transactions
 * first, then the clients, before the attachment goes away. Engine calls through a server run
 * inside Waiting, which reports them to serverwatch; when the watch cuts a call it sets m_cut, and
 * failed turns that, or a loss code, into connectionLost plus EIBConnectionLost. After a loss
 * m_attachment is null but m_lost keeps Connected true, and the next Handle call attaches again.
 */
#include "IBDatabase.h"

#include "FbApi.h"
#include "IBError.h"
#include "IBTransaction.h"
#include "ServerWatch.h"

#include <ibase.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

using namespace fbapi;

namespace {

// Every connection alive in the process with the thread that made it, for
// the way out on a signal.
struct Viva {
    // The connection and the thread that built it; RollbackAndCloseAll only takes entries whose
    // thread matches the caller's.
    TIBDatabase* db;
    std::thread::id hilo;
};
// Function-local statics are built on first call, so a connection constructed during another
// unit's static initialization still finds them.
std::vector<Viva>& vivas() {
    static std::vector<Viva> lista;
    return lista;
}
std::mutex& vivasMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

// Registers under the mutex so that RollbackAndCloseAll on another thread never walks the list
// while it is being resized.
TIBDatabase::TIBDatabase() {
    const std::lock_guard<std::mutex> guard(vivasMutex());
    vivas().push_back({this, std::this_thread::get_id()});
}

// Unregisters first, so RollbackAndCloseAll cannot pick up an object being destroyed; then closes,
// swallowing any error because the destructor must not throw. Clients and transactions are told
// through copies of the lists, so a callee that removes itself does not disturb the iteration.
TIBDatabase::~TIBDatabase() {
    {
        const std::lock_guard<std::mutex> guard(vivasMutex());
        auto& lista = vivas();
        lista.erase(std::remove_if(lista.begin(), lista.end(), [this](const Viva& v) { return v.db == this; }),
                    lista.end());
    }
    try {
        Close();
    } catch (...) {
        // Nothing sensible to do with a failure while tearing down.
    }
    serverwatch::Forget(this);
    const auto clients = m_clients;
    for (IBDatabaseClient* c : clients) c->DatabaseDestroyed();
    const auto transactions = m_transactions;
    for (TIBTransaction* t : transactions) t->DatabaseDestroyed(this);
}

// Setting the same name while connected is allowed, which lets SetSettings reapply a connection's
// own settings.
void TIBDatabase::SetDatabaseName(const QString& name) {
    if (Connected() && name != m_databaseName)
        throw EDatabaseError(QStringLiteral("Cannot change the database name while connected"));
    m_databaseName = name;
}

TIBDatabase::Settings TIBDatabase::CurrentSettings() const {
    return {m_databaseName, m_params, m_dialect, m_pageBuffers, m_serverWaitLimit};
}

void TIBDatabase::SetSettings(const Settings& settings) {
    SetDatabaseName(settings.databaseName);
    m_params = settings.params;
    m_dialect = settings.dialect;
    m_pageBuffers = settings.pageBuffers;
    m_serverWaitLimit = settings.serverWaitLimit;
}

// Reattaches lazily: after a loss m_attachment is null and m_lost is set, so the first call that
// needs the handle attaches again, which is why this const method casts const away. An engine
// refusal becomes EIBConnectionLost carrying the engine's codes; m_lost stays set, so the next
// call tries again.
Firebird::IAttachment* TIBDatabase::Handle() const {
    if (!m_attachment && m_lost) {
        // Not while the lost connection is being let go of: what runs then
        // (a dataset's close event) finds it gone.
        if (m_losing)
            throw EIBConnectionLost(QStringLiteral("Se perdió la conexión con el servidor de la base de datos."));
        try {
            const_cast<TIBDatabase*>(this)->attach();
        } catch (const EIBInterBaseError& e) {
            throw EIBConnectionLost(QStringLiteral("No se puede volver a conectar con el servidor de la base de "
                                                   "datos. Se intentará de nuevo en la próxima operación."),
                                    e);
        }
    }
    // Reached when the connection was never opened or was closed normally, with m_lost false.
    if (!m_attachment) throw EDatabaseError(QStringLiteral("Database not connected"));
    return m_attachment;
}

bool TIBDatabase::IsServerName(const QString& name) {
    // Firebird's own forms: "host:path", "host/port:path", "inet://host/path".
    // An absolute path, an alias or a relative path opens a local file, and
    // so does "C:..." (a drive, on another system).
    const QString n = name.trimmed();
    if (n.startsWith(QLatin1String("inet"), Qt::CaseInsensitive) && n.contains(QLatin1String("://"))) return true;
    if (n.startsWith(QLatin1Char('/'))) return false;
    const qsizetype colon = n.indexOf(QLatin1Char(':'));
    // Examples: in "srv:/data/x.fdb" the colon is at index 3, a server; in "C:\x.fdb" it is at
    // index 1, a local file; "x.fdb" has none (-1), a local file.
    return colon > 1;
}

// Rounds up by adding 999 ms before truncating: 1500 ms becomes 2499 ms, cast to 2 s; exactly
// 120000 ms stays 120 s.
std::chrono::seconds TIBDatabase::waitLimitSeconds() const {
    using namespace std::chrono;
    return duration_cast<seconds>(m_serverWaitLimit + milliseconds(999));
}

// With the default two-minute limit this gives 20 s; a limit of 300 ms rounds up to 1 s.
std::chrono::seconds TIBDatabase::ConnectTimeout() const {
    using namespace std::chrono;
    return std::clamp(waitLimitSeconds(), seconds(1), seconds(20));
}

// Only remote connections are watched; for a null or local database m_db stays null and both the
// constructor and the destructor do nothing. The watch is handed m_cut to set when it gives up on
// the stretch.
TIBDatabase::Waiting::Waiting(const TIBDatabase* db) : m_db(db && db->m_remote ? db : nullptr) {
    if (m_db) serverwatch::Enter(m_db, m_db->m_serverWaitLimit, &m_db->m_cut);
}

TIBDatabase::Waiting::~Waiting() {
    if (m_db) serverwatch::Leave(m_db);
}

// A local connection has no watch to tell.
void TIBDatabase::Answered() const {
    if (m_remote) serverwatch::Progress(this);
}

// Reading and clearing m_cut in a single exchange reports a cut exactly once, even when the error
// itself looks ordinary. An error that is neither a cut nor a loss returns here, leaving OnServer
// to rethrow it unchanged.
void TIBDatabase::failed(const EIBInterBaseError& e) const {
    const bool cut = m_cut.exchange(false);
    if (!cut && !IsConnectionLoss(e)) return;
    const_cast<TIBDatabase*>(this)->connectionLost();
    if (cut) {
        // The seconds in the message come from the same rounding as the watch limit.
        const auto secs = waitLimitSeconds().count();
        throw EIBConnectionLost(QStringLiteral("El servidor de la base de datos no respondió en %1 segundos. "
                                               "La operación se canceló; la próxima operación volverá a "
                                               "conectarse.").arg(secs),
                                e);
    }
    throw EIBConnectionLost(ConnectionLostText(), e);
}

// Guarded against reentry: while m_losing is set, a transaction or client reacting to the loss
// that calls Handle gets an exception instead of a reattach in the middle of the teardown.
void TIBDatabase::connectionLost() noexcept {
    if (!m_attachment || m_losing) return;
    m_losing = true;
    // Transactions first (their datasets close), then whatever holds a
    // prepared statement; every call on the broken connection fails at once.
    const auto transactions = m_transactions;
    for (TIBTransaction* t : transactions) t->ConnectionLost(this);
    const auto clients = m_clients;
    // Client errors are swallowed because the method is noexcept and every remaining client must
    // still be told.
    for (IBDatabaseClient* c : clients) {
        try {
            c->ConnectionLost();
        } catch (...) {
        }
    }
    // The attachment is taken out under the lock before detaching; when detach fails on a broken
    // link, the reference is released instead.
    Firebird::IAttachment* att = takeAttachment();
    Status st;
    att->detach(&st);
    if (st.failed()) att->release();
    serverwatch::Forget(this);
    // Setting m_lost keeps Connected true, so the next Handle call reattaches.
    m_lost = true;
    m_losing = false;
}

// Splits "Name = value" into a trimmed, lower-cased name and an untrimmed value, dropping an
// "isc_dpb_" prefix: "ISC_DPB_PASSWORD=x" gives the name "password". A line without '=' gets an
// empty value; a blank line or "=x" returns false and callers skip it.
static bool splitParam(const QString& line, QString& name, QString& value) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
    value = eq < 0 ? QString() : line.mid(eq + 1);
    if (name.startsWith(QLatin1String("isc_dpb_"))) name = name.mid(8);
    return !name.isEmpty();
}

// Resets to NONE first, so a connection reopened without lc_ctype does not keep an old encoding;
// the last lc_ctype line wins. NONE keeps the Latin-1 encoding. Any other set throws before
// anything is sent to the engine.
void TIBDatabase::parseCharSet() {
    m_encoding = TextEncoding::Latin1;
    m_charSetId = 0;  // NONE: bytes pass unchanged; the catalog's text is Latin-1
    for (const QString& line : m_params) {
        QString name, value;
        if (!splitParam(line, name, value) || name != QLatin1String("lc_ctype")) continue;
        const QString cs = value.trimmed().toUpper();
        if (cs == QLatin1String("ISO8859_1")) {
            m_charSetId = 21;
            m_encoding = TextEncoding::Latin1;
        } else if (cs == QLatin1String("UTF8")) {
            m_charSetId = 4;
            m_encoding = TextEncoding::Utf8;
        } else if (cs == QLatin1String("NONE")) {
            m_charSetId = 0;
        } else {
            throw EDatabaseError(QStringLiteral("Unsupported character set: %1").arg(value));
        }
    }
}

// Turns each parameter line into a DPB entry, matching names exactly after splitParam's
// lower-casing, and checks the status after each entry. An sql_dialect line also overwrites
// m_dialect, replacing what SetSQLDialect set.
QByteArray TIBDatabase::buildDpb(bool create, int pageSize, const QString& charSet) {
    Status st;
    Ref<Firebird::IXpbBuilder> dpb(util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0));
    st.check();
    bool haveBuffers = false;
    for (const QString& line : m_params) {
        QString name, value;
        if (!splitParam(line, name, value)) continue;
        const QByteArray v = value.toLatin1();
        if (name == QLatin1String("user_name") || name == QLatin1String("user")) {
            dpb->insertString(&st, isc_dpb_user_name, v.constData());
        } else if (name == QLatin1String("password")) {
            dpb->insertString(&st, isc_dpb_password, v.constData());
        } else if (name == QLatin1String("lc_ctype")) {
            dpb->insertString(&st, isc_dpb_lc_ctype, v.trimmed().constData());
        } else if (name == QLatin1String("sql_role_name")) {
            dpb->insertString(&st, isc_dpb_sql_role_name, v.constData());
        } else if (name == QLatin1String("num_buffers")) {
            dpb->insertInt(&st, isc_dpb_num_buffers, value.trimmed().toInt());
            haveBuffers = true;
        } else if (name == QLatin1String("sql_dialect")) {
            m_dialect = value.trimmed().toInt();
            dpb->insertInt(&st, isc_dpb_sql_dialect, m_dialect);
        } else {
            throw EDatabaseError(QStringLiteral("Unknown database parameter: %1").arg(line));
        }
        st.check();
    }
    // Only an attach through a server gets a connect timeout; opening a local file has no network
    // wait.
    if (IsServerName(m_databaseName)) {
        dpb->insertInt(&st, isc_dpb_connect_timeout, static_cast<int>(ConnectTimeout().count()));
        st.check();
    }
    // An explicit num_buffers line takes precedence over PageBuffers; 0 leaves the engine's
    // default.
    if (m_pageBuffers > 0 && !haveBuffers) {
        dpb->insertInt(&st, isc_dpb_num_buffers, m_pageBuffers);
        st.check();
    }
    // Creation always asks for dialect 3, both for the attachment and for the new file, along with
    // the page size and the default character set.
    if (create) {
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        dpb->insertInt(&st, isc_dpb_set_db_sql_dialect, 3);
        dpb->insertString(&st, isc_dpb_set_db_charset, charSet.toLatin1().constData());
        st.check();
    }
    // The buffer belongs to the builder, so it is copied into the QByteArray while the builder is
    // still alive.
    const unsigned len = dpb->getBufferLength(&st);
    const unsigned char* buf = dpb->getBuffer(&st);
    st.check();
    return QByteArray(reinterpret_cast<const char*>(buf), static_cast<qsizetype>(len));
}

// When already attached this does nothing; a lost connection has a null attachment and goes on to
// attach again.
void TIBDatabase::Open() {
    if (m_attachment) return;
    try {
        attach();
    } catch (const EIBInterBaseError& e) {
        // A server that cannot be reached is said as a lost connection is;
        // any other refusal (a wrong path, user or password) as it stands.
        if (!m_remote || !IsConnectionLoss(e)) throw;
        throw EIBConnectionLost(QStringLiteral("No se puede conectar con el servidor de la base de datos. La "
                                               "operación no se realizó; vuelva a intentarlo cuando el servidor "
                                               "responda."),
                                e);
    }
}

// m_remote is set before the attach, so setAttachment knows whether to register the attachment
// with the watch.
void TIBDatabase::attach() {
    parseCharSet();
    m_remote = IsServerName(m_databaseName);
    const QByteArray dpb = buildDpb(false, 0, QString());
    Status st;
    Firebird::IAttachment* att = provider()->attachDatabase(
        &st, m_databaseName.toLocal8Bit().constData(), static_cast<unsigned>(dpb.size()),
        reinterpret_cast<const unsigned char*>(dpb.constData()));
    st.check();
    setAttachment(att);
}

// Clears m_cut so that a cut of the previous attachment is not charged to this one.
void TIBDatabase::setAttachment(Firebird::IAttachment* att) {
    {
        const std::lock_guard<std::mutex> guard(m_attachmentMutex);
        m_attachment = att;
    }
    m_cut = false;
    m_lost = false;
    if (m_remote) serverwatch::Watch(this, att);
}

// Unlike Open, this throws the engine's error as it stands, even for a server that cannot be
// reached.
void TIBDatabase::CreateDatabase(int pageSize, const QString& defaultCharSet) {
    if (m_attachment) throw EDatabaseError(QStringLiteral("Database already connected"));
    parseCharSet();
    const QByteArray dpb = buildDpb(true, pageSize, defaultCharSet);
    Status st;
    m_remote = IsServerName(m_databaseName);
    Firebird::IAttachment* att = provider()->createDatabase(
        &st, m_databaseName.toLocal8Bit().constData(), static_cast<unsigned>(dpb.size()),
        reinterpret_cast<const unsigned char*>(dpb.constData()));
    st.check();
    setAttachment(att);
}

// A lost connection was already detached in connectionLost; here only m_lost is cleared, so
// Connected turns false, and the transactions are told to close.
void TIBDatabase::Close() {
    if (!m_attachment) {
        if (m_lost) {
            // Let go of at the loss; what is left is the transactions' state.
            m_lost = false;
            const auto transactions = m_transactions;
            for (TIBTransaction* t : transactions) t->DatabaseClosing(this);
        }
        return;
    }
    // Transactions first (they close their datasets), then whatever still holds
    // a prepared statement. A transaction that fails to end (a commit refused
    // by the engine) does not keep the connection open: its error is reported
    // once the connection is closed.
    std::exception_ptr failure;
    const auto transactions = m_transactions;
    // Only the first failure is kept and later ones are dropped; every transaction is still told.
    for (TIBTransaction* t : transactions) {
        try {
            t->DatabaseClosing(this);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    const auto clients = m_clients;
    for (IBDatabaseClient* c : clients) c->DatabaseClosing();
    // Checked again because a transaction's close may have met a loss, and connectionLost then
    // already let the attachment go.
    if (m_attachment) {
        // The detach also counts as a server wait, so a server that does not answer cannot hold
        // Close past the limit.
        const Waiting waiting(*this);
        Firebird::IAttachment* att = takeAttachment();
        Status st;
        att->detach(&st);
        if (st.failed()) {
            // The attachment is unusable either way; drop our reference.
            st.clear();
            att->release();
        }
    }
    serverwatch::Forget(this);
    m_lost = false;
    m_cut = false;
    if (failure) std::rethrow_exception(failure);
}

void TIBDatabase::RollbackAndCloseAll() noexcept {
    // Connections of other threads are in use there; they end with the
    // process (the engine rolls back what they left open).
    std::vector<TIBDatabase*> lista;
    {
        const std::lock_guard<std::mutex> guard(vivasMutex());
        for (const Viva& v : vivas())
            if (v.hilo == std::this_thread::get_id()) lista.push_back(v.db);
    }
    for (TIBDatabase* db : lista) {
        const auto transactions = db->m_transactions;
        for (TIBTransaction* t : transactions) {
            try {
                if (t->InTransaction()) t->Rollback();
            } catch (...) {
                // The detach below ends it in the engine all the same.
            }
        }
        try {
            db->Close();
        } catch (...) {
        }
    }
}

void TIBDatabase::AbortServerCalls() noexcept { serverwatch::CutAll(); }

// Swapping under the lock means CancelOperation sees either the old pointer before the swap or
// null after it.
Firebird::IAttachment* TIBDatabase::takeAttachment() noexcept {
    const std::lock_guard<std::mutex> guard(m_attachmentMutex);
    return std::exchange(m_attachment, nullptr);
}

void TIBDatabase::CancelOperation() noexcept {
    // Under the lock: the attachment cannot be detached meanwhile.
    const std::lock_guard<std::mutex> guard(m_attachmentMutex);
    if (!m_attachment) return;
    try {
        Status st;
        // The status is discarded, so a refusal by the engine is ignored.
        m_attachment->cancelOperation(&st, fb_cancel_raise);
    } catch (...) {
    }
}

// Disabling and then enabling cancellation drops a pending cancellation but leaves the attachment
// cancellable later. The status from the disable is cleared so that the enable runs regardless.
void TIBDatabase::ClearCancellation() noexcept {
    const std::lock_guard<std::mutex> guard(m_attachmentMutex);
    if (!m_attachment) return;
    try {
        Status st;
        m_attachment->cancelOperation(&st, fb_cancel_disable);
        st.clear();
        m_attachment->cancelOperation(&st, fb_cancel_enable);
    } catch (...) {
    }
}

// Handle runs first, so a lost connection reattaches (or throws) before anyone is told to close.
// The drop runs under the mutex so CancelOperation cannot use the attachment while it is
// destroyed; when the drop fails, st.check throws and m_attachment is left as it was.
void TIBDatabase::DropDatabase() {
    Firebird::IAttachment* att = Handle();
    const auto transactions = m_transactions;
    for (TIBTransaction* t : transactions) t->DatabaseClosing(this);
    const auto clients = m_clients;
    for (IBDatabaseClient* c : clients) c->DatabaseClosing();
    {
        const std::lock_guard<std::mutex> guard(m_attachmentMutex);
        Status st;
        att->dropDatabase(&st);
        st.check();
        m_attachment = nullptr;
    }
    serverwatch::Forget(this);
}

// A second add is ignored, so a single RemoveClient always unregisters the client fully.
void TIBDatabase::AddClient(IBDatabaseClient* c) {
    if (std::find(m_clients.begin(), m_clients.end(), c) == m_clients.end()) m_clients.push_back(c);
}

void TIBDatabase::RemoveClient(IBDatabaseClient* c) {
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), c), m_clients.end());
}

void TIBDatabase::AddTransaction(TIBTransaction* t) {
    if (std::find(m_transactions.begin(), m_transactions.end(), t) == m_transactions.end())
        m_transactions.push_back(t);
}

void TIBDatabase::RemoveTransaction(TIBTransaction* t) {
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), t),
                         m_transactions.end());
}
