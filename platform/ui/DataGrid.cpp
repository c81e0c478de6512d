#include "DataGrid.h"

#include <QScrollBar>

#include "DataSet.h"
#include "FormatSettings.h"
#include "FieldCaption.h"
#include "Guarded.h"
#include "MessageDlg.h"
#include "NumberEdit.h"
#include "TextLimit.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
#include <limits>

namespace {

bool esNumero(TFieldType tipo)
{
    switch (tipo) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftBCD:
    case TFieldType::ftFloat:
        return true;
    default:
        return false;
    }
}

} // namespace

// The editors of the cells. A number is typed in the program's number field
// (TNumberEdit: the same reading, rounding and messages as every number
// field; an integer within what its column holds) and passes the grid's cell
// check before it is written. A text cell takes no more characters than its
// field holds, and none that the dataset's character set cannot carry, so a
// text is never refused by the database when it is saved.
//
// Nothing here shows a box while the view may delete the editor (it does so
// as soon as the cell is left): a refused number is told once the commit has
// returned, and an editor stays open while a box or another window has the
// focus for a while.
class TDataGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TDataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TField* campo = field(index);
        const QString titulo = index.model()->headerData(index.column(), Qt::Horizontal).toString();
        if (campo && esNumero(campo->DataType())) {
            auto* numero = new TNumberEdit(parent);
            numero->SetCellEditor(true);
            numero->setDecimals(campo->DataType() == TFieldType::ftFloat ? -1
                                : campo->DataType() == TFieldType::ftBCD ? campo->Scale()
                                                                          : 0);
            if (campo->DataType() == TFieldType::ftSmallint)
                numero->setRange(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
            else if (campo->DataType() == TFieldType::ftInteger)
                numero->setRange(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            SetFieldCaption(numero, titulo);
            const QString nombre = campo->FieldName();
            const int fila = index.row();
            QPointer<TDataGrid> grid = m_grid;
            numero->SetCheck([grid, fila, nombre](double& valor) {
                if (grid && grid->m_cellCheck)
                    grid->m_cellCheck(fila, nombre, valor);
            });
            return numero;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* texto = qobject_cast<QLineEdit*>(editor);
        if (!texto || !campo || campo->DataType() != TFieldType::ftString)
            return editor;
        if (campo->Size() > 0)
            texto->setMaxLength(campo->Size());
        SetFieldCaption(texto, titulo);
        QPointer<TDataSet> ds = campo->DataSet();
        LimitarCaracteres(texto, [ds] { return ds ? ds->Encoding() : TextEncoding::Utf8; });
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* numero = qobject_cast<TNumberEdit*>(editor)) {
            const QVariant v = index.data(Qt::EditRole);
            numero->setValue(v.isValid() ? numeroDe(index, v) : 0.0);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* numero = qobject_cast<TNumberEdit*>(editor);
        if (!numero) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // Refused: the cell keeps its value, and the box comes once the
        // view is done with the editor.
        QString motivo;
        if (!numero->TakeTyped(motivo)) {
            if (!motivo.isEmpty())
                MessageDlgLater(motivo, mtError);
            return;
        }
        const QVariant actual = index.data(Qt::EditRole);
        if (!actual.isValid() || numero->value() != numeroDe(index, actual))
            model->setData(index, numero->value(), Qt::EditRole);
        // The window's handler may show boxes of its own: it runs once the
        // commit has returned.
        const TField* campo = field(index);
        if (!campo)
            return;
        QMetaObject::invokeMethod(
            m_grid,
            [grid = m_grid, fila = index.row(), nombre = campo->FieldName()] { emit grid->NumberEntered(fila, nombre); },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // A box (or another program) taking the focus for a while leaves the
        // cell being typed open, as any other field keeps what was typed;
        // the view would commit and close it.
        if (event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    const TField* field(const QModelIndex& index) const
    {
        const auto* modelo = qobject_cast<const TDataSetTableModel*>(index.model());
        if (!modelo || !modelo->DataSet())
            return nullptr;
        return modelo->DataSet()->FindField(index.data(TDataSetTableModel::FieldNameRole).toString());
    }
    // A cell's value as the number field holds it.
    double numeroDe(const QModelIndex& index, const QVariant& v) const
    {
        const TField* campo = field(index);
        return campo && campo->DataType() == TFieldType::ftBCD ? DoubleFromScaled(v.toLongLong(), campo->Scale())
                                                                : v.toDouble();
    }

    TDataGrid* m_grid;
};

namespace {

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

// `amount` shared out in proportion to `weights` (whole pixels; what the
// rounding leaves goes one by one to the first shares that may take it).
std::vector<int> shareOut(int amount, const std::vector<int>& weights, const std::vector<int>& caps = {})
{
    std::vector<int> shares(weights.size(), 0);
    qint64 total = 0;
    for (int w : weights)
        total += std::max(0, w);
    if (amount <= 0 || total == 0)
        return shares;
    int given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        shares[i] = int(qint64(amount) * std::max(0, weights[i]) / total);
        if (!caps.empty())
            shares[i] = std::min(shares[i], caps[i]);
        given += shares[i];
    }
    for (size_t i = 0; given < amount && i < weights.size(); ++i) {
        if (weights[i] <= 0 || (!caps.empty() && shares[i] >= caps[i]))
            continue;
        ++shares[i];
        ++given;
    }
    return shares;
}

// Rows whose values set how narrow a column may get, besides those on
// screen: the first screens.
constexpr int kMeasuredRows = 300;

}  // namespace

TDataGrid::TDataGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new TDataSetTableModel(this))
{
    setHorizontalHeader(new TCaptionHeader(this));
    setModel(m_model);
    setItemDelegate(new Delegate(this));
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
    // Elastic fitting follows the widths given, the columns shown, the
    // captions and the values of the first rows.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TDataGrid::columnResized);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &TDataGrid::scheduleFit);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (first <= m_shownMeasured.second)
            m_shownMeasured = {0, -1};
        measureRows(first, last);
        scheduleFit();
    });
    // A value edited or posted may be wider than the column.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (bottomRight.row() - topLeft.row() < kMeasuredRows) {
                    measureRange(topLeft.row(), bottomRight.row());
                } else {
                    measureRows(topLeft.row(), bottomRight.row());
                    m_shownMeasured = {0, -1};
                }
                scheduleFit();
            });
    // Rows that move make the rows measured on screen others.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_shownMeasured = {0, -1}; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_valueWidth.assign(m_valueWidth.size(), 0);
        m_shownMeasured = {0, -1};
        measureRows(0, m_model->rowCount() - 1);
        scheduleFit();
    });
    // Rows past the first screens count once they are on screen.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (measureShownRows())
            scheduleFit();
    });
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
    // Rows arrive with the dataset; the view fills its current row from it
    // and asks for more while its end is in sight. The field types are known
    // once the dataset is open: a date column narrower than a date widens
    // then.
    m_modelConnections << connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        followDataSet();
        fetchLater();
        widenNarrowColumns();
    });
    m_modelConnections << connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followDataSet();
        fetchLater();
    });
    // A refresh made while the dataset's views were off shows only when they
    // are on again, possibly shorter than the result and on another row.
    m_modelConnections << connect(m_model, &TDataSetTableModel::Resynced, this, [this] {
        followDataSet();
        fetchLater();
    });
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

void TDataGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    scheduleFit();
}

bool TDataGrid::viewportEvent(QEvent* event)
{
    // The viewport narrows when a scroll bar comes, not only with the grid.
    if (event->type() == QEvent::Resize)
        scheduleFit();
    return QTableView::viewportEvent(event);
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
    scheduleFit();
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

namespace {

// Where a caption goes on two lines: the blank that makes the wider line
// narrowest, among those that leave four characters or more on each line
// (a caption such as "C. P" stays whole); -1 when there is none.
int splitOfCaption(const QString& caption, const QFontMetrics& fm)
{
    int best = -1;
    int bestWidth = fm.horizontalAdvance(caption);
    for (int i = caption.indexOf(QLatin1Char(' ')); i > 0; i = caption.indexOf(QLatin1Char(' '), i + 1)) {
        const QString first = caption.left(i).trimmed();
        const QString second = caption.mid(i + 1).trimmed();
        if (first.size() < 4 || second.size() < 4)
            continue;
        const int w = std::max(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
        if (w < bestWidth) {
            bestWidth = w;
            best = i;
        }
    }
    return best;
}

}  // namespace

TCaptionHeader::TCaptionHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
}

int TCaptionHeader::CaptionWidth(const QString& caption, bool twoLines) const
{
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 6;
    const QFontMetrics fm = fontMetrics();
    const int split = twoLines ? splitOfCaption(caption, fm) : -1;
    if (split < 0)
        return fm.horizontalAdvance(caption) + margin;
    return std::max(fm.horizontalAdvance(caption.left(split)), fm.horizontalAdvance(caption.mid(split + 1))) + margin;
}

QString TCaptionHeader::CaptionShown(int logicalIndex) const
{
    if (!model() || logicalIndex < 0 || logicalIndex >= count())
        return QString();
    const QString caption = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    if (sectionSize(logicalIndex) >= CaptionWidth(caption, false))
        return caption;
    const int split = splitOfCaption(caption, fontMetrics());
    if (split < 0)
        return caption;
    return caption.left(split) + QLatin1Char('\n') + caption.mid(split + 1);
}

void TCaptionHeader::FitHeight()
{
    bool twoLines = false;
    for (int c = 0; c < count() && !twoLines; ++c)
        twoLines = !isSectionHidden(c) && CaptionShown(c).contains(QLatin1Char('\n'));
    const int height = twoLines ? sizeHint().height() + fontMetrics().lineSpacing() : 0;
    if (minimumHeight() != height) {
        setMinimumHeight(height);
        // The view takes the header's height from here.
        emit geometriesChanged();
    }
}

void TCaptionHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->text = CaptionShown(logicalIndex);
    if (auto* v2 = qstyleoption_cast<QStyleOptionHeaderV2*>(option))
        v2->textElideMode = Qt::ElideNone;
}

