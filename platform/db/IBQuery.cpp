/*
 * Runs SQL through Firebird statements for a dataset. IBStatement owns one prepared statement, its
 * input and output metadata, and the parameter names its markers stand for. TIBQuery prepares it
 * on demand, builds the input message from its parameters, and either executes it or opens a
 * cursor whose fetched messages are packed into rows. A second statement, set by SetWholeReadSQL,
 * can take over the open cursor when its rows have the same shape. Cursors, statements and cached
 * blob contents are dropped as the transaction or connection ends, and deferred blobs are read
 * only while the fetching transaction is still open.
 */
#include "IBQuery.h"

#include "FbApi.h"
#include "IBError.h"
#include "IBMessage.h"
#include "SqlParams.h"

#include <ibase.h>

#include <algorithm>

using namespace fbapi;

IBStatement::IBStatement() = default;

IBStatement::~IBStatement() { Free(); }

// Any earlier statement is freed first. With paramCheck, named parameters become "?" markers and
// their names are kept in marker order. Without it, the text goes unchanged and no names are kept,
// so any marker in the text fails the count check below.
void IBStatement::Prepare(TIBDatabase& db, TIBTransaction& tra, const QString& sql, bool paramCheck) {
    Free();
    QString text = sql;
    if (paramCheck) {
        TranslatedSql t = TranslateParams(sql);
        text = t.sql;
        m_markers = t.markers;
    } else {
        m_markers.clear();
    }
    const QByteArray bytes = encodeText(text, db.Encoding(), QStringLiteral("SQL"));
    db.OnServer([&] {
        Status st;
        Firebird::IStatement* stmt = db.Handle()->prepare(
            &st, tra.Handle(), static_cast<unsigned>(bytes.size()), bytes.constData(),
            static_cast<unsigned>(db.SQLDialect()), Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        st.check();
        // m_db is set before the metadata calls so that Free can free the statement if they fail.
        m_db = &db;
        m_stmt = stmt;
        m_type = m_stmt->getType(&st);
        m_in = m_stmt->getInputMetadata(&st);
        m_out = m_stmt->getOutputMetadata(&st);
        // st is checked only after all the metadata calls; the error is copied out before Free
        // runs.
        if (st.failed()) {
            const EIBInterBaseError e = errorFromStatus(&st);
            Free();
            throw e;
        }
    });
    Status st;
    const unsigned inCount = m_in->getCount(&st);
    st.check();
    if (inCount != static_cast<unsigned>(m_markers.size())) {
        // Positional "?" markers written in the text have no name to bind.
        Free();
        throw EDatabaseError(QStringLiteral("The statement has %1 parameters but %2 names").arg(inCount).arg(m_markers.size()));
    }
}

// Metadata references go first. If freeing the statement fails, its reference is released instead,
// so the handle is not kept.
void IBStatement::Free() {
    if (m_in) { m_in->release(); m_in = nullptr; }
    if (m_out) { m_out->release(); m_out = nullptr; }
    if (m_stmt) {
        const TIBDatabase::Waiting waiting(m_db);
        Status st;
        m_stmt->free(&st);
        if (st.failed()) m_stmt->release();
        m_stmt = nullptr;
    }
    m_db = nullptr;
}

TIBQuery::TIBQuery(QObject* parent) : TDataSet(parent) {}

// Close may throw; the destructor swallows that and still closes the cursor and drops the
// statement.
TIBQuery::~TIBQuery() {
    try {
        Close();
    } catch (...) {
    }
    closeCursor();
    m_stmt.reset();
}

void TIBQuery::SetSQL(const QString& sql) {
    // The same text keeps the prepared statement and the parameter values.
    if (sql == m_sql) return;
    Close();
    UnPrepare();
    m_sql = sql;
    // The whole-read text belongs to the old text and is dropped with it.
    m_wholeSql.clear();
    rebuildParams();
}

void TIBQuery::SetWholeReadSQL(const QString& sql) {
    if (sql == m_wholeSql) return;
    // Only a cursor opened from the whole-read statement depends on it; a cursor of the main
    // statement stays open.
    if (m_readingWhole && m_cursor) Close();  // the open cursor is that statement's
    m_wholeStmt.reset();
    m_wholeSql = sql;
}

void TIBQuery::SetParamCheck(bool on) {
    if (on == m_paramCheck) return;
    Close();
    UnPrepare();
    m_paramCheck = on;
    rebuildParams();
}

void TIBQuery::rebuildParams() {
    // Values of parameters that keep their name survive a new text.
    std::vector<std::pair<QString, BindValue>> old;
    for (int i = 0; i < m_params.Count(); ++i) old.emplace_back(m_params.Items(i).Name(), m_params.Items(i).Bound());
    m_params.Clear();
    if (!m_paramCheck) return;
    // A name used twice gets one parameter, whose value comes from any old parameter of that name,
    // ignoring case.
    for (const QString& name : TranslateParams(m_sql).markers) {
        if (m_params.FindParam(name)) continue;
        TParam& p = m_params.Add(name);
        for (const auto& [n, v] : old)
            if (n.compare(name, Qt::CaseInsensitive) == 0) p.SetBound(v);
    }
}

void TIBQuery::Prepare() {
    if (Prepared()) return;
    TIBDatabase& db = CheckDatabase();
    TIBTransaction& tra = CheckTransaction();
    if (m_sql.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("SQL statement is empty"));
    auto stmt = std::make_unique<IBStatement>();
    // m_stmt is replaced only after a successful prepare, so a failure leaves the query
    // unprepared.
    stmt->Prepare(db, tra, m_sql, m_paramCheck);
    m_stmt = std::move(stmt);
}

void TIBQuery::UnPrepare() {
    closeCursor();
    m_stmt.reset();
    m_wholeStmt.reset();
}

bool TIBQuery::Prepared() const { return m_stmt && m_stmt->Prepared(); }

std::vector<BindValue> TIBQuery::ParamValues(const IBStatement& stmt) const {
    std::vector<BindValue> values;
    values.reserve(static_cast<size_t>(stmt.Markers().size()));
    // One value per marker, in marker order, so a name used twice binds the same value twice;
    // ParamByName throws for a marker with no parameter.
    for (const QString& name : stmt.Markers()) values.push_back(m_params.ParamByName(name).Bound());
    return values;
}

void TIBQuery::ExecSQL() {
    CheckDatabase();
    TIBTransaction& tra = CheckTransaction();
    if (Active()) Close();
    Prepare();
    TIBDatabase& db = CheckDatabase();
    db.OnServer([&] {
        ibmsg::InputMessage in;
        ibmsg::BuildInput(db, tra.Handle(), m_stmt->InputMetadata(), ParamValues(*m_stmt), m_stmt->Markers(), in);
        Status st;
        Firebird::IMessageMetadata* out = m_stmt->OutputMetadata();
        const unsigned outCount = out->getCount(&st);
        // An output buffer is made only when the statement has output items; its contents are then
        // discarded.
        std::vector<unsigned char> outBuf(outCount ? out->getMessageLength(&st) : 0);
        st.check();
        // A select runs by opening a cursor and closing it unread, and it reports 0 rows.
        if (m_stmt->Type() == isc_info_sql_stmt_select || m_stmt->Type() == isc_info_sql_stmt_select_for_upd) {
            Firebird::IResultSet* rs =
                m_stmt->Handle()->openCursor(&st, tra.Handle(), in.metadata(), in.data(), out, 0);
            st.check();
            rs->close(&st);
            if (st.failed()) rs->release();
            m_rowsAffected = 0;
            return;
        }
        // A savepoint changes nothing that a new transaction would miss.
        if (m_stmt->Type() != isc_info_sql_stmt_savepoint) tra.NoteWrite();
        m_stmt->Handle()->execute(&st, tra.Handle(), in.metadata(), in.data(), outCount ? out : nullptr,
                                  outCount ? outBuf.data() : nullptr);
        st.check();
        m_rowsAffected = static_cast<qint64>(m_stmt->Handle()->getAffectedRecords(&st));
        // If the count cannot be read, the status is cleared and -1 is reported instead of
        // throwing.
        if (st.failed()) { st.clear(); m_rowsAffected = -1; }
    });
}

void TIBQuery::InternalOpen() {
    TIBDatabase& db = CheckDatabase();
    TIBTransaction& tra = CheckTransaction();
    Prepare();
    const unsigned type = m_stmt->Type();
    Status st;
    Firebird::IMessageMetadata* out = m_stmt->OutputMetadata();
    // Columns, field definitions and the output buffer are set before anything runs on the server,
    // so stored rows match them.
    auto cols = std::make_unique<std::vector<ibmsg::Column>>(ibmsg::DescribeColumns(out));
    // Only statements that produce rows are accepted here.
    if (cols->empty() || (type != isc_info_sql_stmt_select && type != isc_info_sql_stmt_select_for_upd &&
                          type != isc_info_sql_stmt_exec_procedure))
        throw EDatabaseError(QStringLiteral("The statement does not return rows; use ExecSQL"));
    std::vector<TFieldDef> defs;
    for (const auto& c : *cols) defs.push_back(ibmsg::FieldDefOf(c));
    SetEncoding(db.Encoding());
    SetFieldDefs(std::move(defs));
    m_outBuffer.assign(out->getMessageLength(&st), 0);
    st.check();
    m_columns = std::move(cols);
    db.OnServer([&] {
        ibmsg::InputMessage in;
        ibmsg::BuildInput(db, tra.Handle(), m_stmt->InputMetadata(), ParamValues(*m_stmt), m_stmt->Markers(), in);
        // No cursor is opened on this path, so InternalFetch returns 0 afterwards; blobs go into
        // the row at once because deferBlobs is false.
        if (type == isc_info_sql_stmt_exec_procedure) {
            // A procedure call answers one row at once.
            tra.NoteWrite();
            m_stmt->Handle()->execute(&st, tra.Handle(), in.metadata(), in.data(), out, m_outBuffer.data());
            st.check();
            StoreFetchedRow(
                ibmsg::PackRow(*m_columns, Layout(), m_outBuffer.data(), db.Handle(), tra.Handle(), m_scratch));
            return;
        }
        m_cursor = m_stmt->Handle()->openCursor(&st, tra.Handle(), in.metadata(), in.data(), out, 0);
        st.check();
        // Cached blobs of an earlier open are dropped before this cursor's deferred blobs become
        // readable.
        forgetBlobs();
        m_blobsReadable = true;
    });
}

// Fetches up to maxRows rows into the dataset and returns how many it stored. The end of data
// closes the cursor, so later calls return 0. A fetch error throws, and rows already stored stay.
int TIBQuery::InternalFetch(int maxRows) {
    if (!m_cursor) return 0;
    TIBDatabase& db = CheckDatabase();
    return db.OnServer([&] {
        Firebird::ITransaction* tra = CheckTransaction().Handle();
        Firebird::IAttachment* att = db.Handle();
        Status st;
        int got = 0;
        while (got < maxRows) {
            const int rc = m_cursor->fetchNext(&st, m_outBuffer.data());
            if (rc == Firebird::IStatus::RESULT_OK) {
                StoreFetchedRow(
                    ibmsg::PackRow(*m_columns, Layout(), m_outBuffer.data(), att, tra, m_scratch, m_lazyBlobs));
                ++got;
                db.Answered();
                continue;
            }
            if (rc == Firebird::IStatus::RESULT_NO_DATA) {
                closeCursor();
                break;
            }
            st.check();
            break;
        }
        return got;
    });
}

namespace {

// Two row messages that PackRow reads alike.
bool SameLayout(const std::vector<ibmsg::Column>& a, const std::vector<ibmsg::Column>& b) {
    // The four-iterator std::equal also requires equal column counts. Names and relations are not
    // compared, only what PackRow reads.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ibmsg::Column& x, const ibmsg::Column& y) {
        return x.sqlType == y.sqlType && x.subType == y.subType && x.length == y.length && x.scale == y.scale &&
               x.charSet == y.charSet && x.offset == y.offset && x.nullOffset == y.nullOffset &&
               x.fieldType == y.fieldType;
    });
}

}  // namespace

