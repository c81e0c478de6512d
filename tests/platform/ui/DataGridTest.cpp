#include "Application.h"
#include "ColumnasALaVista.h"
#include "DataBinder.h"
#include "DataGrid.h"
#include "DataSetTableModel.h"
#include "Exception.h"
#include "IBQuery.h"
#include "MemoryData.h"
#include "ModalMessageRecorder.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Readable texts in the failure messages (found by argument lookup, so
// outside the unnamed namespace).
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// A table of `filas` articles (id i, code "C<i>", name "Artículo <i>") and a
// query over it, in id order, on a transaction of its own; not yet open.
struct TablaArticulos {
    explicit TablaArticulos(int filas)
    {
        tdb.runScript(QStringLiteral(
            "create table articulo (id_articulo integer not null primary key, codigo varchar(20), nombre varchar(60));\n"
            "set term ^ ;\n"
            "execute block as declare i integer = 1; begin while (i <= %1) do begin"
            " insert into articulo values (:i, 'C' || :i, 'Artículo ' || :i); i = i + 1; end end ^\n"
            "set term ; ^\n").arg(filas).toLatin1());
        tr.StartTransaction();
        qry.SetTransaction(&tr);
        qry.SetSQL(QStringLiteral("select * from articulo order by id_articulo"));
    }
    TestDatabase tdb;
    TIBTransaction tr{&tdb.db()};
    TIBQuery qry;
};

// The texts of one column in the rows a grid draws (its row header's
// sections), once pending events ran: what the user sees of the list.
QStringList Mostradas(const TDataGrid& grid, int columna)
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QStringList textos;
    for (int f = 0; f < grid.verticalHeader()->count(); ++f)
        textos << grid.model()->index(f, columna).data().toString();
    return textos;
}

// A grid's columns: a hidden key, as the lists have it, then the fields shown.
void ColumnasConClaveOculta(TDataGrid& grid, const QString& clave, const QStringList& campos)
{
    std::vector<TGridColumn> columnas(1);
    columnas[0].FieldName = clave;
    columnas[0].Visible = false;
    for (const QString& campo : campos) {
        columnas.emplace_back();
        columnas.back().FieldName = campo;
    }
    grid.SetColumns(std::move(columnas));
}

// A small line table with one column of every kind a grid shows.
class MemoryGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        mem.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
        mem.AddFieldDef(QStringLiteral("NOMBRE"), TFieldType::ftString, 50);
        mem.AddFieldDef(QStringLiteral("TOTAL"), TFieldType::ftBCD, 0, 4);
        mem.AddFieldDef(QStringLiteral("PRECIO"), TFieldType::ftFloat);
        mem.AddFieldDef(QStringLiteral("FECHA"), TFieldType::ftDate);
        mem.AddFieldDef(QStringLiteral("ENVIADO"), TFieldType::ftString, 1);
        mem.Open();
        add(1, QStringLiteral("Filtro de aceite"), 1234567, 2.675, QDate(2024, 3, 5), QStringLiteral("S"));
        add(2, QStringLiteral("Bujía"), -50000, 10, QDate(), QStringLiteral("N"));
        add(3, QString(), 0, 0.5, QDate(2023, 12, 31), QString());
        mem.First();
    }

    void add(int id, const QString& nombre, qint64 total, double precio, const QDate& fecha, const QString& enviado)
    {
        mem.Append();
        mem.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
        if (!nombre.isNull())
            mem.FieldByName(QStringLiteral("NOMBRE")).SetAsString(nombre);
        mem.FieldByName(QStringLiteral("TOTAL")).SetAsScaled(total, 4);
        mem.FieldByName(QStringLiteral("PRECIO")).SetAsFloat(precio);
        if (fecha.isValid())
            mem.FieldByName(QStringLiteral("FECHA")).SetAsDate(fecha);
        if (!enviado.isNull())
            mem.FieldByName(QStringLiteral("ENVIADO")).SetAsString(enviado);
        mem.Post();
    }

    static std::vector<TGridColumn> columns()
    {
        std::vector<TGridColumn> c(6);
        c[0].FieldName = QStringLiteral("ID");
        c[0].Visible = false;
        c[1].FieldName = QStringLiteral("NOMBRE");
        c[1].Caption = QStringLiteral("Nombre");
        c[1].Width = 300;
        c[2].FieldName = QStringLiteral("TOTAL");
        c[2].Caption = QStringLiteral("Total");
        c[2].DisplayFormat = QStringLiteral("$ ,0.00;-$ ,0.00");
        c[2].Alignment = Qt::AlignRight | Qt::AlignVCenter;
        c[3].FieldName = QStringLiteral("PRECIO");
        c[3].ReadOnly = false;
        c[4].FieldName = QStringLiteral("FECHA");
        c[4].Caption = QStringLiteral("Emisión");
        c[5].FieldName = QStringLiteral("ENVIADO");
        c[5].Caption = QStringLiteral("Enviado");
        c[5].Kind = TGridColumnKind::Check;
        c[5].ReadOnly = false;
        return c;
    }

    TMemoryData mem;
};

