#pragma once

#include "DataSetTableModel.h"

#include <QHeaderView>
#include <QList>
#include <QPair>
#include <QTableView>

#include <functional>
#include <utility>
#include <vector>

// The column header of the grids, and of any view that shows a grid's
// columns (the grouped article tree): a caption never ends cut short. One
// wider than its section shows on two lines, split at the blank that makes
// the narrower lines, and the header is a line taller while one does.
class TCaptionHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TCaptionHeader(QWidget* parent);

    // The width a caption needs, on one line or on the two it would take.
    int CaptionWidth(const QString& caption, bool twoLines) const;
    // A section's caption as shown, with a line break when it takes two.
    QString CaptionShown(int logicalIndex) const;
    // Makes the header as tall as its captions need (the view lays itself
    // out again when it changes). A view calls it once its widths are set.
    void FitHeight();

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};

// The grid of the list windows and editors: a QTableView over its own
// TDataSetTableModel. Whole rows are selected; one row unless multi-selection
// is asked for; read-only unless the window allows editing. The view's current
// row follows the dataset's cursor and moving in the view moves the cursor, so
// "the current row" is the dataset's everywhere. An empty grid reads
// "<No hay datos para mostrar>". Rows are fetched as the view needs them:
// first what fills the grid, then blocks as the view scrolls towards the end,
// and again whenever the dataset's rows change at once (a refresh made while
// its views were off), so a list that fits the grid always shows every row.
//
// Numbers, dates, check boxes and texts marked Whole (TGridColumn::Whole)
// show their values whole: such a column starts wider than it was given when
// the values of its first rows, or of the rows on screen, need it. Any other
// text never grows past the width it is given and is cut short with an
// ellipsis, so a long customer or description never takes the room of the
// numbers.
//
// A grid with elastic columns (TGridColumn::Elastic) fits its columns into
// its width while it is shown: room to spare goes to the elastic columns;
// when room is short the other columns first give up what their captions (on
// two lines if need be) and their values do not need, then the elastic
// columns give up room down to their captions, the whole texts what they took
// beyond their widths and the other texts room down to their captions; only
// then do values give way, the whole texts' first and the numbers' and dates'
// last. A width the window or the user gives a column is the one it starts
// from. Other grids keep the widths they are given, wider where a column
// shown whole needs it.
class TDataGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDataGrid(QWidget* parent = nullptr);

    TDataSetTableModel* Model() const { return m_model; }

    // The dataset shown (not owned).
    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return m_model->DataSet(); }

    // Columns, captions, widths and visibility from the window's definition.
    void SetColumns(std::vector<TGridColumn> columns);

    // Several rows may be selected (Ctrl / Shift click). Off by default.
    void SetMultiSelect(bool on);
    bool MultiSelect() const;

    // Cells of editable columns may be edited. Off by default. A number is
    // typed in the program's number field (TNumberEdit), an integer within
    // what its field holds, a text within its field's size and character
    // set. A number refused when its cell is left (Enter, Tab, a click
    // elsewhere) leaves the cell as it was and is told in a box once the
    // editor is done.
    void SetEditable(bool on);
    // The window's check of a number typed into a cell of `row` before it is
    // written: it may change the value and refuses it by throwing Exception
    // with the message (TNumberEdit::Check); the cell keeps its value then.
    using CellCheck = std::function<void(int row, const QString& fieldName, double& value)>;
    void SetCellCheck(CellCheck check) { m_cellCheck = std::move(check); }

    // Rows selected, ascending (row positions, the dataset's bookmarks).
    QList<int> SelectedRows() const;

    // Width of every visible column by its field name, in column order.
    QList<QPair<QString, int>> ColumnWidths() const;
    // Applies a width to the column of a field; unknown fields and widths
    // below 1 are ignored.
    void SetColumnWidthOfField(const QString& fieldName, int width);

    // Detached, the view shows the columns without rows: rows the dataset
    // brings or drops meanwhile cost the view nothing (the window shows them
    // another way, as a grouped tree does). Widths and hidden columns stay;
    // attached again, the view shows every row and stands on the dataset's
    // current row.
    void SetDetached(bool on);
    bool Detached() const { return model() != m_model; }

    // The narrowest a column of the definition is shown: its caption whole
    // and, for a date field of the open dataset, a whole date. Widths the
    // window gives (SetColumns, SetColumnWidthOfField) never go below it.
    int MinimumColumnWidth(int column) const;
    // How much wider the grid would have to be to show every column at the
    // width it starts from (elastic ones included); 0 when it is wide enough
    // or has no elastic column. Windows grow by it when they first open.
    int WidthShortfall() const;
    // The width a column needs to show what the grid shows of it with room
    // for every column: the width it was given, wider where it shows its
    // values whole and those measured need it; a long text, which is cut
    // short anyway, the width it has now. A view that shows the grid's
    // columns and scrolls sideways (the grouped article tree) takes these.
    int FullWidth(int column) const { return isElastic(column) ? columnWidth(column) : startWidth(column); }
    // The caption of a column as the header shows it: on two lines (split at
    // a blank) when the column is narrower than the caption on one.
    QString CaptionShown(int column) const;
    // The text shown over an empty grid.
    static QString EmptyText() { return QStringLiteral("<No hay datos para mostrar>"); }

signals:
    // A double click anywhere on the grid.
    void DblClick();
    // A number typed into a cell was taken (written when it changed); sent
    // once the cell's editor is done, so its handler may show boxes.
    void NumberEntered(int row, const QString& fieldName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    class Delegate;
    // Rows fetched per step of scrolling past the end.
    static constexpr int kScrollFetch = 100;
    void connectModel();
    void fetchLater();
    void applyColumns();
    void widenNarrowColumns();
    void followDataSet();
    void fetchWhileAtEnd();
    void fitFirstFetch();
    // Fitting (see the class comment).
    bool hasElasticColumn() const;
    bool isElastic(int column) const;
    bool showsWhole(int column) const;
    TCaptionHeader* captionHeader() const { return static_cast<TCaptionHeader*>(horizontalHeader()); }
    int captionWidth(int column, bool twoLines) const;
    int minimumWidth(int column, bool captionOnTwoLines) const;
    int givenWidth(int column) const;
    int startWidth(int column) const;
    int cellTextWidth(const QString& text) const;
    bool measureRange(int first, int last);
    bool measureRows(int first, int last);
    bool measureShownRows();
    void scheduleFit();
    void fitColumns();
    void columnResized(int column, int oldWidth, int newWidth);
    void updateHeaderHeight();

    TDataSetTableModel* m_model;
    QAbstractItemModel* m_columnsOnly = nullptr;  // the view's model while detached
    QMetaObject::Connection m_cursorConnection;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_syncing = false;
    // Per column: the width fitting starts from, the widest value seen in
    // the rows measured, and whether the user dragged an elastic column to a
    // width of its own (it is then fitted like any other column).
    std::vector<int> m_baseWidth;
    std::vector<int> m_valueWidth;
    std::vector<bool> m_userWidth;
    // The stretch of rows past the first screens measured as it showed.
    std::pair<int, int> m_shownMeasured{0, -1};
    bool m_fitting = false;
    bool m_fitScheduled = false;
    bool m_userResizing = false;
    CellCheck m_cellCheck;
};
