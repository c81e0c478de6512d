/*
 * Adds writable SQL to TIBQuery. The insert, modify, delete, refresh and generator statements are
 * prepared on first use and kept per Kind, then re-prepared when their text changes or they are no
 * longer prepared. A post runs the insert or modify statement, binding each marker to a field
 * value, an OLD_ original value or a query parameter. It then reruns the refresh statement to pull
 * server-side values back into the row. Before an insert, a generator can fill an empty field.
 * Kept statements are dropped when the database closes or the connection is lost, and OpenCursor
 * ends every result set however reading stops.
 */
#include "IBDataSet.h"

#include "FbApi.h"
#include "IBError.h"
#include "IBMessage.h"

using namespace fbapi;

namespace {

// An open result set that is closed (or at least released) however the
// reading ends: a cursor left open on a kept statement makes its next use
// fail with "attempt to reopen an open cursor".
class OpenCursor {
public:
    explicit OpenCursor(Firebird::IResultSet* rs) : m_rs(rs) {}
    ~OpenCursor() {
        // A local Status keeps the destructor from disturbing the caller's status; a close error
        // is not checked, so the destructor never throws.
        Status st;
        m_rs->close(&st);
        // On success, close() also frees the interface, so release() is needed only when close
        // failed.
        if (st.failed()) m_rs->release();
    }
    OpenCursor(const OpenCursor&) = delete;
    OpenCursor& operator=(const OpenCursor&) = delete;
    Firebird::IResultSet* operator->() const { return m_rs; }

private:
    Firebird::IResultSet* m_rs;
};

}  // namespace

TIBDataSet::TIBDataSet(QObject* parent) : TIBQuery(parent) {}

TIBDataSet::~TIBDataSet() = default;

void TIBDataSet::SetInsertSQL(const QString& sql) { m_insertSQL = sql; }
void TIBDataSet::SetModifySQL(const QString& sql) { m_modifySQL = sql; }
void TIBDataSet::SetDeleteSQL(const QString& sql) { m_deleteSQL = sql; }
void TIBDataSet::SetRefreshSQL(const QString& sql) { m_refreshSQL = sql; }

void TIBDataSet::DatabaseClosing() {
    // Kept statements are freed before the base class handles the close.
    for (auto& s : m_statements) s.reset();
    TIBQuery::DatabaseClosing();
}

void TIBDataSet::ConnectionLost() {
    for (auto& s : m_statements) s.reset();
    TIBQuery::ConnectionLost();
}

IBStatement& TIBDataSet::statement(Kind kind, const QString& sql) {
    std::unique_ptr<IBStatement>& s = m_statements[kind];
    // A statement is re-prepared when none exists, when it is no longer prepared, or when the SQL
    // differs from the text last prepared for this kind.
    if (!s || !s->Prepared() || m_preparedText[kind] != sql) {
        auto fresh = std::make_unique<IBStatement>();
        // The new statement replaces the old one only after Prepare succeeds, so a failed prepare
        // leaves the previous statement in place.
        fresh->Prepare(CheckDatabase(), CheckTransaction(), sql, true);
        s = std::move(fresh);
        m_preparedText[kind] = sql;
    }
    return *s;
}

std::vector<BindValue> TIBDataSet::bindFor(const IBStatement& stmt, const std::vector<QVariant>& values,
                                           const std::vector<QVariant>& oldValues) const {
    std::vector<BindValue> out;
    const auto& defs = CurrentFieldDefs();
    // Markers are resolved in order. A field of that exact name wins, then OLD_ plus a field name
    // reads oldValues, then a query parameter; anything else throws. For example, OLD_ID binds the
    // original value of field ID.
    for (const QString& name : stmt.Markers()) {
        const TField* f = FindField(name);
        const std::vector<QVariant>* source = &values;
        if (!f && name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            f = FindField(name.mid(4));
            source = &oldValues;
        }
        if (f) {
            const size_t i = static_cast<size_t>(f->Index());
            // Both value vectors are indexed by field index, so each must hold an entry for every
            // field.
            out.push_back(ibmsg::BindFromField(defs[i], (*source)[i]));
            continue;
        }
        if (const TParam* p = const_cast<TIBDataSet*>(this)->Params().FindParam(name)) {
            out.push_back(p->Bound());
            continue;
        }
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    }
    return out;
}

void TIBDataSet::execWrite(Kind kind, const QString& sql, const std::vector<QVariant>& values,
                           const std::vector<QVariant>& oldValues, const char* what) {
    // Missing or blank SQL throws, naming the statement kind.
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No %1 statement for this dataset").arg(QLatin1String(what)));
    TIBDatabase& db = CheckDatabase();
    TIBTransaction& tra = CheckTransaction();
    IBStatement& stmt = statement(kind, sql);
    db.OnServer([&] {
        ibmsg::InputMessage in;
        ibmsg::BuildInput(db, tra.Handle(), stmt.InputMetadata(), bindFor(stmt, values, oldValues), stmt.Markers(),
                          in);
        // The write is noted before execute, so it is recorded even when the execute fails.
        tra.NoteWrite();
        Status st;
        stmt.Handle()->execute(&st, tra.Handle(), in.metadata(), in.data(), nullptr, nullptr);
        st.check();
    });
}