TEST_F(MemoryGrid, CellsShowTheFieldsInTheApplicationFormats)
{
    TDataSetTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetDataSet(&mem);
    model.SetColumns(columns());
    model.SetKeyField(QStringLiteral("ID"));
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 6);

    struct Cell { int row; int column; const char* text; };
    const Cell cells[] = {
        {0, 1, "Filtro de aceite"}, {0, 2, "$ 123,46"},      {0, 3, "2,675"}, {0, 4, "05/03/2024"},
        {1, 1, "Bujía"},            {1, 2, "-$ 5,00"},       {1, 3, "10"},    {1, 4, ""},
        {2, 1, ""},                 {2, 2, "$ 0,00"},        {2, 3, "0,5"},   {2, 5, ""},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(model.data(model.index(c.row, c.column)).toString(), QString::fromUtf8(c.text))
            << "row " << c.row << " column " << c.column;

    EXPECT_EQ(model.data(model.index(0, 2), Qt::EditRole).toLongLong(), 1234567);
    EXPECT_FALSE(model.data(model.index(1, 4), Qt::EditRole).isValid()) << "NULL has no value";
    EXPECT_EQ(model.data(model.index(0, 5), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 5), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.data(model.index(2, 5), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.data(model.index(1, 1), TDataSetTableModel::RowIdRole).toInt(), 2);
    EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("PRECIO")) << "no caption: field name";

    // Row colours come from the window.
    model.SetCellStyle([&](int row, int, int role) -> QVariant {
        if (role == Qt::BackgroundRole && model.Value(row, QStringLiteral("ENVIADO")).toString() == QLatin1String("S"))
            return QColor(0xC0, 0xDC, 0xC0);
        return {};
    });
    EXPECT_EQ(model.data(model.index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::BackgroundRole).isValid());
}

// Widths a window gives never cut a caption or a date: "10/12/2" is no date.
TEST_F(MemoryGrid, NarrowColumnsStillShowWholeCaptionsAndDates)
{
    auto c = columns();
    c[4].Width = 30;  // the date
    c[5].Caption = QStringLiteral("Equivalente");
    c[5].Width = 20;
    TDataGrid grid;
    grid.SetDataSet(&mem);
    grid.SetColumns(c);
    const int fecha = grid.fontMetrics().horizontalAdvance(QStringLiteral("28/12/2000"));
    const int titulo = grid.horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Equivalente"));
    EXPECT_GT(grid.columnWidth(4), fecha);
    EXPECT_GT(grid.columnWidth(5), titulo);
    EXPECT_EQ(grid.columnWidth(1), 300);  // wide enough already: as given
    grid.SetColumnWidthOfField(QStringLiteral("FECHA"), 10);  // a width stored when it still clipped
    EXPECT_GT(grid.columnWidth(4), fecha);
}

TEST_F(MemoryGrid, FollowsInsertsEditsDeletesAndReopens)
{
    TDataGrid grid;
    QAbstractItemModelTester tester(grid.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.SetDataSet(&mem);
    grid.SetColumns(columns());
    TDataSetTableModel& model = *grid.Model();
    grid.setColumnWidth(2, 77);

    // The record being edited shows its edit buffer.
    mem.SetRecNo(2);
    mem.Edit();
    mem.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("Bujía larga"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Bujía larga"));
    mem.Cancel();
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Bujía"));

    add(4, QStringLiteral("Correa"), 10000, 1, QDate(2024, 1, 1), QStringLiteral("N"));
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("Correa"));
    EXPECT_EQ(grid.currentIndex().row(), 3) << "the view stands on the dataset's row";

    mem.SetRecNo(1);
    mem.Delete();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Bujía"));

    // Moving in the view moves the dataset's cursor.
    grid.setCurrentIndex(model.index(2, 1));
    EXPECT_EQ(mem.RecNo(), 3);

    // Closing and opening keeps the window's columns and their widths.
    mem.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 6);
    mem.Open();
    EXPECT_EQ(model.rowCount(), 0) << "a memory table drops its rows when closed";
    EXPECT_EQ(grid.columnWidth(2), 77);
    EXPECT_EQ(grid.columnWidth(1), 300);
    EXPECT_TRUE(grid.isColumnHidden(0));
    const auto widths = grid.ColumnWidths();
    ASSERT_EQ(widths.size(), 5);
    EXPECT_EQ(widths[0].first, QStringLiteral("NOMBRE"));
    EXPECT_EQ(widths[1].second, 77);
}