// Swaps the open cursor for one from the whole-read statement. It runs only while at most
// kWholeReadRestartRows rows have been fetched, and false means the current cursor stays. The
// whole-read statement is prepared once and kept, and its markers bind from the same parameter
// list.
bool TIBQuery::InternalRestartFetch() {
    if (m_wholeSql.isEmpty() || !m_cursor || !m_columns || RecordCount() > kWholeReadRestartRows) return false;
    TIBDatabase& db = CheckDatabase();
    TIBTransaction& tra = CheckTransaction();
    if (!m_wholeStmt) {
        auto stmt = std::make_unique<IBStatement>();
        stmt->Prepare(db, tra, m_wholeSql, m_paramCheck);
        m_wholeStmt = std::move(stmt);
    }
    // Rows of another shape could not stand for these.
    Status st;
    Firebird::IMessageMetadata* out = m_wholeStmt->OutputMetadata();
    // Only a plain select qualifies, and its message length and each column's layout must match
    // what the current rows were packed from.
    if (m_wholeStmt->Type() != isc_info_sql_stmt_select || out->getMessageLength(&st) != m_outBuffer.size() ||
        !SameLayout(ibmsg::DescribeColumns(out), *m_columns))
        return false;
    Firebird::IResultSet* cursor = db.OnServer([&] {
        ibmsg::InputMessage in;
        ibmsg::BuildInput(db, tra.Handle(), m_wholeStmt->InputMetadata(), ParamValues(*m_wholeStmt),
                          m_wholeStmt->Markers(), in);
        Firebird::IResultSet* rs = m_wholeStmt->Handle()->openCursor(&st, tra.Handle(), in.metadata(), in.data(),
                                                                     out, 0);
        st.check();
        return rs;
    });
    // The old cursor closes only after the new one has opened, so a failure leaves the query
    // reading as before.
    closeCursor();
    m_cursor = cursor;
    m_readingWhole = true;
    return true;
}

