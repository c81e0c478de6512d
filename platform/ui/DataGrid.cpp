#include "DataGrid.h"

#include <QScrollBar>

#include "DataSet.h"
#include "FormatSettings.h"
#include "Guarded.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// A text cell's editor takes no more characters than its field holds, so a
// long text is cut while typed or pasted instead of being refused by the
// database when it is saved.
class TDelegadoGrilla : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* texto = qobject_cast<QLineEdit*>(editor);
        const auto* modelo = qobject_cast<const TDataSetTableModel*>(index.model());
        if (!texto || !modelo || !modelo->DataSet())
            return editor;
        const TField* campo = modelo->DataSet()->FindField(index.data(TDataSetTableModel::FieldNameRole).toString());
        if (campo && campo->DataType() == TFieldType::ftString && campo->Size() > 0)
            texto->setMaxLength(campo->Size());
        return editor;
    }
};

// A grid's columns without its rows: what a detached grid shows. Its header
// keeps the grid's sections, so widths and hidden columns outlast the detach.
class ColumnsOnlyModel : public QAbstractTableModel {
public:
    ColumnsOnlyModel(QAbstractItemModel* source, QObject* parent)
        : QAbstractTableModel(parent), m_source(source)
    {
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    int rowCount(const QModelIndex&) const override { return 0; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_source->columnCount(); }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal ? m_source->headerData(section, orientation, role) : QVariant();
    }

private:
    QAbstractItemModel* m_source;
};

}  // namespace

TDataGrid::TDataGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new TDataSetTableModel(this))
{
    setModel(m_model);
    setItemDelegate(new TDelegadoGrilla(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    // The pale blue of every other row.
    QPalette p = palette();
    p.setColor(QPalette::AlternateBase, QColor(0xF0, 0xF0, 0xFF));
    setPalette(p);
    setWordWrap(false);
    // Scrolling fetches a few screens at a time: a statement that walks an
    // index to find its rows answers a small block at once, where a block
    // of hundreds could keep the scroll waiting.
    m_model->SetFetchBlock(kScrollFetch);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(12);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    // QTableView asks for more rows only while the first cell of its last row
    // is on screen, which never happens when that column is hidden (a key
    // column often is): ask by the scroll bar instead (and on the model's
    // changes, connectModel).
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fetchLater(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fetchLater(); });
    connectModel();
    fitFirstFetch();
}

// Connected after the view's and its headers' own handlers, and again each
// time the model is given back to the view (which connects its own anew):
// the view must have taken in a change of rows before the grid moves its
// current row over them, or its row header counts the new rows twice and
// draws an empty row after the last.
void TDataGrid::connectModel()
{
    for (const auto& c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    // Rows arrive with the dataset; the view fills its current row from it.
    m_modelConnections << connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { followDataSet(); });
    m_modelConnections << connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followDataSet();
    });
    // A refresh made while the dataset's views were off shows only when they
    // are on again, possibly shorter than the result and on another row.
    m_modelConnections << connect(m_model, &TDataSetTableModel::Resynced, this, [this] { followDataSet(); });
    m_modelConnections << connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { fetchLater(); });
    m_modelConnections << connect(m_model, &QAbstractItemModel::modelReset, this, [this] { fetchLater(); });
    m_modelConnections << connect(m_model, &TDataSetTableModel::Resynced, this, [this] { fetchLater(); });
    // The field types are known once the dataset is open: a date column
    // narrower than a date widens then.
    m_modelConnections << connect(m_model, &QAbstractItemModel::rowsInserted, this, &TDataGrid::widenNarrowColumns);
}

// Queued, so the view has laid out the rows it just received.
void TDataGrid::fetchLater()
{
    QMetaObject::invokeMethod(this, [this] { fetchWhileAtEnd(); }, Qt::QueuedConnection);
}

void TDataGrid::fitFirstFetch()
{
    // A few rows beyond the screen, so the first steps down need no fetch.
    constexpr int margin = 10;
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    const int height = std::max(viewport()->height(), this->height());
    m_model->SetFirstFetch(height / rowHeight + 1 + margin);
}

void TDataGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitFirstFetch();
}

void TDataGrid::fetchWhileAtEnd()
{
    if (Detached() || !isVisible() || !m_model->canFetchMore(QModelIndex()))
        return;
    const int last = m_model->rowCount() - 1;
    if (last < 0) {
        m_model->fetchMore(QModelIndex());
        return;
    }
    // The test Qt makes, on a column that is shown.
    int column = 0;
    while (column < m_model->columnCount() && isColumnHidden(column))
        ++column;
    if (column == m_model->columnCount())
        return;
    if (viewport()->rect().intersects(visualRect(m_model->index(last, column))))
        m_model->fetchMore(QModelIndex());
}