void TIBDataSet::InternalBeforePost(bool inserting) {
    // This runs only on insert, with both the generator and field names set, and only when the
    // field is still NULL, so a value the user set is kept.
    if (!inserting || m_generator.Generator.isEmpty() || m_generator.Field.isEmpty()) return;
    TField& f = FieldByName(m_generator.Field);
    if (!f.IsNull()) return;
    TIBDatabase& db = CheckDatabase();
    TIBTransaction& tra = CheckTransaction();
    // With Generator G and IncrementBy 1, the text is "select gen_id(G, 1) from rdb$database";
    // changing the increment changes the text and forces a new prepare.
    const QString sql = QStringLiteral("select gen_id(%1, %2) from rdb$database")
                            .arg(m_generator.Generator).arg(m_generator.IncrementBy);
    IBStatement& stmt = statement(kGenerator, sql);
    Status st;
    Firebird::IMessageMetadata* out = stmt.OutputMetadata();
    // The output buffer is sized from the output message length before any server call.
    std::vector<unsigned char> buf(out->getMessageLength(&st));
    st.check();
    db.OnServer([&] {
        Firebird::IResultSet* opened = stmt.Handle()->openCursor(&st, tra.Handle(), nullptr, nullptr, out, 0);
        st.check();
        // The result set is wrapped only after openCursor succeeded, so an open failure throws
        // with nothing to close.
        OpenCursor rs(opened);
        const int rc = rs->fetchNext(&st, buf.data());
        st.check();
        if (rc != Firebird::IStatus::RESULT_OK)
            throw EDatabaseError(QStringLiteral("Generator %1 returned no value").arg(m_generator.Generator));
    });
    // Only the first column is decoded, and SetValue converts it to the field's type.
    const auto cols = ibmsg::DescribeColumns(out);
    const QVariant v = ibmsg::ReadValue(cols.at(0), buf.data(), db.Handle(), tra.Handle(), db.Encoding());
    f.SetValue(v);
}

bool TIBDataSet::refreshValues(std::vector<QVariant>& values) {
    // With no refresh SQL, nothing is read and values stay as posted.
    if (m_refreshSQL.trimmed().isEmpty()) return false;
    TIBDatabase& db = CheckDatabase();
    TIBTransaction& tra = CheckTransaction();
    IBStatement& stmt = statement(kRefresh, m_refreshSQL);
    Status st;
    Firebird::IMessageMetadata* out = stmt.OutputMetadata();
    std::vector<unsigned char> buf(out->getMessageLength(&st));
    st.check();
    return db.OnServer([&] {
        ibmsg::InputMessage in;
        // The row is passed as both current and old values, so OLD_ markers see the values just
        // posted.
        ibmsg::BuildInput(db, tra.Handle(), stmt.InputMetadata(), bindFor(stmt, values, values), stmt.Markers(), in);
        Firebird::IResultSet* opened =
            stmt.Handle()->openCursor(&st, tra.Handle(), in.metadata(), in.data(), out, 0);
        st.check();
        OpenCursor rs(opened);
        const int rc = rs->fetchNext(&st, buf.data());
        st.check();
        // If no row comes back, the result is false and values are left unchanged.
        if (rc != Firebird::IStatus::RESULT_OK) return false;
        const auto cols = ibmsg::DescribeColumns(out);
        for (const auto& c : cols) {
            const TField* f = FindField(c.name);
            // Result columns that match no field are skipped.
            if (!f) continue;
            const QVariant v = ibmsg::ReadValue(c, buf.data(), db.Handle(), tra.Handle(), db.Encoding());
            QVariant& target = values[static_cast<size_t>(f->Index())];
            // The column's scale is negated to give digits after the point. A value of 12345 with
            // column scale -2 becomes 1234500 for a Scale 4 ftBCD field; any other field kind
            // receives the text "123.45" through ToCanonical.
            if (c.fieldType == TFieldType::ftBCD && v.isValid()) {
                target = f->DataType() == TFieldType::ftBCD
                             ? QVariant(static_cast<qlonglong>(Rescale(v.toLongLong(), -c.scale, f->Scale())))
                             : TField::ToCanonical(f->Def(), QVariant(ScaledToString(v.toLongLong(), -c.scale)));
            } else {
                // A value whose kind already matches the field is kept as read; otherwise it is
                // converted.
                target = c.fieldType == f->DataType() ? v : TField::ToCanonical(f->Def(), v);
            }
        }
        return true;
    });
}

void TIBDataSet::InternalPost(bool inserting, std::vector<QVariant>& values,
                              const std::vector<QVariant>& oldValues) {
    if (inserting)
        execWrite(kInsert, m_insertSQL, values, oldValues, "insert");
    else
        execWrite(kModify, m_modifySQL, values, oldValues, "modify");
    // The refresh result is ignored; with no refresh SQL, the posted values stand.
    refreshValues(values);
}

void TIBDataSet::InternalDelete(const std::vector<QVariant>& values) {
    // The row values serve as both current and OLD_ values.
    execWrite(kDelete, m_deleteSQL, values, values, "delete");
}

void TIBDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    const int row = CurrentRow();
    // Without a current row, there is nothing to refresh.
    if (row < 0) return;
    std::vector<QVariant> values;
    for (int i = 0; i < FieldCount(); ++i) values.push_back(RowValue(row, i));
    // The row is replaced only when the refresh statement returned a row; the values are
    // re-encoded through the dataset's layout and encoding.
    if (refreshValues(values)) ReplaceRow(row, Layout().Encode(values, Encoding()));
}