TEST_F(MemoryGrid, EditableCellsWriteTheirFields)
{
    TDataGrid grid;
    grid.SetDataSet(&mem);
    grid.SetColumns(columns());
    TDataSetTableModel& model = *grid.Model();

    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable) << "a read-only grid edits nothing";
    grid.SetEditable(true);
    EXPECT_TRUE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable) << "read-only column";

    ASSERT_TRUE(model.setData(model.index(1, 3), QStringLiteral("2,5")));
    EXPECT_EQ(mem.State(), TDataSetState::dsEdit);
    EXPECT_EQ(mem.RecNo(), 2);
    mem.Post();
    EXPECT_DOUBLE_EQ(mem.FieldByName(QStringLiteral("PRECIO")).AsFloat(), 2.5);

    ASSERT_TRUE(model.setData(model.index(1, 5), Qt::Checked, Qt::CheckStateRole));
    mem.Post();
    EXPECT_EQ(mem.FieldByName(QStringLiteral("ENVIADO")).AsString(), QStringLiteral("S"));
    ASSERT_TRUE(model.setData(model.index(0, 5), Qt::Unchecked, Qt::CheckStateRole));
    mem.Post();
    EXPECT_EQ(mem.FieldByName(QStringLiteral("ENVIADO")).AsString(), QStringLiteral("N"));

    // A text that is no number is refused and reported, never thrown into Qt.
    QStringList reported;
    Application().SetOnException([&](const std::exception& e) { reported << ExceptionMessage(e); });
    EXPECT_FALSE(model.setData(model.index(0, 3), QStringLiteral("dos")));
    QCoreApplication::processEvents();  // once the editor would be done
    Application().SetOnException({});
    EXPECT_EQ(reported.size(), 1);
    mem.Cancel();
}

// Every kind of cell editor, left in every way while what was typed is
// refused: the refusal is told in Spanish naming the column as its header
// does, the cell keeps its value (a text loses only the characters the
// catalog cannot hold), and nothing is freed under the editor while its box
// is up, not even when the window goes meanwhile.
TEST_F(MemoryGrid, ARefusedCellIsToldAndKeepsItsValueHoweverItsEditorIsLeft)
{
    mem.SetEncoding(TextEncoding::Latin1);
    // Editable to the last column, so that Tab stays on the row.
    std::vector<TGridColumn> columnas(5);
    const char* campos[] = {"ID", "NOMBRE", "TOTAL", "PRECIO", "FECHA"};
    const char* titulos[] = {"Número", "Nombre", "Total", "Precio", "Emisión"};
    for (size_t i = 0; i < columnas.size(); ++i) {
        columnas[i].FieldName = QString::fromLatin1(campos[i]);
        columnas[i].Caption = QString::fromUtf8(titulos[i]);
        columnas[i].ReadOnly = false;
    }
    const QString noEsNumero = QStringLiteral("El valor ingresado no es un número válido.");
    const struct {
        const char* campo;
        const char* tecleado;
        QString mensaje;
        QString queda;  // the field's text afterwards, when the cell was left with it
    } celdas[] = {
        {"ID", "3000000000", QStringLiteral("El valor de \"Número\" debe estar entre -2.147.483.648 y 2.147.483.647."),
         QStringLiteral("1")},
        {"TOTAL", "abc", noEsNumero, QStringLiteral("123.4567")},
        {"PRECIO", "1e9", noEsNumero, QStringLiteral("2.675")},
        {"NOMBRE", "ab—c", QStringLiteral("El campo \"Nombre\" no admite el carácter '—'; se quitó del texto."),
         QStringLiteral("abc")},
    };
    enum Salida { Enter, Tab, Clic, Esc, VentanaCerrada };
    const char* nombres[] = {"Enter", "Tab", "clic afuera", "Esc", "ventana cerrada con la caja"};
    for (const auto& c : celdas) for (const Salida salida : {Enter, Tab, Clic, Esc, VentanaCerrada}) {
        SCOPED_TRACE(std::string(c.campo) + " / " + c.tecleado + " / " + nombres[salida]);
        const QString campo = QString::fromLatin1(c.campo);
        const QString antes = mem.FieldByName(campo).AsString();
        ModalMessageRecorder cajas;
        QPointer<QWidget> ventana = new QWidget;
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        ventana->resize(800, 300);
        auto* grid = new TDataGrid(ventana);
        grid->resize(800, 200);
        auto* otro = new QLineEdit(ventana);
        otro->move(0, 250);
        grid->SetDataSet(&mem);
        grid->SetColumns(columnas);
        grid->SetEditable(true);
        ventana->show();
        QApplication::setActiveWindow(ventana);
        mem.First();
        const QModelIndex celda = grid->Model()->index(0, grid->Model()->ColumnOfField(campo));
        grid->setFocus();
        grid->setCurrentIndex(celda);
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(grid->viewport()->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (salida == VentanaCerrada)
            cajas.WhileShown([&] { ventana->close(); });
        const QPointer<QWidget> vigente = editor;
        TypeKeyByKey(editor, QString::fromUtf8(c.tecleado));
        if (vigente) switch (salida) {
        case Enter:
        case VentanaCerrada:
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        case Tab:
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        case Clic:
            QTest::mouseClick(otro, Qt::LeftButton);
            break;
        case Esc:
            QTest::keyClick(editor, Qt::Key_Escape);
            break;
        }
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        const bool texto = campo == QLatin1String("NOMBRE");
        EXPECT_EQ(cajas.Texts(), salida == Esc && !texto ? QStringList() : QStringList{c.mensaje});
        const QString queda = salida == Esc || (salida == VentanaCerrada && texto) ? antes : c.queda;
        EXPECT_EQ(mem.FieldByName(campo).AsString(), queda);
        if (salida == VentanaCerrada) {
            EXPECT_TRUE(ventana.isNull()) << "the window went while the box was up";
        }
        delete ventana.data();
        if (mem.State() != TDataSetState::dsBrowse)
            mem.Cancel();
    }
}

TEST_F(MemoryGrid, MultiSelectionKeepsTheUsersRows)
{
    TDataGrid grid;
    grid.SetDataSet(&mem);
    grid.SetColumns(columns());
    grid.SetMultiSelect(true);
    auto* sel = grid.selectionModel();
    sel->select(grid.Model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(grid.Model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Walking the dataset (as the multi-row actions do) leaves the selection.
    mem.First();
    mem.Next();
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{0, 2}));
    EXPECT_EQ(grid.currentIndex().row(), 1);
}

TEST_F(MemoryGrid, AnEmptyGridSaysSo)
{
    TDataGrid grid;
    grid.SetDataSet(&mem);
    mem.EmptyTable();
    EXPECT_EQ(grid.Model()->rowCount(), 0);
    EXPECT_EQ(TDataGrid::EmptyText(), QStringLiteral("<No hay datos para mostrar>"));
    grid.resize(300, 200);
    grid.show();
    // Painting the empty grid draws the text over the viewport.
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    grid.viewport()->render(&image);
    bool someInk = false;
    for (int y = 0; y < 40 && !someInk; ++y)
        for (int x = 0; x < image.width() && !someInk; ++x)
            someInk = QColor(image.pixel(x, y)).lightness() < 200;
    EXPECT_TRUE(someInk);
}

TEST_F(MemoryGrid, ADetachedGridKeepsItsColumnsAndComesBackOnTheCurrentRow)
{
    TDataGrid grid;
    grid.SetDataSet(&mem);
    grid.SetColumns(columns());
    grid.resize(400, 200);
    grid.show();
    grid.setColumnWidth(2, 91);
    const auto anchos = grid.ColumnWidths();

    grid.SetDetached(true);
    EXPECT_TRUE(grid.Detached());
    EXPECT_EQ(grid.model()->rowCount(), 0) << "the view holds no rows";
    EXPECT_EQ(grid.model()->columnCount(), 6);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(grid.ColumnWidths(), anchos) << "widths are kept (and saved) while detached";
    EXPECT_TRUE(grid.isColumnHidden(0));
    // Meanwhile rows come and the cursor moves; the model follows them.
    add(4, QStringLiteral("Correa"), 10000, 1, QDate(2024, 1, 1), QStringLiteral("N"));
    mem.SetRecNo(2);
    grid.SetColumns(columns());  // the window may change its columns meanwhile
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.Model()->rowCount(), 4);

    grid.SetDetached(false);
    EXPECT_FALSE(grid.Detached());
    ASSERT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 1) << "back on the dataset's row";
    EXPECT_EQ(grid.columnWidth(2), 91);
    EXPECT_TRUE(grid.isColumnHidden(0));
    // Moving in the view moves the dataset again.
    grid.setCurrentIndex(grid.model()->index(3, 1));
    EXPECT_EQ(mem.RecNo(), 4);
}

