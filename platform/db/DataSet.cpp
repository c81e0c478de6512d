/*
 * Implements the base dataset: rows are kept encoded in a RowStore through the RowLayout, with a
 * cursor (m_cur plus the Bof/Eof flags) over them. Rows are pulled from the subclass on demand by
 * ensureRow and fetchRest. The browse/edit/insert state keeps a canonical edit buffer that Post
 * encodes back into the row store. View signals are emitted only while the disable count is zero,
 * and the Event callbacks fire around each operation in before/after pairs.
 */
#include "DataSet.h"

#include "IBError.h"

#include <algorithm>

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

TDataSet::~TDataSet() = default;

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckCanModify() const {
    if (ReadOnly()) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

// The default is for datasets that never store references. Any subclass that stores them must
// override this.
QVariant TDataSet::InternalReadDeferred(int field, const QByteArray&) const {
    throw EDatabaseError(QStringLiteral("The value of field '%1' cannot be read").arg(Fields(field).FieldName()));
}

QVariant TDataSet::valueOf(int row, int field) const {
    const char* data = m_rows.Row(row);
    // A field held as a reference is resolved through the subclass; otherwise it is decoded from
    // the row bytes.
    if (m_layout.IsDeferred(data, field)) return InternalReadDeferred(field, m_layout.DeferredRef(data, field));
    return m_layout.Decode(data, field, m_encoding);
}

std::vector<QVariant> TDataSet::valuesOf(int row) const {
    std::vector<QVariant> out;
    out.reserve(static_cast<size_t>(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i) out.push_back(valueOf(row, i));
    return out;
}

void TDataSet::setState(TDataSetState s) {
    // Setting the state it already has emits nothing.
    if (m_state == s) return;
    m_state = s;
    if (!ControlsDisabled()) emit stateChanged();
}

void TDataSet::SetFieldDefs(std::vector<TFieldDef> defs) {
    m_defs = std::move(defs);
    m_fields.clear();
    m_fieldIndex.clear();
    for (size_t i = 0; i < m_defs.size(); ++i) {
        m_fields.push_back(std::make_unique<TField>(this, static_cast<int>(i), m_defs[i]));
        const QString key = m_defs[i].Name.toUpper();
        // Keys are upper-cased, and a later duplicate name keeps the first index, so lookups are
        // case-insensitive and the first match wins.
        if (!m_fieldIndex.contains(key)) m_fieldIndex.insert(key, static_cast<int>(i));
    }
    // The layout must be rebuilt before any row is stored, because rows are encoded and decoded
    // against it.
    m_layout.Build(m_defs);
}

TField& TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("Field index out of range: %1").arg(index));
    return *m_fields[static_cast<size_t>(index)];
}

