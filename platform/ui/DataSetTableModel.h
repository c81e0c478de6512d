#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "DataSet.h"

// How a grid column shows its field.
enum class TGridColumnKind {
    Text,     // the field's value as text (numbers and dates by the app's formats)
    Check,    // a check box: CheckedValue shows ticked, anything else unticked
};

// One column of a grid: the field it shows and how. Captions, widths and
// formats are the window's; a column without a caption shows its field name.
struct TGridColumn {
    QString FieldName;
    QString Caption;
    int Width = -1;         // pixels; -1 leaves the view's default
    bool Visible = true;
    bool ReadOnly = true;   // editable only when the model is not read-only either
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // FormatFloat pattern for numbers ("$ ,0.00;-$ ,0.00"), FormatDateTime
    // pattern for dates; empty uses the defaults.
    QString DisplayFormat;
    TGridColumnKind Kind = TGridColumnKind::Text;
    // A number column that is never empty: NULL shows as zero in its format.
    bool NullAsZero = false;
    // A long text (a name, a description): the column takes the room the
    // grid's other columns leave, shared with the grid's other such columns,
    // and gives room up, down to its caption, when they need it (its text is
    // then cut short with an ellipsis). See TDataGrid.
    bool Elastic = false;
    // A text that is read whole or not at all (a code, a document number, a
    // name that tells rows apart): like numbers and dates it shows whole,
    // wider than given when its values need it. Any other text (a customer,
    // a description, an address) keeps the width given and is cut short
    // with an ellipsis. See TDataGrid.
    bool Whole = false;
    QString CheckedValue = QStringLiteral("S");
    QString UncheckedValue = QStringLiteral("N");
};

// A table model over a dataset's rows (QAbstractTableModel), for every list
// and line grid of the programs.
//
// Rows are the rows the dataset holds; more arrive through
// canFetchMore/fetchMore as the view scrolls (first what fills the view, then
// blocks of FetchBlock), so opening a query never reads its whole result. Values are read with RowValue and never move
// the dataset's cursor; the record being edited shows its edit buffer.
//
// Columns are the window's definition (SetColumns); without one, every field
// of the dataset in its order, captioned with its name. With a definition the
// columns stay when the dataset closes and opens again (rows are removed and
// inserted, so the view keeps its column widths); without one the model is
// reset when the field list changes.
//
// Roles: DisplayRole the formatted text; EditRole the field's value
// (canonical QVariant, invalid for NULL); CheckStateRole for check columns;
// TextAlignmentRole; RowIdRole the row's key (KeyField), FieldNameRole the
// column's field; Background, Foreground, Font, Decoration and SymbolRole as
// the CellStyle hook answers (the windows' row colours and symbols).
class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles {
        RowIdRole = Qt::UserRole + 1,
        FieldNameRole,
        SymbolRole,
    };

    // Answers a cell's style for a role (Background, Foreground, Font,
    // Decoration, SymbolRole); an invalid QVariant leaves the default.
    using CellStyle = std::function<QVariant(int row, int column, int role)>;

    explicit TDataSetTableModel(QObject* parent = nullptr);
    ~TDataSetTableModel() override;

    // The dataset shown (not owned; may be null). The model follows it while
    // both live.
    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return m_dataSet; }

    void SetColumns(std::vector<TGridColumn> columns);
    const std::vector<TGridColumn>& Columns() const { return m_columns; }
    // The column showing a field (first match, case-insensitive); -1 when none.
    int ColumnOfField(const QString& fieldName) const;

    // The field whose value RowIdRole answers.
    void SetKeyField(const QString& fieldName) { m_keyField = fieldName; }
    const QString& KeyField() const { return m_keyField; }

    // Rows fetched per fetchMore (at least 1).
    void SetFetchBlock(int rows) { m_fetchBlock = rows < 1 ? 1 : rows; }
    int FetchBlock() const { return m_fetchBlock; }
    // Rows the dataset should hold after the first fetch: what fills the
    // view, so the first screen shows without reading a whole block; later
    // fetches bring FetchBlock rows. 0 (the default) uses FetchBlock throughout.
    void SetFirstFetch(int rows) { m_firstFetch = rows < 0 ? 0 : rows; }
    int FirstFetch() const { return m_firstFetch; }

    // Cells may be edited where a column allows it. Read-only by default.
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool ReadOnly() const { return m_readOnly; }

    void SetCellStyle(CellStyle style) { m_style = std::move(style); }

    // The value of a field in a row (the edit buffer for the record being
    // edited); invalid for NULL, an unknown field or a row out of range.
    QVariant Value(int row, const QString& fieldName) const;
    // The text a cell shows.
    QString DisplayText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Moves the dataset to the row, puts it in edit mode and sets the field;
    // conversion errors are thrown to the caller (the view guards them).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // No rows are fetched while the dataset's views are off (DisableControls):
    // rows read then would reach the model only when they are on again.
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

signals:
    // The rows were matched again to the dataset's after anything may have
    // changed at once: it opened, closed, or had its views switched back on
    // (a refresh made meanwhile may hold fewer rows than before, or more rows
    // to fetch, and another current row). Views check then whether they need
    // more rows and where the current row is.
    void Resynced();

private:
    struct Bound {
        int field = -1;   // field index in the dataset, -1 when the dataset lacks it
    };

    bool validIndex(const QModelIndex& index) const;
    void connectDataSet();
    void rebind();
    bool fieldsChanged() const;
    void syncRows();
    void onOpened();
    void onClosed();
    void onRowsAdded(int first, int last);
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowsMoved(int row);
    void onRowChanged(int row);
    void onEditChanged();
    QVariant rawValue(int row, int field) const;
    QString formatValue(const TField& field, const QVariant& value, const TGridColumn& column) const;

    QPointer<TDataSet> m_dataSet;
    std::vector<TGridColumn> m_columns;
    bool m_autoColumns = true;
    std::vector<Bound> m_bound;
    QStringList m_boundFieldNames;
    QString m_keyField;
    int m_rows = 0;
    int m_fetchBlock = 500;
    int m_firstFetch = 0;
    bool m_readOnly = true;
    bool m_open = false;
    CellStyle m_style;
    QList<QMetaObject::Connection> m_connections;
};
