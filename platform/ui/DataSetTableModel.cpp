/*
 * Presents a TDataSet to Qt's views as a flat table: one row per record the dataset holds and one
 * column per TGridColumn, each column bound by name to a field index. SetDataSet and SetColumns
 * reset the model and call rebind; after that the dataset's signals keep the model in step, with
 * syncRows adding or dropping rows only at the end and dataChanged marking rows whose contents
 * moved. data and DisplayText read values through rawValue and format them per field type and
 * column format. setData writes an edit by moving the dataset's cursor to the row and entering
 * edit state. canFetchMore and fetchMore let a view pull rows in blocks, which come back through
 * rowsAdded.
 */
#include "DataSetTableModel.h"

#include "DataSet.h"
#include "FormatSettings.h"
#include "Guarded.h"

#include <QDateTime>

TDataSetTableModel::TDataSetTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

TDataSetTableModel::~TDataSetTableModel() = default;

void TDataSetTableModel::SetDataSet(TDataSet* dataSet)
{
    // The reset brackets the whole switch, so views see no rows or columns of the old dataset
    // under the new one; the old dataset's connections are dropped so its signals no longer reach
    // this model.
    beginResetModel();
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    // A null or inactive dataset gives a model with columns but no rows; m_open records whether
    // rows are being shown.
    m_open = dataSet && dataSet->Active();
    // Columns and field bindings must exist before rows are counted, since automatic columns come
    // from the dataset's fields.
    rebind();
    m_rows = m_open ? dataSet->RecordCount() : 0;
    connectDataSet();
    endResetModel();
}

void TDataSetTableModel::connectDataSet()
{
    TDataSet* ds = m_dataSet;
    if (!ds)
        return;
    m_connections << connect(ds, &TDataSet::opened, this, &TDataSetTableModel::onOpened);
    m_connections << connect(ds, &TDataSet::closed, this, &TDataSetTableModel::onClosed);
    m_connections << connect(ds, &TDataSet::rowsAdded, this, &TDataSetTableModel::onRowsAdded);
    m_connections << connect(ds, &TDataSet::rowInserted, this, &TDataSetTableModel::onRowInserted);
    m_connections << connect(ds, &TDataSet::rowRemoved, this, &TDataSetTableModel::onRowRemoved);
    m_connections << connect(ds, &TDataSet::rowChanged, this, &TDataSetTableModel::onRowChanged);
    m_connections << connect(ds, &TDataSet::fieldChanged, this, &TDataSetTableModel::onEditChanged);
    m_connections << connect(ds, &TDataSet::stateChanged, this, &TDataSetTableModel::onEditChanged);
    // A wholesale change: the open state is reconciled first, then every cell is marked changed.
    // Resynced is sent in every branch so views can fetch and fit again.
    m_connections << connect(ds, &TDataSet::dataChanged, this, [this] {
        TDataSet* d = m_dataSet;
        if (!d || !d->Active()) {
            if (m_open)
                onClosed();
        } else if (!m_open) {
            onOpened();
        } else {
            syncRows();
            if (m_rows > 0 && columnCount() > 0)
                emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        }
        emit Resynced();
    });
}

void TDataSetTableModel::SetColumns(std::vector<TGridColumn> columns)
{
    beginResetModel();
    // An empty list means automatic columns: one per dataset field, rebuilt by rebind from the
    // field names.
    m_autoColumns = columns.empty();
    m_columns = std::move(columns);
    rebind();
    endResetModel();
}