TField* TDataSet::FindField(const QString& name) const {
    const auto it = m_fieldIndex.constFind(name.trimmed().toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[static_cast<size_t>(*it)].get();
}

TField& TDataSet::FieldByName(const QString& name) const {
    TField* f = FindField(name);
    if (!f) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

QStringList TDataSet::FieldNames() const {
    QStringList out;
    for (const TFieldDef& d : m_defs) out << d.Name;
    return out;
}

void TDataSet::Open() {
    if (Active()) return;
    // Rows and cursor are reset before InternalOpen, so a subclass that fetches during open
    // appends to an empty store.
    fire(BeforeOpen);
    m_rows.Clear();
    m_cur = -1;
    m_modified = false;
    InternalOpen();
    // The state is assigned directly instead of through setState, so stateChanged is emitted once,
    // together with opened and dataChanged.
    m_state = TDataSetState::dsBrowse;
    // The first row is fetched so that the cursor can land on it.
    ensureRow(0);
    m_cur = m_rows.Empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.Empty();
    if (!ControlsDisabled()) {
        emit opened();
        emit stateChanged();
        emit dataChanged();
    }
    fire(AfterOpen);
    fire(AfterScroll);
}

void TDataSet::Close() {
    if (!Active()) return;
    fire(BeforeClose);
    m_editValues.clear();
    m_oldValues.clear();
    m_modified = false;
    // The state becomes inactive before InternalClose. If InternalClose throws, the rows are still
    // cleared and the exception goes on, without signals or AfterClose.
    m_state = TDataSetState::dsInactive;
    try {
        InternalClose();
    } catch (...) {
        m_rows.Clear();
        m_cur = -1;
        throw;
    }
    m_rows.Clear();
    m_cur = -1;
    m_bof = m_eof = true;
    if (!ControlsDisabled()) {
        emit closed();
        emit stateChanged();
        emit dataChanged();
    }
    fire(AfterClose);
}

// Fetches only the shortfall each round: holding 10 rows, index 14 asks for 5. A fetch that brings
// nothing ends the loop so it cannot spin. Answers whether the row is now held.
bool TDataSet::ensureRow(int index) {
    while (m_rows.Count() <= index && InternalCanFetch()) {
        const int before = m_rows.Count();
        const int want = index + 1 - before;
        const int got = InternalFetch(want);
        if (got > 0 && !ControlsDisabled()) emit rowsAdded(before, before + got - 1);
        if (got <= 0) break;
    }
    return index < m_rows.Count();
}

bool TDataSet::CanFetchMore() const { return Active() && InternalCanFetch(); }

int TDataSet::FetchMore(int n) {
    if (!Active() || n <= 0) return 0;
    const int before = RecordCount();
    // Holding 100 rows, n = 50 asks for row 149, so up to 50 arrive.
    ensureRow(before + n - 1);
    return RecordCount() - before;
}

void TDataSet::fetchRest(const std::function<void(int)>& progress) {
    while (InternalCanFetch()) {
        const int before = RecordCount();
        // Rows are fetched in blocks of 4096, and progress is called with the total held after
        // each block.
        const int got = InternalFetch(4096);
        if (got > 0 && !ControlsDisabled()) emit rowsAdded(before, before + got - 1);
        if (got <= 0) break;
        if (progress) progress(RecordCount());
    }
}

int TDataSet::findAgain(const std::vector<QVariant>& was, const std::vector<bool>& compared, int near) const {
    std::vector<int> keys;
    // Only key fields whose value was captured (not a reference) take part in the key match.
    for (const QString& name : m_keyFields)
        if (const TField* f = FindField(name); f && compared[static_cast<size_t>(f->Index())])
            keys.push_back(f->Index());
    auto equal = [&](int row, int field) {
        const char* data = m_rows.Row(row);
        return !m_layout.IsDeferred(data, field) &&
               m_layout.Decode(data, field, m_encoding) == was[static_cast<size_t>(field)];
    };
    int sameKey = -1;
    const int n = m_rows.Count();
    // Outward from where it stood: among rows alike, the nearest.
    for (int d = 0; d < n; ++d) {
        for (int side = d == 0 ? 1 : 0; side < 2; ++side) {
            const int row = side ? near + d : near - d;
            if (row < 0 || row >= n) continue;
            if (!std::all_of(keys.begin(), keys.end(), [&](int k) { return equal(row, k); })) continue;
            bool all = true;
            for (int f = 0; f < FieldCount() && all; ++f)
                all = !compared[static_cast<size_t>(f)] || equal(row, f);
            if (all) return row;
            if (sameKey < 0 && !keys.empty()) sameKey = row;
        }
    }
    return sameKey;
}

void TDataSet::FetchAll(const std::function<void(int)>& progress) {
    CheckActive();
    // The dataset falls back to fetching the remainder in place unless it is browsing with rows
    // still to come and the subclass agrees to restart.
    if (m_state != TDataSetState::dsBrowse || !InternalCanFetch() || !InternalRestartFetch()) {
        fetchRest(progress);
        return;
    }
    // Every row again from the first, perhaps in another order among rows
    // the statement leaves in no defined order: the current row is found
    // again by its values (those held by reference, a blob's id, may differ
    // between statements), and the views hear of the rows once.
    const int was = m_cur;
    std::vector<QVariant> values(static_cast<size_t>(FieldCount()));
    std::vector<bool> compared(static_cast<size_t>(FieldCount()), false);
    if (was >= 0) {
        const char* data = m_rows.Row(was);
        for (int f = 0; f < FieldCount(); ++f) {
            // Fields held as references are not compared, since their value may differ between
            // statements.
            if (m_layout.IsDeferred(data, f)) continue;
            values[static_cast<size_t>(f)] = m_layout.Decode(data, f, m_encoding);
            compared[static_cast<size_t>(f)] = true;
        }
    }
    m_rows.Clear();
    m_cur = -1;  // no current row while they come (a view asking meanwhile)
    // Where the current row now stands: found again, or where it stood (the
    // last row, should the list have become shorter meanwhile).
    const auto placeCurrent = [&] {
        if (was < 0) return false;
        const int found = findAgain(values, compared, std::min(was, m_rows.Count() - 1));
        m_cur = found >= 0 ? found : std::min(was, m_rows.Count() - 1);
        if (m_cur == was) return false;
        m_bof = m_rows.Empty();
        m_eof = found < 0;
        return true;
    };
    // View signals are held back during the re-read so views hear one dataChanged. On failure the
    // cursor is still placed and the views re-enabled before rethrowing.
    DisableControls();
    try {
        fetchRest(progress);
    } catch (...) {
        placeCurrent();
        EnableControls();
        throw;
    }
    const bool moved = placeCurrent();
    EnableControls();
    // Called after EnableControls, so currentChanged actually reaches the views.
    if (moved) scrolled();
}

int TDataSet::FetchNextBlock(int n) {
    CheckActive();
    if (m_state != TDataSetState::dsBrowse)
        throw EDatabaseError(QStringLiteral("Dataset not in browse mode"));
    m_rows.Clear();
    m_cur = -1;
    m_bof = m_eof = true;
    // Views are told the old rows are gone before the new block arrives, and rowsAdded then
    // reports rows from 0.
    if (!ControlsDisabled()) emit dataChanged();
    const int got = FetchMore(n);
    m_cur = got > 0 ? 0 : -1;
    m_eof = got == 0;
    return got;
}

bool TDataSet::IsEmpty() const {
    // A record being inserted counts as content even when no row is stored yet.
    return m_rows.Empty() && m_state != TDataSetState::dsInsert;
}

void TDataSet::scrolled() {
    if (!ControlsDisabled()) emit currentChanged(m_cur);
    fire(AfterScroll);
}

void TDataSet::First() {
    CheckActive();
    // CheckBrowseMode may post a pending edit, and that post can throw before the cursor moves.
    CheckBrowseMode();
    ensureRow(0);
    m_cur = m_rows.Empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.Empty();
    scrolled();
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    // Last fetches every row and may re-read them, which can itself move the cursor and emit
    // currentChanged before this final scroll.
    FetchAll();
    m_cur = m_rows.Count() - 1;
    m_eof = true;
    m_bof = m_rows.Empty();
    scrolled();
}

void TDataSet::Next() {
    CheckActive();
    CheckBrowseMode();
    // With no current row the cursor does not move. At the end only Eof is set, without
    // AfterScroll.
    if (m_cur >= 0 && ensureRow(m_cur + 1)) {
        ++m_cur;
        m_bof = m_eof = false;
        scrolled();
    } else {
        m_eof = true;
    }
}

void TDataSet::Prior() {
    CheckActive();
    CheckBrowseMode();
    // On the first row, or with no current row, only Bof is set.
    if (m_cur > 0) {
        --m_cur;
        m_bof = m_eof = false;
        scrolled();
    } else {
        m_bof = true;
    }
}

int TDataSet::MoveBy(int distance) {
    int moved = 0;
    // Steps one row at a time and stops when a step leaves the cursor where it was. Answers the
    // signed number of rows actually moved.
    while (distance > 0 && !Eof()) {
        const int before = m_cur;
        Next();
        if (m_cur == before) break;
        ++moved;
        --distance;
    }
    while (distance < 0 && !Bof()) {
        const int before = m_cur;
        Prior();
        if (m_cur == before) break;
        --moved;
        ++distance;
    }
    return moved;
}

// Gives 0 when there is no current row.
int TDataSet::RecNo() const { return m_cur + 1; }

void TDataSet::SetRecNo(int recNo) { GotoBookmark(recNo - 1); }

TBookmark TDataSet::GetBookmark() const { return Active() ? m_cur : -1; }

bool TDataSet::BookmarkValid(TBookmark bookmark) {
    // Validating a position fetches rows up to it. The INT_MAX check comes before the narrowing
    // cast.
    return Active() && bookmark >= 0 && bookmark <= INT_MAX && ensureRow(static_cast<int>(bookmark));
}

void TDataSet::GotoBookmark(TBookmark bookmark) {
    CheckActive();
    CheckBrowseMode();
    if (!BookmarkValid(bookmark)) throw EDatabaseError(QStringLiteral("Record not found"));
    m_cur = static_cast<int>(bookmark);
    m_bof = m_eof = false;
    scrolled();
}

bool TDataSet::Locate(const QString& fieldName, const QVariant& value, TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    const TField& f = FieldByName(fieldName);
    const int idx = f.Index();
    QVariant wanted;
    try {
        // The value is converted to the field's canonical form first. A value that cannot be
        // converted matches nothing and leaves the cursor alone.
        wanted = TField::ToCanonical(f.Def(), value);
    } catch (const EConvertError&) {
        return false;
    }
    const bool text = f.DataType() == TFieldType::ftString || f.DataType() == TFieldType::ftMemo;
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // The scan starts at row 0 and fetches as it goes. A null matches only a null. Text fields
    // honour the case option and, with loPartialKey, a prefix. When nothing matches the cursor
    // stays put.
    for (int row = 0; ensureRow(row); ++row) {
        const QVariant v = valueOf(row, idx);
        bool match;
        if (!wanted.isValid() || !v.isValid()) {
            match = !wanted.isValid() && !v.isValid();
        } else if (text) {
            const QString a = v.toString(), b = wanted.toString();
            match = (options & loPartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
        } else {
            match = v == wanted;
        }
        if (match) {
            m_cur = row;
            m_bof = m_eof = false;
            scrolled();
            return true;
        }
    }
    return false;
}

QVariant TDataSet::RowValue(int row, int field) const {
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount()) return QVariant();
    return valueOf(row, field);
}

QVariant TDataSet::FieldValue(int index) const {
    CheckActive();
    // While editing or inserting, values come from the edit buffer rather than the stored row.
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return m_editValues[static_cast<size_t>(index)];
    if (m_cur < 0) return QVariant();
    return valueOf(m_cur, index);
}

void TDataSet::SetFieldValue(int index, QVariant canonical) {
    CheckActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    m_editValues[static_cast<size_t>(index)] = std::move(canonical);
    m_modified = true;
    if (!ControlsDisabled()) emit fieldChanged(index);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        // A modified record is posted, an unmodified one cancelled. Post can throw, leaving the
        // dataset in edit state.
        if (m_modified) Post(); else Cancel();
    }
}

void TDataSet::beginInsert(bool append) {
    CheckActive();
    CheckCanModify();
    CheckBrowseMode();
    fire(BeforeInsert);
    // Appending fetches every row first, so that the new row lands at the true end.
    if (append) FetchAll();
    m_savedCur = m_cur;
    // Inserting takes the current row's position, or the end when there is no current row. Cancel
    // returns the cursor to m_savedCur.
    m_insertPos = append || m_cur < 0 ? m_rows.Count() : m_cur;
    m_editValues.assign(m_defs.size(), QVariant());
    m_oldValues.assign(m_defs.size(), QVariant());
    setState(TDataSetState::dsInsert);
    // Modified is cleared before OnNewRecord, so defaults set there through SetFieldValue count as
    // changes and make CheckBrowseMode post the record.
    m_modified = false;
    fire(OnNewRecord);
    fire(AfterInsert);
}

void TDataSet::Append() { beginInsert(true); }

void TDataSet::Insert() { beginInsert(false); }

void TDataSet::Edit() {
    CheckActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) return;
    // Editing an empty dataset starts an insert instead.
    if (m_rows.Empty()) {
        Insert();
        return;
    }
    CheckCanModify();
    fire(BeforeEdit);
    // The old values are kept for InternalPost and the edit buffer starts as a copy of them.
    m_oldValues = valuesOf(m_cur);
    m_editValues = m_oldValues;
    setState(TDataSetState::dsEdit);
    m_modified = false;
    fire(AfterEdit);
}