int TDataGrid::captionWidth(int column, bool twoLines) const
{
    return captionHeader()->CaptionWidth(m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                                         twoLines);
}

QString TDataGrid::CaptionShown(int column) const
{
    return captionHeader()->CaptionShown(column);
}

int TDataGrid::MinimumColumnWidth(int column) const
{
    return minimumWidth(column, false);
}

int TDataGrid::minimumWidth(int column, bool captionOnTwoLines) const
{
    const auto& columns = m_model->Columns();
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return 0;
    const TGridColumn& c = columns[static_cast<size_t>(column)];
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 6;
    int width = captionWidth(column, captionOnTwoLines);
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

bool TDataGrid::isElastic(int column) const
{
    const auto& columns = m_model->Columns();
    return column >= 0 && column < int(columns.size()) && columns[size_t(column)].Elastic
           && !(column < int(m_userWidth.size()) && m_userWidth[size_t(column)]);
}

bool TDataGrid::showsWhole(int column) const
{
    const auto& columns = m_model->Columns();
    if (column < 0 || column >= int(columns.size()) || columns[size_t(column)].Elastic)
        return false;
    const TGridColumn& c = columns[size_t(column)];
    if (c.Whole || c.Kind == TGridColumnKind::Check)
        return true;
    const TField* field = DataSet() && DataSet()->Active() ? DataSet()->FindField(c.FieldName) : nullptr;
    if (!field)
        return false;
    switch (field->DataType()) {
    case TFieldType::ftUnknown:
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftBlob:
        return false;
    default:
        return true;
    }
}

bool TDataGrid::hasElasticColumn() const
{
    for (int i = 0; i < int(m_model->Columns().size()); ++i)
        if (isElastic(i) && !isColumnHidden(i))
            return true;
    return false;
}

int TDataGrid::cellTextWidth(const QString& text) const
{
    // The text margins of the item delegate, and the grid line.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    return fontMetrics().horizontalAdvance(text) + margin;
}

// Widens the recorded values of the columns to those of rows `first` to
// `last`; true when one grew. A column shown whole is measured hidden too
// (a window may show it later); another text only while it shows, and never
// a long text, which takes what is left anyway (unless the user gave it a
// width of its own).
bool TDataGrid::measureRange(int first, int last)
{
    const auto& columns = m_model->Columns();
    m_valueWidth.resize(columns.size(), 0);
    first = std::max(0, first);
    last = std::min(last, m_model->rowCount() - 1);
    if (first > last)
        return false;
    bool grew = false;
    for (int c = 0; c < int(columns.size()); ++c) {
        if (isElastic(c))
            continue;
        // Another text never grows past its width: once its values fill it,
        // more of them change nothing.
        if (!showsWhole(c) && (isColumnHidden(c) || m_valueWidth[size_t(c)] >= givenWidth(c)))
            continue;
        int widest = m_valueWidth[size_t(c)];
        if (columns[size_t(c)].Kind == TGridColumnKind::Check) {
            widest = std::max(widest, style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 8);
        } else {
            for (int r = first; r <= last; ++r)
                widest = std::max(widest, cellTextWidth(m_model->DisplayText(r, c)));
        }
        grew = grew || widest > m_valueWidth[size_t(c)];
        m_valueWidth[size_t(c)] = widest;
    }
    return grew;
}

// The first screens' rows, as they come or change.
bool TDataGrid::measureRows(int first, int last)
{
    return measureRange(first, std::min(last, kMeasuredRows - 1));
}

// The rows on screen past the first screens: asked once the view has laid
// out its rows. A stretch of rows scrolled through is measured once (values
// edited since are measured as they change).
bool TDataGrid::measureShownRows()
{
    if (Detached())
        return false;
    int first = rowAt(0);
    if (first < 0)
        return false;
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_model->rowCount() - 1;
    first = std::max(first, kMeasuredRows);
    if (first > last)
        return false;
    auto& [done, to] = m_shownMeasured;
    bool grew = false;
    if (first > to + 1 || last < done - 1) {
        grew = measureRange(first, last);
        done = first;
        to = last;
    } else {
        if (first < done)
            grew = measureRange(first, done - 1);
        if (last > to)
            grew = measureRange(to + 1, last) || grew;
        done = std::min(done, first);
        to = std::max(to, last);
    }
    return grew;
}

bool TDataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Widths that change while a button is down on the header are the user's.
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_userResizing = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_userResizing = false;
    }
    return QTableView::eventFilter(watched, event);
}