int TDataSetTableModel::ColumnOfField(const QString& fieldName) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // Field names match case-insensitively; with duplicates the first column wins, and -1
        // means no column shows the field.
        if (m_columns[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool TDataSetTableModel::fieldsChanged() const
{
    TDataSet* ds = m_dataSet;
    // No dataset counts as changed fields.
    return !ds || ds->FieldNames() != m_boundFieldNames;
}

void TDataSetTableModel::rebind()
{
    TDataSet* ds = m_dataSet;
    // The names are kept so onOpened can tell whether a reopened dataset brought the same fields.
    m_boundFieldNames = ds ? ds->FieldNames() : QStringList();
    if (m_autoColumns) {
        m_columns.clear();
        for (const QString& name : std::as_const(m_boundFieldNames)) {
            TGridColumn c;
            c.FieldName = name;
            m_columns.push_back(c);
        }
    }
    // Bindings are reset before matching, so a column whose field the dataset lacks keeps the
    // default binding.
    m_bound.assign(m_columns.size(), Bound{});
    if (!ds)
        return;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (const TField* f = ds->FindField(m_columns[i].FieldName))
            m_bound[i].field = f->Index();
    }
}

void TDataSetTableModel::onOpened()
{
    TDataSet* ds = m_dataSet;
    if (!ds)
        return;
    // Automatic columns over different fields may change the column count, so only a full reset is
    // correct here.
    if (m_autoColumns && fieldsChanged()) {
        beginResetModel();
        m_open = true;
        rebind();
        m_rows = ds->RecordCount();
        endResetModel();
        return;
    }
    // The same columns: keep them (and the view's widths), bind the fields
    // again (a new text may order them differently) and insert the rows.
    if (m_rows > 0) {
        // The old rows go before rebind, so no view reads a row through the new field indexes
        // while it still counts old rows.
        beginRemoveRows(QModelIndex(), 0, m_rows - 1);
        m_rows = 0;
        endRemoveRows();
    }
    rebind();
    m_open = true;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    syncRows();
}

void TDataSetTableModel::onClosed()
{
    // m_open is cleared before endRemoveRows so a view querying during the removal gets no values;
    // the later line covers a closed model with no rows.
    if (m_rows > 0) {
        beginRemoveRows(QModelIndex(), 0, m_rows - 1);
        m_rows = 0;
        m_open = false;
        endRemoveRows();
    }
    m_open = false;
}

void TDataSetTableModel::syncRows()
{
    // A view may fetch rows while it is told of a change (a model tester
    // does): the dataset then holds more than was counted, so count again
    // until both agree.
    for (;;) {
        TDataSet* ds = m_dataSet;
        // The target is 0 when the model is closed or the dataset inactive. Example: 100 rows
        // shown, the dataset holds 150, so rows 100..149 are inserted; if a view fetches during
        // that and the dataset reaches 250, the next pass inserts 150..249.
        const int want = ds && m_open && ds->Active() ? ds->RecordCount() : 0;
        if (want > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, want - 1);
            m_rows = want;
            endInsertRows();
        } else if (want < m_rows) {
            beginRemoveRows(QModelIndex(), want, m_rows - 1);
            m_rows = want;
            endRemoveRows();
        } else {
            return;
        }
    }
}

void TDataSetTableModel::onRowsAdded(int, int)
{
    // Rows only ever arrive at the end; whatever the dataset holds now is shown.
    if (m_open)
        syncRows();
}

// The dataset tells of a row inserted or removed after the fact, when its rows
// have already moved; the model shows that as rows added or dropped at the end
// and the rows from the change on as changed, which the views (and their
// persistent indexes) can follow.
void TDataSetTableModel::onRowInserted(int row)
{
    onRowsMoved(row);
}

void TDataSetTableModel::onRowRemoved(int row)
{
    onRowsMoved(row);
}

void TDataSetTableModel::onRowsMoved(int row)
{
    if (!m_open || !m_dataSet)
        return;
    syncRows();
    // A negative row is treated as a change from the top.
    if (row < 0)
        row = 0;
    // Example: a row inserted at position 3 of 10 makes syncRows add row 10, then rows 3..10 are
    // reported changed.
    if (row < m_rows && columnCount() > 0)
        emit dataChanged(index(row, 0), index(m_rows - 1, columnCount() - 1));
}