void TDataSet::checkRequired() const {
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const TField& f = *m_fields[i];
        if (!f.Required()) continue;
        const QVariant& v = m_editValues[i];
        // An empty text is no value either for a required field.
        if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f.FieldName()));
    }
}

void TDataSet::Post() {
    CheckActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert) return;
    const bool inserting = m_state == TDataSetState::dsInsert;
    fire(BeforePost);
    // Runs before the required check, so values filled here (a generated key) count. The buffers
    // are cleared only after InternalPost, so if either step throws the record stays in edit or
    // insert state.
    InternalBeforePost(inserting);
    checkRequired();
    std::vector<QVariant> values = m_editValues;
    InternalPost(inserting, values, m_oldValues);
    QByteArray row = m_layout.Encode(values, m_encoding);
    m_editValues.clear();
    m_oldValues.clear();
    m_modified = false;
    if (inserting) {
        // The insert position is clamped in case rows were removed meanwhile.
        const int pos = std::min(m_insertPos, m_rows.Count());
        m_rows.Insert(pos, row);
        m_cur = pos;
        m_bof = m_eof = false;
        setState(TDataSetState::dsBrowse);
        if (!ControlsDisabled()) emit rowInserted(pos);
    } else {
        m_rows.Replace(m_cur, row);
        setState(TDataSetState::dsBrowse);
        if (!ControlsDisabled()) emit rowChanged(m_cur);
    }
    fire(AfterPost);
}