void TDataGrid::scheduleFit()
{
    if (m_fitScheduled)
        return;
    m_fitScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitScheduled = false;
            fitColumns();
        },
        Qt::QueuedConnection);
}

void TDataGrid::columnResized(int column, int oldWidth, int newWidth)
{
    if (m_fitting)
        return;
    // Hidden (0) or shown again: the room is shared out anew; a text shown
    // again is measured anew.
    if (oldWidth == 0 && newWidth > 0) {
        m_shownMeasured = {0, -1};
        measureRows(0, m_model->rowCount() - 1);
    }
    if (oldWidth > 0 && newWidth > 0 && column >= 0 && column < int(m_model->Columns().size())) {
        m_baseWidth.resize(m_model->Columns().size(), -1);
        m_userWidth.resize(m_model->Columns().size(), false);
        m_baseWidth[size_t(column)] = newWidth;
        // A text given more room is measured up to it.
        if (newWidth > oldWidth && !showsWhole(column)) {
            m_shownMeasured = {0, -1};
            measureRows(0, m_model->rowCount() - 1);
        }
        // An elastic column the user drags keeps the width given it.
        if (m_model->Columns()[size_t(column)].Elastic && m_userResizing)
            m_userWidth[size_t(column)] = true;
    }
    scheduleFit();
}

int TDataGrid::WidthShortfall() const
{
    if (!hasElasticColumn())
        return 0;
    int needed = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (!verticalHeader()->isHidden())
        needed += verticalHeader()->width();
    for (int c = 0; c < int(m_model->Columns().size()); ++c) {
        if (!isColumnHidden(c))
            needed += startWidth(c);
    }
    return std::max(0, needed - width());
}

int TDataGrid::givenWidth(int column) const
{
    return column < int(m_baseWidth.size()) && m_baseWidth[size_t(column)] > 0 ? m_baseWidth[size_t(column)]
                                                                               : columnWidth(column);
}

int TDataGrid::startWidth(int column) const
{
    const int given = givenWidth(column);
    // A column shown whole is wider than it was given if its values need it.
    if (column >= int(m_valueWidth.size()) || isElastic(column) || !showsWhole(column))
        return given;
    return std::max(given, m_valueWidth[size_t(column)]);
}