// A long text column takes the room the other columns leave and gives it
// back when the grid narrows: at each width every caption shows whole (on
// two lines where one is too wide), every other value shows whole and no
// column goes off to the right.
TEST_F(MemoryGrid, ALongTextColumnTakesWhatIsLeftAndEveryColumnStaysInSight)
{
    auto c = columns();
    c[1].Elastic = true;  // NOMBRE, 300
    c[2].Caption = QStringLiteral("Total del pedido sin IVA");
    c[2].Width = 220;
    c[3].Caption = QStringLiteral("Precio");
    c[3].Width = 150;
    TDataGrid grid;
    grid.SetDataSet(&mem);
    grid.SetColumns(c);
    grid.show();
    const int unaLinea = grid.horizontalHeader()->fontMetrics().lineSpacing();
    for (const int ancho : {1200, 760, 430}) {
        SCOPED_TRACE(ancho);
        grid.resize(ancho, 200);
        QCoreApplication::processEvents();
        ColumnasALaVista(&grid);
        EXPECT_GE(grid.columnWidth(4), grid.fontMetrics().horizontalAdvance(QStringLiteral("28/12/2000")));
        if (ancho == 1200) {
            EXPECT_GT(grid.columnWidth(1), 300) << "the long text takes the room left";
            EXPECT_EQ(grid.columnWidth(2), 220) << "the others keep their widths";
            EXPECT_FALSE(grid.CaptionShown(2).contains(QLatin1Char('\n')));
        } else if (ancho == 430) {
            EXPECT_LT(grid.columnWidth(2), 220);
            EXPECT_EQ(grid.CaptionShown(2), QStringLiteral("Total del\npedido sin IVA"));
            EXPECT_GE(grid.horizontalHeader()->height(), 2 * unaLinea) << "the header shows both lines";
        }
    }
    // Wide again: the widths given come back.
    grid.resize(1200, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(2), 220);
    EXPECT_EQ(grid.horizontalHeader()->minimumHeight(), 0);
    ColumnasALaVista(&grid);

    // A width the user drags the long text to is its own from then on.
    QHeaderView* titulos = grid.horizontalHeader();
    const int borde = titulos->sectionViewportPosition(1) + titulos->sectionSize(1) - 1;
    const int medio = titulos->height() / 2;
    QTest::mousePress(titulos->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(borde, medio));
    QTest::mouseMove(titulos->viewport(), QPoint(borde - 150, medio));
    QTest::mouseRelease(titulos->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(borde - 150, medio));
    QCoreApplication::processEvents();
    const int arrastrado = grid.columnWidth(1);
    EXPECT_LT(arrastrado, 1000);
    grid.resize(1100, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(1), arrastrado);
}

