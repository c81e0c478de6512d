#pragma once

#include "Field.h"
#include "RowStore.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A bookmark is the position of a row in the dataset's rows (-1: none).
using TBookmark = qint64;

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// The dataset both the Firebird queries and the memory table stand on: rows
// held compactly (RowLayout), a cursor, fields by name, and the state machine
// browse / edit / insert with its events.
//
// Cursor semantics: Open leaves the cursor on the first row; Next past the
// last row sets Eof, Prior before the first sets Bof; First sets Bof, Last
// sets Eof. Moving the cursor while editing posts a modified record first
// and cancels an unmodified one. RecNo is the 1-based position of the
// current row (0 when there is none), as the components have always counted.
//
// Rows may arrive in blocks (a Firebird cursor): the dataset asks its
// subclass for more as the cursor moves past what it holds, and grid models
// ask with FetchMore / CanFetchMore.
class TDataSet : public QObject {
    Q_OBJECT
public:
    using Event = std::function<void(TDataSet&)>;

    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    // Life cycle.
    void Open();
    void Close();
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    void SetActive(bool on) { on ? Open() : Close(); }
    TDataSetState State() const { return m_state; }
    // How its text travels (a query's: its connection's, once open): the
    // characters an editor of its text fields may take.
    TextEncoding Encoding() const { return m_encoding; }

    // Navigation.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    int RecNo() const;
    void SetRecNo(int recNo);
    // Rows held so far (all rows once everything is fetched).
    int RecordCount() const { return m_rows.Count(); }

    // Incremental fetching.
    bool CanFetchMore() const;
    // Fetches up to n more rows; answers how many arrived.
    int FetchMore(int n);
    // Fetches every row still to come; `progress`, when given, hears how
    // many rows are held after each block, so a long read can show it.
    void FetchAll(const std::function<void(int)>& progress = {});
    // The fields that name a row's record (a list's key). When FetchAll
    // reads the rows again (InternalRestartFetch), the current row is the
    // row of the same values, or failing that (the record changed meanwhile)
    // of the same key, nearest where it stood; without either it keeps its
    // position.
    void SetKeyFields(const QStringList& names) { m_keyFields = names; }
    const QStringList& KeyFields() const { return m_keyFields; }
    // One pass over a long result (an export) without holding all of it:
    // forgets the rows held so far and fetches up to n rows after them, which
    // become rows 0 on (RowValue), the cursor on the first. Answers how many
    // arrived, 0 at the end. In browse state only; views see the rows go
    // (dataChanged) and the new ones arrive.
    int FetchNextBlock(int n);

    // Bookmarks are row positions.
    TBookmark GetBookmark() const;
    // Throws EDatabaseError when the position holds no row.
    void GotoBookmark(TBookmark bookmark);
    bool BookmarkValid(TBookmark bookmark);
    // Moves to the first row whose field equals value; answers whether found.
    bool Locate(const QString& fieldName, const QVariant& value, TLocateOptions options = 0);