void TDataSetTableModel::onRowChanged(int row)
{
    // Rows outside the model are ignored.
    if (row >= 0 && row < m_rows && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TDataSetTableModel::onEditChanged()
{
    TDataSet* ds = m_dataSet;
    // Field edits and state changes only repaint the dataset's current row.
    if (ds && m_open)
        onRowChanged(ds->CurrentRow());
}

QVariant TDataSetTableModel::rawValue(int row, int field) const
{
    TDataSet* ds = m_dataSet;
    // Both counts are checked because m_rows can lag the dataset's RecordCount between a change
    // and syncRows.
    if (!ds || !m_open || field < 0 || row < 0 || row >= m_rows || row >= ds->RecordCount())
        return {};
    // While editing, the current row shows the edit buffer rather than the stored row.
    if (ds->State() == TDataSetState::dsEdit && row == ds->CurrentRow())
        return ds->FieldValue(field);
    return ds->RowValue(row, field);
}

QVariant TDataSetTableModel::Value(int row, const QString& fieldName) const
{
    TDataSet* ds = m_dataSet;
    if (!ds)
        return {};
    const TField* f = ds->FindField(fieldName);
    return f ? rawValue(row, f->Index()) : QVariant();
}

QString TDataSetTableModel::formatValue(const TField& field, const QVariant& v, const TGridColumn& c) const
{
    // Null shows blank unless NullAsZero is set on a numeric field; the zero is then formatted by
    // the same path, so the display format still applies.
    if (!v.isValid() || v.isNull()) {
        if (!c.NullAsZero)
            return {};
        switch (field.DataType()) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
        case TFieldType::ftBCD:
            return formatValue(field, QVariant(qlonglong(0)), c);
        case TFieldType::ftFloat:
            return formatValue(field, QVariant(0.0), c);
        default:
            return {};
        }
    }
    const QString& fmt = c.DisplayFormat;
    switch (field.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return fmt.isEmpty() ? QString::number(v.toLongLong()) : FormatScaled(fmt, v.toLongLong(), 0);
    case TFieldType::ftBCD:
        if (!fmt.isEmpty())
            return FormatScaled(fmt, v.toLongLong(), field.Scale());
        // Without a format, the '.' in the scaled text becomes the configured decimal separator.
        return ScaledToString(v.toLongLong(), field.Scale()).replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    case TFieldType::ftFloat:
        return fmt.isEmpty() ? FloatToStr(v.toDouble()) : FormatFloat(fmt, v.toDouble());
    case TFieldType::ftDate:
        return fmt.isEmpty() ? DateToStr(v.toDate()) : FormatDateTime(fmt, QDateTime(v.toDate(), QTime(0, 0)));
    case TFieldType::ftTime:
        // A time is formatted as a date-time on a fixed base date, since FormatDateTime takes a
        // QDateTime.
        return fmt.isEmpty() ? TimeToStr(v.toTime()) : FormatDateTime(fmt, QDateTime(QDate(1899, 12, 30), v.toTime()));
    case TFieldType::ftDateTime:
        return fmt.isEmpty() ? DateTimeToStr(v.toDateTime()) : FormatDateTime(fmt, v.toDateTime());
    case TFieldType::ftBoolean:
        // Booleans show the literal untranslated words.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftBlob:
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

QString TDataSetTableModel::DisplayText(int row, int column) const
{
    TDataSet* ds = m_dataSet;
    if (!ds || column < 0 || column >= columnCount())
        return {};
    // The column is range-checked before m_bound is indexed, and the field index is checked
    // against the dataset's current fields.
    const int field = m_bound[static_cast<size_t>(column)].field;
    if (field < 0 || field >= ds->FieldCount())
        return {};
    const TGridColumn& c = m_columns[static_cast<size_t>(column)];
    // Check columns show no text; their state comes through CheckStateRole.
    if (c.Kind == TGridColumnKind::Check)
        return {};
    return formatValue(ds->Fields(field), rawValue(row, field), c);
}

bool TDataSetTableModel::validIndex(const QModelIndex& index) const
{
    // Indexes of other models, child indexes and indexes past the current counts are rejected,
    // since rows may have shrunk since the index was made.
    return index.isValid() && index.model() == this && !index.parent().isValid() && index.row() < m_rows
        && index.column() < columnCount();
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!validIndex(index))
        return {};
    const int row = index.row();
    const int column = index.column();
    const TGridColumn& c = m_columns[static_cast<size_t>(column)];
    // The field may be unbound; rawValue gives an empty value for a negative index.
    const int field = m_bound[static_cast<size_t>(column)].field;
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(row, column);
    case Qt::EditRole:
        return rawValue(row, field);
    case Qt::CheckStateRole:
        if (c.Kind != TGridColumnKind::Check)
            return {};
        // Checked only when the value's text equals CheckedValue exactly; anything else, null
        // included, is unchecked.
        return static_cast<int>(rawValue(row, field).toString() == c.CheckedValue ? Qt::Checked : Qt::Unchecked);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(static_cast<int>(c.Alignment));
    case RowIdRole:
        // The row's value of the key field, empty when the dataset has no such field.
        return Value(row, m_keyField);
    case FieldNameRole:
        return c.FieldName;
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
    case Qt::DecorationRole:
    case SymbolRole:
        // Styling roles go to the style callback when one is set, otherwise nothing.
        return m_style ? m_style(row, column, role) : QVariant();
    default:
        return {};
    }
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const TGridColumn& c = m_columns[static_cast<size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        // An empty caption falls back to the field name.
        return c.Caption.isEmpty() ? c.FieldName : c.Caption;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(static_cast<int>(Qt::AlignCenter));
    case FieldNameRole:
        return c.FieldName;
    default:
        return {};
    }
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex& index) const
{
    if (!validIndex(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const TGridColumn& c = m_columns[static_cast<size_t>(index.column())];
    TDataSet* ds = m_dataSet;
    // Editing needs a writable model, a writable column, a modifiable dataset and a bound field;
    // check columns become user-checkable rather than editable.
    if (!m_readOnly && !c.ReadOnly && ds && ds->CanModify() && m_bound[static_cast<size_t>(index.column())].field >= 0)
        f |= c.Kind == TGridColumnKind::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool TDataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!validIndex(index))
        return false;
    const Qt::ItemFlags f = flags(index);
    const TGridColumn& c = m_columns[static_cast<size_t>(index.column())];
    const bool check = c.Kind == TGridColumnKind::Check;
    // The role must fit the column's kind and the matching flag must be set, or nothing is
    // written.
    if (check ? (role != Qt::CheckStateRole || !(f & Qt::ItemIsUserCheckable))
              : (role != Qt::EditRole || !(f & Qt::ItemIsEditable)))
        return false;
    TDataSet* ds = m_dataSet;
    bool done = false;
    // Called from the view's editors: no error may cross Qt's dispatch, and
    // its box comes once the view is done with the editor.
    try {
        // SetRecNo counts from 1, so row 0 is record 1; edit state is entered only from browse, so
        // an insert or edit in progress continues.
        if (ds->CurrentRow() != index.row())
            ds->SetRecNo(index.row() + 1);
        if (ds->State() == TDataSetState::dsBrowse)
            ds->Edit();
        TField& field = ds->Fields(m_bound[static_cast<size_t>(index.column())].field);
        if (check) {
            const bool on = value.toInt() == Qt::Checked;
            field.SetAsString(on ? c.CheckedValue : c.UncheckedValue);
        } else if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()
                                          && field.DataType() != TFieldType::ftString
                                          && field.DataType() != TFieldType::ftMemo)) {
            field.Clear();
        } else {
            field.SetValue(value);
        }
        done = true;
    } catch (const EAbort&) {
    } catch (...) {
        // EAbort is a silent cancel; any other error is handed on to be shown later, and in both
        // cases false is returned.
        Application().HandleCurrentExceptionLater();
    }
    return done;
}

bool TDataSetTableModel::canFetchMore(const QModelIndex& parent) const
{
    TDataSet* ds = m_dataSet;
    // Nothing is fetched while the dataset is closed or its controls are disabled.
    return !parent.isValid() && ds && m_open && !ds->ControlsDisabled() && ds->CanFetchMore();
}

void TDataSetTableModel::fetchMore(const QModelIndex& parent)
{
    TDataSet* ds = m_dataSet;
    if (parent.isValid() || !ds || !m_open || ds->ControlsDisabled())
        return;
    // A failing fetch (a lost connection) is reported, never thrown into Qt.
    // The rows arrive through the dataset's rowsAdded signal.
    const int held = ds->RecordCount();
    // Until the first fetch is complete only its remainder is asked for: with a first fetch of 200
    // and 30 rows held, 170 are requested; after that a whole block each time.
    const int rows = held < m_firstFetch ? m_firstFetch - held : m_fetchBlock;
    RunGuarded([&] { ds->FetchMore(rows); });
}