void TIBQuery::closeCursor() {
    if (!m_cursor) return;
    const TIBDatabase::Waiting waiting(Database());
    Status st;
    m_cursor->close(&st);
    // A failed close releases the handle instead; either way the cursor is forgotten.
    if (st.failed()) m_cursor->release();
    m_cursor = nullptr;
}

void TIBQuery::InternalClose() {
    // Blobs become unreadable before the cursor closes; columns and buffer go so the next open
    // describes afresh.
    forgetBlobs();
    closeCursor();
    m_readingWhole = false;
    m_columns.reset();
    m_outBuffer.clear();
}

void TIBQuery::DatabaseClosing() {
    forgetBlobs();
    // Close errors are swallowed so the statements are still freed before the connection goes.
    try {
        Close();
    } catch (...) {
    }
    UnPrepare();
}

void TIBQuery::TransactionLost() {
    // A list whose cursor has gone could never show the rows it had not
    // fetched yet: it closes rather than look complete.
    if (!Editing()) {
        try {
            Close();
        } catch (...) {
        }
    }
    closeCursor();
    forgetBlobs();
}

void TIBQuery::ConnectionLost() {
    TransactionLost();
    // The prepared statements go too, since they belong to the lost attachment.
    UnPrepare();
}

void TIBQuery::TransactionEnding() {
    // The engine ends every cursor with the transaction; the components always
    // closed their datasets on a hard commit or rollback. A close refused by
    // its handler stops the commit, so the blobs stay readable until then.
    Close();
    closeCursor();
    forgetBlobs();
}