void TDataGrid::SetDetached(bool on)
{
    if (on == Detached())
        return;
    if (!m_columnsOnly)
        m_columnsOnly = new ColumnsOnlyModel(m_model, this);
    // A new model brings a new selection model; the old one is of no use.
    QItemSelectionModel* old = selectionModel();
    setModel(on ? m_columnsOnly : m_model);
    delete old;
    if (on)
        return;
    connectModel();
    followDataSet();
    if (currentIndex().isValid())
        scrollTo(currentIndex());
    fetchLater();
}

void TDataGrid::SetDataSet(TDataSet* dataSet)
{
    disconnect(m_cursorConnection);
    m_model->SetDataSet(dataSet);
    if (dataSet)
        m_cursorConnection = connect(dataSet, &TDataSet::currentChanged, this, [this] { followDataSet(); });
    followDataSet();
}

void TDataGrid::SetColumns(std::vector<TGridColumn> columns)
{
    m_model->SetColumns(std::move(columns));
    applyColumns();
}

int TDataGrid::MinimumColumnWidth(int column) const
{
    const auto& columns = m_model->Columns();
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return 0;
    const TGridColumn& c = columns[static_cast<size_t>(column)];
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 6;
    const QString caption = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    int width = horizontalHeader()->fontMetrics().horizontalAdvance(caption) + margin;
    // A date shows whole, year included, whatever width the window gave it.
    const TField* field = DataSet() && DataSet()->Active() ? DataSet()->FindField(c.FieldName) : nullptr;
    if (field && c.Kind == TGridColumnKind::Text) {
        QString sample;
        if (field->DataType() == TFieldType::ftDate)
            sample = DateToStr(QDate(2000, 12, 28));
        else if (field->DataType() == TFieldType::ftDateTime)
            sample = DateTimeToStr(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58)));
        if (!sample.isEmpty())
            width = qMax(width, fontMetrics().horizontalAdvance(sample) + margin);
    }
    return width;
}

void TDataGrid::widenNarrowColumns()
{
    const int count = static_cast<int>(m_model->Columns().size());
    for (int i = 0; i < count; ++i) {
        if (!isColumnHidden(i) && columnWidth(i) > 0 && columnWidth(i) < MinimumColumnWidth(i))
            setColumnWidth(i, MinimumColumnWidth(i));
    }
}

void TDataGrid::applyColumns()
{
    const auto& columns = m_model->Columns();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const TGridColumn& c = columns[static_cast<size_t>(i)];
        setColumnHidden(i, !c.Visible);
        if (c.Width > 0)
            setColumnWidth(i, qMax(c.Width, MinimumColumnWidth(i)));
    }
}

void TDataGrid::SetMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TDataGrid::MultiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TDataGrid::SetEditable(bool on)
{
    m_model->SetReadOnly(!on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

QList<int> TDataGrid::SelectedRows() const
{
    QSet<int> rows;
    if (selectionModel()) {
        const auto indexes = selectionModel()->selectedIndexes();
        for (const QModelIndex& i : indexes)
            rows.insert(i.row());
    }
    QList<int> out(rows.begin(), rows.end());
    std::sort(out.begin(), out.end());
    return out;
}

QList<QPair<QString, int>> TDataGrid::ColumnWidths() const
{
    QList<QPair<QString, int>> out;
    const auto& columns = m_model->Columns();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        if (!isColumnHidden(i))
            out.append({columns[static_cast<size_t>(i)].FieldName, columnWidth(i)});
    }
    return out;
}

void TDataGrid::SetColumnWidthOfField(const QString& fieldName, int width)
{
    const int column = m_model->ColumnOfField(fieldName);
    if (column >= 0 && width > 0)
        setColumnWidth(column, qMax(width, MinimumColumnWidth(column)));
}

void TDataGrid::followDataSet()
{
    TDataSet* ds = m_model->DataSet();
    if (m_syncing || Detached() || !ds || !ds->Active() || !selectionModel())
        return;
    const int row = ds->CurrentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (currentIndex().isValid() && currentIndex().row() == row)
        return;
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    m_syncing = true;
    // With several rows selected, following the cursor must not undo the
    // user's selection.
    const auto flags = MultiSelect() ? QItemSelectionModel::NoUpdate
                                     : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(m_model->index(row, column), flags);
    m_syncing = false;
}

void TDataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    TDataSet* ds = m_model->DataSet();
    if (m_syncing || !current.isValid() || !ds || !ds->Active() || current.row() == ds->CurrentRow())
        return;
    m_syncing = true;
    RunGuarded([&] { ds->SetRecNo(current.row() + 1); });
    m_syncing = false;
    // A move the dataset refused (a line that does not post) puts the view back.
    if (ds->CurrentRow() != current.row())
        QMetaObject::invokeMethod(this, [this] { followDataSet(); }, Qt::QueuedConnection);
}

void TDataGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (m_model->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(4, 8, -4, 0);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, EmptyText());
}

void TDataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}