void TDataGrid::fitColumns()
{
    if (!isVisible() || Detached())
        return;
    measureShownRows();
    const auto& columns = m_model->Columns();
    m_valueWidth.resize(columns.size(), 0);
    if (!hasElasticColumn()) {
        // Only the columns shown whole change: wider where their values need it.
        m_fitting = true;
        for (int c = 0; c < int(columns.size()); ++c)
            if (!isColumnHidden(c) && showsWhole(c) && columnWidth(c) < startWidth(c))
                setColumnWidth(c, startWidth(c));
        m_fitting = false;
        return;
    }
    const int available = viewport()->width();
    if (available <= 0)
        return;
    enum Kind { LongText, Text, WholeText, Number };
    enum Floor { Values, Given, Caption };
    std::vector<int> shown, base, width;
    std::vector<std::array<int, 3>> floors;
    std::vector<Kind> kind;
    int total = 0;
    for (int c = 0; c < int(columns.size()); ++c) {
        if (isColumnHidden(c))
            continue;
        const int b = startWidth(c);
        const Kind k = isElastic(c) ? LongText
                       : !showsWhole(c) ? Text
                       : columns[size_t(c)].Whole ? WholeText
                                                  : Number;
        // What the caption on two lines (and a date) needs, with the values
        // measured, or with the width the column was given.
        const int f = minimumWidth(c, true);
        shown.push_back(c);
        base.push_back(b);
        floors.push_back({std::min(std::max(f, m_valueWidth[size_t(c)]), b), std::min(std::max(f, givenWidth(c)), b),
                          std::min(f, b)});
        kind.push_back(k);
        width.push_back(b);
        total += b;
    }
    if (total <= available) {
        std::vector<int> weights(shown.size(), 0);
        for (size_t i = 0; i < shown.size(); ++i)
            weights[i] = kind[i] == LongText ? base[i] : 0;
        const std::vector<int> extra = shareOut(available - total, weights);
        for (size_t i = 0; i < shown.size(); ++i)
            width[i] += extra[i];
    } else {
        // Who gives room up, in turn, and down to what: every column but the
        // long texts what neither its caption nor its values need; the long
        // texts down to their captions; the whole texts what they took
        // beyond the width given them; the other texts down to their
        // captions; only then the whole texts' values, and last the
        // numbers' and dates'.
        struct Turn {
            unsigned kinds;  // bits of Kind
            Floor floor;
        };
        constexpr auto of = [](Kind k) { return 1u << k; };
        const Turn turns[] = {{of(Text) | of(WholeText) | of(Number), Values},
                              {of(LongText), Caption},
                              {of(WholeText), Given},
                              {of(Text), Caption},
                              {of(WholeText), Caption},
                              {of(Number), Caption}};
        int deficit = total - available;
        for (const Turn& turn : turns) {
            std::vector<int> slack(shown.size(), 0);
            int room = 0;
            for (size_t i = 0; i < shown.size(); ++i) {
                if (turn.kinds & of(kind[i])) {
                    slack[i] = std::max(0, width[i] - floors[i][turn.floor]);
                    room += slack[i];
                }
            }
            const std::vector<int> taken = shareOut(std::min(deficit, room), slack, slack);
            for (size_t i = 0; i < shown.size(); ++i) {
                width[i] -= taken[i];
                deficit -= taken[i];
            }
        }
    }
    m_fitting = true;
    for (size_t i = 0; i < shown.size(); ++i)
        if (columnWidth(shown[i]) != width[i])
            setColumnWidth(shown[i], width[i]);
    m_fitting = false;
    updateHeaderHeight();
}

void TDataGrid::updateHeaderHeight()
{
    captionHeader()->FitHeight();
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
    m_baseWidth.assign(columns.size(), -1);
    m_userWidth.assign(columns.size(), false);
    m_valueWidth.assign(columns.size(), 0);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const TGridColumn& c = columns[static_cast<size_t>(i)];
        setColumnHidden(i, !c.Visible);
        if (c.Width > 0) {
            setColumnWidth(i, qMax(c.Width, MinimumColumnWidth(i)));
            m_baseWidth[size_t(i)] = columnWidth(i);
        }
    }
    measureRows(0, m_model->rowCount() - 1);
    scheduleFit();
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