void TIBQuery::forgetBlobs() {
    m_blobsReadable = false;
    m_blobCache.clear();
    m_blobCacheBytes = 0;
}

// Reads a deferred blob's content by the id kept in its row. It refuses once blobs are forgotten
// or the connection or transaction is no longer open. Contents up to 4 MiB are cached under the
// id.
QVariant TIBQuery::InternalReadDeferred(int field, const QByteArray& ref) const {
    const TField& f = Fields(field);
    const TIBDatabase* db = Database();
    const TIBTransaction* tra = Transaction();
    if (!m_blobsReadable || !db || !db->Connected() || !tra || !tra->InTransaction())
        throw EDatabaseError(QStringLiteral("The value of field '%1' can no longer be read: the transaction "
                                            "its row was fetched in has ended").arg(f.FieldName()));
    QByteArray bytes;
    if (const auto it = m_blobCache.constFind(ref); it != m_blobCache.constEnd()) {
        bytes = *it;
    } else {
        bytes = db->OnServer([&] { return ibmsg::ReadBlob(db->Handle(), tra->Handle(), ref); });
        // A few panes' worth of values; a large blob is not kept.
        constexpr qsizetype budget = 4 * 1024 * 1024;
        if (bytes.size() <= budget) {
            // The cache is emptied whole, not entry by entry, once it holds 64 values or the new
            // one would pass the budget. For example, 3.5 MiB cached plus a 1 MiB blob clears it,
            // leaving just the new 1 MiB.
            if (m_blobCache.size() >= 64 || m_blobCacheBytes + bytes.size() > budget) {
                m_blobCache.clear();
                m_blobCacheBytes = 0;
            }
            m_blobCache.insert(ref, bytes);
            m_blobCacheBytes += bytes.size();
        }
    }
    // Memo text is decoded with the dataset's encoding on each read, while the cache keeps raw
    // bytes.
    if (f.DataType() == TFieldType::ftMemo) return decodeText(bytes.constData(), bytes.size(), Encoding());
    return bytes;
}