// A column given less than its values need widens to show them whole while
// the long text has room to give; when not even the long text at its caption
// leaves room, the values give way rather than a column going out of sight.
TEST_F(MemoryGrid, AColumnNarrowerThanItsValuesTakesWhatTheyNeedFromTheLongText)
{
    mem.Append();
    mem.FieldByName(QStringLiteral("ID")).SetAsInteger(4);
    mem.FieldByName(QStringLiteral("TOTAL")).SetAsScaled(130578478500, 4);
    mem.Post();
    auto c = columns();
    c[1].Elastic = true;  // NOMBRE, 300
    c[2].Width = 40;      // TOTAL: "$ 13.057.847,85"
    TDataGrid grid;
    grid.SetDataSet(&mem);
    grid.SetColumns(c);
    grid.show();
    for (const int ancho : {1200, 520}) {
        SCOPED_TRACE(ancho);
        grid.resize(ancho, 200);
        QCoreApplication::processEvents();
        ColumnasALaVista(&grid);
    }
    // Room for the captions only.
    int captions = 0;
    for (int i = 0; i < grid.Model()->columnCount(); ++i)
        if (!grid.isColumnHidden(i))
            captions += grid.MinimumColumnWidth(i);
    grid.resize(captions + 2 + grid.width() - grid.viewport()->width(), 200);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid.viewport()->width(), captions + 2);
    const int ultima = grid.Model()->columnCount() - 1;
    EXPECT_LE(grid.columnViewportPosition(ultima) + grid.columnWidth(ultima), grid.viewport()->width());
    EXPECT_LT(grid.columnWidth(2), grid.fontMetrics().horizontalAdvance(QStringLiteral("$ 13.057.847,85")));
}

// A quote list in small: a free text (the customer) holding the longest text
// its field takes, a long text that takes what is left, a document number,
// an amount and a date, each holding its widest value. The customer keeps
// the width it is given and is cut short; the number, the amount and the
// date show whole, with and without a long text column, at any width that
// leaves room for them. An amount that changes later, or one past the first
// screens, widens its column once it shows.
TEST(WholeValuesGrid, AFreeTextKeepsItsWidthWhileNumbersDatesAndCodesShowWhole)
{
    TMemoryData mem;
    mem.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    mem.AddFieldDef(QStringLiteral("NUMERO"), TFieldType::ftString, 13);
    mem.AddFieldDef(QStringLiteral("NOMBRE"), TFieldType::ftString, 50);
    mem.AddFieldDef(QStringLiteral("CLIENTE"), TFieldType::ftString, 200);
    mem.AddFieldDef(QStringLiteral("FECHA"), TFieldType::ftDate);
    mem.AddFieldDef(QStringLiteral("TOTAL"), TFieldType::ftBCD, 0, 4);
    mem.Open();
    const QString cliente = QStringLiteral("Transportes ") + QString(188, QLatin1Char('W'));
    for (int i = 1; i <= 400; ++i) {
        mem.Append();
        mem.FieldByName(QStringLiteral("ID")).SetAsInteger(i);
        mem.FieldByName(QStringLiteral("NUMERO")).SetAsString(QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0')));
        mem.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QString(50, QLatin1Char('M')));
        mem.FieldByName(QStringLiteral("CLIENTE")).SetAsString(i == 1 ? cliente : QStringLiteral("Juan"));
        mem.FieldByName(QStringLiteral("FECHA")).SetAsDate(QDate(2024, 12, 28));
        mem.FieldByName(QStringLiteral("TOTAL")).SetAsScaled(i == 1 ? 130578478500 : 10000, 4);
        mem.Post();
    }
    mem.First();

    for (const bool conTextoLargo : {true, false}) {
        SCOPED_TRACE(conTextoLargo ? "with a long text" : "without a long text");
        std::vector<TGridColumn> c(6);
        c[0].FieldName = QStringLiteral("ID");
        c[0].Visible = false;
        c[1] = {QStringLiteral("NUMERO"), QStringLiteral("Número"), 40};
        c[1].Whole = true;
        c[2] = {QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 200};
        c[2].Elastic = conTextoLargo;
        c[3] = {QStringLiteral("CLIENTE"), QStringLiteral("Cliente"), 150};
        c[4] = {QStringLiteral("FECHA"), QStringLiteral("Emisión"), 30};
        c[5] = {QStringLiteral("TOTAL"), QStringLiteral("Total"), 50};
        c[5].DisplayFormat = QStringLiteral("$ ,0.00;-$ ,0.00");
        TDataGrid grid;
        grid.SetDataSet(&mem);
        grid.SetColumns(c);
        grid.show();
        for (const int ancho : {1400, 900, 700}) {
            SCOPED_TRACE(ancho);
            grid.resize(ancho, 300);
            QCoreApplication::processEvents();
            EXPECT_EQ(grid.columnWidth(3), 150) << "the customer keeps its width";
            for (const int columna : {1, 4, 5})
                ValoresEnteros(&grid, columna);
            if (conTextoLargo)
                ColumnasALaVista(&grid);
        }

        // A total edited wider, and one in a row past the first screens.
        mem.First();
        mem.Edit();
        mem.FieldByName(QStringLiteral("TOTAL")).SetAsScaled(9130578478500, 4);
        mem.Post();
        mem.SetRecNo(380);
        mem.Edit();
        mem.FieldByName(QStringLiteral("TOTAL")).SetAsScaled(-91305784785000, 4);
        mem.Post();
        mem.First();
        QCoreApplication::processEvents();
        ValoresEnteros(&grid, 5);
        for (int i = 0; i < 20 && grid.Model()->rowCount() < 400; ++i) {
            grid.scrollToBottom();
            QCoreApplication::processEvents();
        }
        grid.scrollTo(grid.Model()->index(379, 5));
        QCoreApplication::processEvents();
        ASSERT_GE(grid.rowAt(grid.viewport()->height() / 2), 300);
        const QString lejano = grid.Model()->DisplayText(379, 5);
        EXPECT_EQ(lejano, QStringLiteral("-$ 9.130.578.478,50"));
        EXPECT_GE(grid.columnWidth(5), grid.fontMetrics().horizontalAdvance(lejano)) << "cut: " << lejano.toStdString();
        mem.SetRecNo(380);
        mem.Edit();
        mem.FieldByName(QStringLiteral("TOTAL")).SetAsScaled(10000, 4);
        mem.Post();
        mem.First();
        mem.Edit();
        mem.FieldByName(QStringLiteral("TOTAL")).SetAsScaled(130578478500, 4);
        mem.Post();
    }
}