void TDataSet::Cancel() {
    CheckActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert) return;
    fire(BeforeCancel);
    // Cancelling an insert puts the cursor back where it stood.
    if (m_state == TDataSetState::dsInsert) m_cur = m_savedCur;
    m_editValues.clear();
    m_oldValues.clear();
    m_modified = false;
    setState(TDataSetState::dsBrowse);
    // Views redraw the row from its stored values, discarding what was shown while editing.
    if (!ControlsDisabled() && m_cur >= 0) emit rowChanged(m_cur);
    fire(AfterCancel);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting while inserting cancels the unsaved record instead.
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (m_rows.Empty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    CheckCanModify();
    // A pending edit is cancelled first, so the subclass deletes using the stored values.
    if (m_state == TDataSetState::dsEdit) Cancel();
    fire(BeforeDelete);
    InternalDelete(valuesOf(m_cur));
    const int removed = m_cur;
    m_rows.Remove(removed);
    if (!ControlsDisabled()) emit rowRemoved(removed);
    // A row is fetched to fill the removed position, then the cursor is clamped: with 3 rows,
    // deleting row 2 leaves the cursor on 1. Bof and Eof are set only when no row remains.
    ensureRow(removed);
    if (m_cur >= m_rows.Count()) m_cur = m_rows.Count() - 1;
    m_eof = m_rows.Empty();
    m_bof = m_rows.Empty();
    fire(AfterDelete);
    scrolled();
}

void TDataSet::ReplaceRow(int row, const QByteArray& data) {
    m_rows.Replace(row, data);
    if (!ControlsDisabled()) emit rowChanged(row);
}

void TDataSet::EnableControls() {
    // Calls nest, so only the outermost call emits dataChanged. A call made at zero does nothing.
    if (m_disableCount > 0 && --m_disableCount == 0) emit dataChanged();
}