    // Fields (by name: case-insensitive, first match wins).
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TField& Fields(int index) const;
    TField& FieldByName(const QString& name) const;
    TField* FindField(const QString& name) const;
    QStringList FieldNames() const;

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return m_modified; }
    // Posts a modified record, cancels an unmodified one.
    void CheckBrowseMode();
    bool CanModify() const { return !ReadOnly(); }
    virtual bool ReadOnly() const { return false; }

    // Read access for views without moving the cursor. Row in [0, RecordCount).
    // A value the row holds as a reference is read here (and may throw, see
    // InternalReadDeferred).
    QVariant RowValue(int row, int field) const;
    int CurrentRow() const { return m_cur; }

    // While disabled, no view signal is sent; EnableControls sends dataChanged.
    void DisableControls() { ++m_disableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // The dataset's value access used by TField.
    QVariant FieldValue(int index) const;
    void SetFieldValue(int index, QVariant canonical);

    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit, BeforePost, AfterPost;
    Event BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    Event AfterScroll;

signals:
    void opened();
    void closed();
    void stateChanged();
    // Rows [first, last] were added at the end (fetched or appended).
    void rowsAdded(int first, int last);
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    // A field of the record being edited changed.
    void fieldChanged(int field);
    // Anything may have changed (after EnableControls).
    void dataChanged();

protected:
    // Subclass duties. InternalOpen sets the field definitions (SetFieldDefs)
    // and gets ready to deliver rows.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Appends up to maxRows rows with StoreFetchedRow; answers how many.
    virtual int InternalFetch(int maxRows) { return 0; }
    virtual bool InternalCanFetch() const { return false; }
    // Runs before the required-field check of a post (a generator fills the key here).
    virtual void InternalBeforePost(bool inserting) {}
    // Writes the record; may replace values with what the database answers.
    virtual void InternalPost(bool inserting, std::vector<QVariant>& values,
                              const std::vector<QVariant>& oldValues) {}
    virtual void InternalDelete(const std::vector<QVariant>& values) {}
    // Throws when the dataset cannot be changed.
    virtual void CheckCanModify() const;
    // The value of a field that a row holds as a reference (stored by
    // StoreFetchedRow, see RowLayout): a subclass that stores references
    // reads them here; throws EDatabaseError when it can no longer be read.
    virtual QVariant InternalReadDeferred(int field, const QByteArray& ref) const;

    void SetFieldDefs(std::vector<TFieldDef> defs);
    const std::vector<TFieldDef>& CurrentFieldDefs() const { return m_defs; }
    const RowLayout& Layout() const { return m_layout; }
    void StoreFetchedRow(const QByteArray& row) { m_rows.Append(row); }
    void SetEncoding(TextEncoding enc) { m_encoding = enc; }
    // Canonical values of the record being edited (edit or insert state).
    std::vector<QVariant>& EditValues() { return m_editValues; }
    void CheckActive() const;
    // Replaces the row at position row (used by a refresh).
    void ReplaceRow(int row, const QByteArray& data);
    // FetchAll asks this first, in browse mode with rows still to come: a
    // subclass that can give the same rows more cheaply read whole may put
    // a cursor that delivers them all from the first in place of its own
    // and answer true; the rows fetched so far are then dropped and read
    // again (the current row found again, see SetKeyFields).
    virtual bool InternalRestartFetch() { return false; }
    void fire(const Event& e) { if (e) e(*this); }

private:
    // A row's value, references resolved.
    QVariant valueOf(int row, int field) const;
    std::vector<QVariant> valuesOf(int row) const;
    bool ensureRow(int index);
    void fetchRest(const std::function<void(int)>& progress = {});
    // Where the row whose values were `was` stands among the rows held now.
    int findAgain(const std::vector<QVariant>& was, const std::vector<bool>& compared, int near) const;
    void setState(TDataSetState s);
    void scrolled();
    void beginInsert(bool append);
    void checkRequired() const;

    TDataSetState m_state = TDataSetState::dsInactive;
    std::vector<TFieldDef> m_defs;
    std::vector<std::unique_ptr<TField>> m_fields;
    QHash<QString, int> m_fieldIndex;
    RowLayout m_layout;
    TextEncoding m_encoding = TextEncoding::Utf8;
    RowStore m_rows;
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    std::vector<QVariant> m_editValues;
    std::vector<QVariant> m_oldValues;
    int m_insertPos = -1;
    int m_savedCur = -1;
    int m_disableCount = 0;
    QStringList m_keyFields;
};

// The views of a dataset get no signal while it lives (DisableControls), and
// are put back on however the scope ends.
class TDisabledControls {
public:
    explicit TDisabledControls(TDataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.DisableControls(); }
    ~TDisabledControls() { m_dataSet.EnableControls(); }
    TDisabledControls(const TDisabledControls&) = delete;
    TDisabledControls& operator=(const TDisabledControls&) = delete;

private:
    TDataSet& m_dataSet;
};