// A grid without a long text column keeps the widths it is given, however
// narrow it is shown.
TEST_F(MemoryGrid, WithoutALongTextColumnTheGivenWidthsStay)
{
    TDataGrid grid;
    grid.SetDataSet(&mem);
    grid.SetColumns(columns());
    grid.show();
    grid.resize(250, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(1), 300);
    EXPECT_EQ(grid.WidthShortfall(), 0);
}

// A Firebird query: rows come in blocks as the view asks, never all at once.
TEST(QueryGrid, FetchesInBlocksAsTheViewScrolls)
{
    TablaArticulos tabla(2500);
    TIBQuery& qry = tabla.qry;

    TDataSetTableModel model;
    model.SetDataSet(&qry);
    model.SetFetchBlock(1000);
    qry.Open();
    EXPECT_EQ(model.columnCount(), 3) << "without a definition: every field";
    EXPECT_LT(model.rowCount(), 1000) << "opening reads no more than a first block";
    ASSERT_TRUE(model.canFetchMore());
    model.fetchMore();
    EXPECT_LE(model.rowCount(), 1001);
    EXPECT_GE(model.rowCount(), 1000);
    EXPECT_EQ(qry.RecNo(), 1) << "reading rows for the view never moves the cursor";
    qry.Close();
    EXPECT_EQ(model.rowCount(), 0);

    // Through whole runs under the model tester (which fetches by itself on
    // every change), with fixed columns.
    TDataSetTableModel checked;
    checked.SetDataSet(&qry);
    checked.SetColumns({TGridColumn{QStringLiteral("CODIGO")}, TGridColumn{QStringLiteral("ID_ARTICULO")},
                        TGridColumn{QStringLiteral("NOMBRE")}});
    QAbstractItemModelTester tester(&checked, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int run = 0; run < 2; ++run) {
        qry.Open();
        while (checked.canFetchMore())
            checked.fetchMore();
        EXPECT_EQ(checked.rowCount(), 2500);
        EXPECT_EQ(checked.data(checked.index(2499, 2)).toString(), QStringLiteral("Artículo 2500"));
        EXPECT_EQ(checked.data(checked.index(2499, 0)).toString(), QStringLiteral("C2500"));
        qry.Close();
        EXPECT_EQ(checked.rowCount(), 0);
    }
    checked.SetDataSet(nullptr);
    model.SetDataSet(nullptr);

    // The view asks by itself while it fills its viewport and when it is
    // scrolled to the end, also when its first column is a hidden key.
    qry.Close();
    for (const bool keyHidden : {false, true}) {
        SCOPED_TRACE(keyHidden ? "first column hidden" : "every column shown");
        TDataGrid grid;
        grid.SetDataSet(&qry);
        if (keyHidden)
            ColumnasConClaveOculta(grid, QStringLiteral("ID_ARTICULO"), {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE")});
        grid.resize(400, 300);
        grid.show();
        qry.Open();
        EXPECT_EQ(grid.Model()->columnCount(), 3);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const int shown = grid.Model()->rowCount();
        EXPECT_GE(shown, 300 / grid.verticalHeader()->defaultSectionSize()) << "the first screen is full";
        EXPECT_LT(shown, 100) << "the first fetch brings what fills the grid, not a whole block";
        grid.scrollToBottom();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_GT(grid.Model()->rowCount(), shown);
        EXPECT_LE(grid.Model()->rowCount(), shown + 100) << "scrolling fetches a few screens, not hundreds of rows";
        qry.Close();
    }
}

// A list refreshed while its dataset's views are off, as a batch over its
// rows does at its end: the reopened query holds only the rows up to the one
// it returns to. Once the views are on again the grid shows every row of the
// new result and stands on that row; what it shows is read from its model
// after pending events, with nothing fetched on its behalf.
TEST(QueryGrid, ARefreshWithTheViewsOffShowsEveryRowAfterwards)
{
    TestDatabase tdb;
    tdb.exec(QStringLiteral("create table pedido (id_pedido integer not null primary key, numero varchar(8));"
                            "insert into pedido values (1, '00000001');"
                            "insert into pedido values (2, '00000002');"
                            "insert into pedido values (3, '00000003');"
                            "insert into pedido values (4, '00000004');"
                            "insert into pedido values (5, '00000005');"));
    TIBTransaction tr(&tdb.db());
    tr.Params() = QStringList{"read_committed", "rec_version", "nowait"};
    tr.StartTransaction();
    TIBQuery qry;
    qry.SetTransaction(&tr);
    qry.SetSQL(QStringLiteral("select id_pedido, numero from pedido order by id_pedido"));

    struct Caso {
        const char* nombre;
        int fila;      // the current row, kept through the refresh; -1 the last
        bool agregar;  // another program adds an order meanwhile
    };
    const std::vector<Caso> casos{
        {"current row first", 0, false},
        {"current row next to last", -2, false},
        {"current row last, an order added meanwhile", -1, true},
    };
    int siguiente = 6;
    // Each case once as the user has it and once under the model tester,
    // which fetches rows by itself and so proves nothing about the view.
    for (const bool probado : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nombre);
            SCOPED_TRACE(probado ? "under the model tester" : "the grid alone");
            TDataGrid grid;
            ColumnasConClaveOculta(grid, QStringLiteral("ID_PEDIDO"), {QStringLiteral("NUMERO")});
            grid.SetDataSet(&qry);
            std::unique_ptr<QAbstractItemModelTester> tester;
            if (probado)
                tester = std::make_unique<QAbstractItemModelTester>(
                    grid.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            grid.resize(400, 400);
            grid.show();
            qry.Open();
            auto mostradas = [&] { return Mostradas(grid, 1); };
            QStringList esperadas = mostradas();
            ASSERT_EQ(esperadas.size(), siguiente - 1) << "the list fits the grid";
            const int fila = c.fila < 0 ? int(esperadas.size()) + c.fila : c.fila;
            grid.setCurrentIndex(grid.model()->index(fila, 1));
            ASSERT_EQ(qry.RecNo(), fila + 1);
            if (c.agregar) {
                const QString nuevo = QStringLiteral("%1").arg(siguiente, 8, 10, QLatin1Char('0'));
                tdb.exec(QStringLiteral("insert into pedido values (%1, '%2');").arg(siguiente++).arg(nuevo));
                esperadas << nuevo;
            }

            qry.DisableControls();
            const TBookmark posicion = qry.GetBookmark();
            qry.Close();
            qry.Open();
            qry.GotoBookmark(posicion);
            qry.EnableControls();

            EXPECT_EQ(mostradas(), esperadas);
            EXPECT_EQ(grid.currentIndex().row(), fila);
            EXPECT_EQ(qry.RecNo(), fila + 1);
            qry.Close();
        }
    }
}

// A grid detached while its dataset read every row (a grouped list) and
// attached again shows, for each later result, the rows of that result and
// no more: the rows it draws (its row header's sections) are the model's,
// and each one can be made the current row.
TEST(QueryGrid, AfterADetachEachLaterResultShowsItsRowsOnly)
{
    TablaArticulos tabla(300);
    TIBQuery& qry = tabla.qry;
    TDataGrid grid;
    grid.SetDataSet(&qry);
    ColumnasConClaveOculta(grid, QStringLiteral("ID_ARTICULO"), {QStringLiteral("CODIGO")});
    grid.resize(400, 400);
    grid.show();
    qry.Open();
    QCoreApplication::processEvents();

    grid.SetDetached(true);
    qry.FetchAll();
    grid.SetDetached(false);
    QCoreApplication::processEvents();

    auto mostradas = [&] { return Mostradas(grid, 1); };
    struct Busqueda {
        const char* donde;
        QStringList codigos;
    };
    const std::vector<Busqueda> busquedas{
        {"id_articulo < 4", {"C1", "C2", "C3"}},
        {"id_articulo = 7", {"C7"}},
        {"id_articulo between 20 and 24", {"C20", "C21", "C22", "C23", "C24"}},
        {"id_articulo < 0", {}},
        {"id_articulo < 3", {"C1", "C2"}},
    };
    for (const Busqueda& b : busquedas) {
        SCOPED_TRACE(b.donde);
        qry.Close();
        qry.SetSQL(QStringLiteral("select * from articulo where %1 order by id_articulo").arg(QLatin1String(b.donde)));
        qry.Open();
        EXPECT_EQ(mostradas(), b.codigos);
        EXPECT_EQ(grid.model()->rowCount(), b.codigos.size());
        for (int f = 0; f < grid.verticalHeader()->count(); ++f) {
            grid.setCurrentIndex(grid.model()->index(f, 1));
            EXPECT_EQ(qry.RecNo(), f + 1);
        }
    }
}

// Editors bound to fields, as the edit dialogs use them.
TEST_F(MemoryGrid, BoundEditorsLoadAndWriteTheCurrentRecord)
{
    QWidget panel;
    auto* nombre = new QLineEdit(&panel);
    auto* total = new QLineEdit(&panel);
    auto* id = new QSpinBox(&panel);
    id->setRange(0, 1000);
    auto* fecha = new QDateEdit(&panel);
    fecha->setMinimumDate(QDate(1900, 1, 1));
    auto* enviado = new QCheckBox(&panel);
    auto* estado = new QComboBox(&panel);
    estado->addItem(QStringLiteral("Enviado"), QStringLiteral("S"));
    estado->addItem(QStringLiteral("Pendiente"), QStringLiteral("N"));
    auto* memo = new QPlainTextEdit(&panel);

    TDataBinder binder;
    binder.Bind(nombre, QStringLiteral("NOMBRE"));
    binder.Bind(total, QStringLiteral("TOTAL"));
    binder.Bind(id, QStringLiteral("ID"));
    binder.Bind(fecha, QStringLiteral("FECHA"));
    binder.Bind(enviado, QStringLiteral("ENVIADO"));
    binder.Bind(estado, QStringLiteral("ENVIADO"));
    binder.Bind(memo, QStringLiteral("NOMBRE"));
    binder.SetDataSet(&mem);

    EXPECT_EQ(nombre->text(), QStringLiteral("Filtro de aceite"));
    EXPECT_EQ(total->text(), QStringLiteral("123,4567"));
    EXPECT_EQ(id->value(), 1);
    EXPECT_EQ(fecha->date(), QDate(2024, 3, 5));
    EXPECT_TRUE(enviado->isChecked());
    EXPECT_EQ(estado->currentText(), QStringLiteral("Enviado"));

    mem.Next();  // scrolling loads the next record
    EXPECT_EQ(nombre->text(), QStringLiteral("Bujía"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Bujía"));
    EXPECT_EQ(fecha->date(), fecha->minimumDate()) << "NULL date shows blank";
    EXPECT_FALSE(enviado->isChecked());
    EXPECT_EQ(estado->currentText(), QStringLiteral("Pendiente"));

    // Typing writes the field and puts the dataset in edit mode.
    nombre->setFocus();
    nombre->selectAll();
    QTest::keyClicks(nombre, QStringLiteral("Bujia corta"));
    EXPECT_EQ(mem.State(), TDataSetState::dsEdit);
    EXPECT_EQ(mem.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("Bujia corta"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Bujia corta")) << "the other editor of the field follows";
    enviado->click();
    EXPECT_EQ(mem.FieldByName(QStringLiteral("ENVIADO")).AsString(), QStringLiteral("S"));
    EXPECT_EQ(estado->currentText(), QStringLiteral("Enviado"));
    fecha->setDate(QDate(2024, 6, 1));
    EXPECT_EQ(mem.FieldByName(QStringLiteral("FECHA")).AsDate(), QDate(2024, 6, 1));

    // A half-typed number stays pending until it is valid.
    total->selectAll();
    QTest::keyClicks(total, QStringLiteral("12,5x"));
    EXPECT_TRUE(binder.HasPending());
    EXPECT_THROW(binder.UpdateRecord(), EConvertError);
    QTest::keyClick(total, Qt::Key_Backspace);
    EXPECT_FALSE(binder.HasPending());
    EXPECT_EQ(mem.FieldByName(QStringLiteral("TOTAL")).AsScaled(4), 125000);

    mem.Post();
    mem.Prior();
    mem.Next();
    EXPECT_EQ(nombre->text(), QStringLiteral("Bujia corta"));

    // Cancelling shows the stored values again.
    QTest::keyClicks(nombre, QStringLiteral("!!"));
    mem.Cancel();
    EXPECT_EQ(nombre->text(), QStringLiteral("Bujia corta"));

    // View mode: nothing can be typed.
    binder.SetReadOnly(true);
    EXPECT_TRUE(nombre->isReadOnly());
    EXPECT_TRUE(fecha->isReadOnly());
    EXPECT_FALSE(enviado->isEnabled());
    QTest::keyClicks(nombre, QStringLiteral("zz"));
    EXPECT_EQ(mem.State(), TDataSetState::dsBrowse);
}

} // namespace

