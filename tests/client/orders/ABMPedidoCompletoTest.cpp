// The order editor on a real catalog file: new, edit, delete and view, the
// totals as the lines change, the savepoint retry and the numbering.

#include "ABMPedidoCompleto.h"

#include "Application.h"
#include "ColumnasALaVista.h"
#include "Clock.h"
#include "DataGrid.h"
#include "EditorComprobantePasos.h"
#include "EditorPedido.h"
#include "IBDataSet.h"
#include "MemoryData.h"
#include "ModalMessageRecorder.h"
#include "OrdersFixture.h"
#include "SeleccionarArticuloXCodigo.h"
#include "TotalComprobante.h"
#include "VentanasPedidos.h"
#include "VentanasTest.h"
#include "ZaqBitBtn.h"
#include "dm_escritura.h"
#include "dm_lectura.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets an OrdersFixture catalog with a fixed clock, a collector for the exceptions the
// application reports, and an open read transaction. It also gets thin helpers that drive the
// order editor's window and grid the way a user does.
class ABMPedidoCompletoTest : public ::testing::Test {
protected:
    ABMPedidoCompletoTest()
    {
        // Prices without VAT so that the final prices are round: A1 100,
        // B2 50; C3 is a third article.
        db.exec(R"(
UPDATE ARTICULO SET PJEIVA = 0, PRECIO_COSTO_NETO = 100 WHERE ID_ARTICULO = 1;
UPDATE ARTICULO SET PJEIVA = 0, PRECIO_COSTO_NETO = 50 WHERE ID_ARTICULO = 2;
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,
  ID_PROVEEDOR, PRECIO_COSTO_NETO) VALUES (3, 'Correa larga', 'Correa', 'C3', 21, 1, 1, 1, 10);
UPDATE CONFIGURACION SET PROPIETARIO = 'V';
)");
        // Unhandled exceptions that reach the application are collected in errores instead of
        // being shown; most tests end by checking that the list is empty.
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
        // The read transaction is started here, before any window opens; the destructor rolls it
        // back if it is still active.
        dmlectura->IBTRead.StartTransaction();
        RegistrarVentanasPedidos();
    }
    ~ABMPedidoCompletoTest() override
    {
        // Windows that are still pending are freed first, before the editor registration and the
        // exception hook that they may use are cleared.
        LiberarPendientes();
        // Passing an empty registration undoes what RegistrarVentanasPedidos set up, so the next
        // test starts clean.
        RegistrarEditorPedido({});
        Application().SetOnException({});
        if (dmlectura->IBTRead.InTransaction())
            dmlectura->IBTRead.Rollback();
    }

    template <class T>
    static T* hijo(QWidget* w, const char* nombre) { return Hijo<T>(w, nombre); }
    static void aceptar(QWidget* w) { Aceptar(w); }
    static void agregar(TfrmABMPedidoCompleto* d, const char* codigo) { AgregarPorCodigo(d, codigo); }
    // Types into a cell of the lines as the user does and confirms with Enter.
    static void escribir(TfrmABMPedidoCompleto* d, int fila, const char* campo, const char* texto)
    {
        TDataGrid* g = d->Grilla();
        const QModelIndex i = g->Model()->index(fila, g->Model()->ColumnOfField(QString::fromLatin1(campo)));
        g->setCurrentIndex(i);
        g->edit(i);
        QLineEdit* editor = nullptr;
        // Keeps the last visible QLineEdit inside the viewport, skipping any hidden editors the
        // grid may still hold.
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        // Inside a void helper, ASSERT_NE only returns from escribir; the calling test goes on.
        ASSERT_NE(editor, nullptr);
        // Selecting everything first makes the typed text replace the cell's value instead of
        // being added to it.
        editor->selectAll();
        Teclas(editor, QString::fromUtf8(texto));
        QTest::keyClick(editor, Qt::Key_Return);
        // The cell's commit, then what follows it once the editor is done
        // (the line posted, a refusal's box).
        for (int vuelta = 0; vuelta < 3; ++vuelta)
            Procesar();
    }
    // Opens a cell of the lines with F2 and types into it key by key, with
    // what each key brings about (a box among them), as a user types; the
    // editor, or null when it went meanwhile.
    static QWidget* teclearCelda(TfrmABMPedidoCompleto* d, int fila, const char* campo, const char* texto)
    {
        // The window is made active so that the F2 key and focusWidget refer to this dialog.
        QApplication::setActiveWindow(d);
        TDataGrid* g = d->Grilla();
        g->setFocus();
        g->setCurrentIndex(g->Model()->index(fila, g->Model()->ColumnOfField(QString::fromLatin1(campo))));
        QTest::keyClick(g, Qt::Key_F2);
        // A QPointer turns null if the editor is destroyed while the keys are typed, which lets
        // the caller detect that it is gone.
        QPointer<QWidget> editor = QApplication::focusWidget();
        // The focused widget must sit inside the grid's viewport; otherwise F2 opened no cell
        // editor.
        if (!editor || !g->viewport()->isAncestorOf(editor)) {
            ADD_FAILURE() << "no editor opened on " << campo;
            return nullptr;
        }
        // Ctrl+A selects the editor's text, so that what is typed next replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        TypeKeyByKey(editor, QString::fromUtf8(texto));
        return editor;
    }
    static double valor(TfrmABMPedidoCompleto* d, int fila, const char* campo)
    {
        TMemoryData& m = d->Lineas();
        // Reads the in-memory value of the line as a number, not the text the grid displays.
        return m.RowValue(fila, m.FieldByName(QString::fromLatin1(campo)).Index()).toDouble();
    }
    // The header total as it is shown, formatted like "$ 150,00".
    static QString total(TfrmABMPedidoCompleto* d) { return hijo<QLineEdit>(d, "dxdbceTotal")->text(); }

    // A new order accepted in the editor: its key (-1 when nothing was saved).
    static int nuevoPedido()
    {
        return TfrmZaqDlgABMDSForm::Agregar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                   QStringLiteral("Id_Pedido"));
    }
    // A column of the order's (first) stored line, as text.
    QString columnaLinea(int idPedido, const char* columna)
    {
        // The column argument is spliced into the SQL as it stands, so callers can pass a cast
        // expression instead of a plain column name.
        return db.catalog()
            .value(QStringLiteral("select %1 from pedido_articulo where id_pedido = %2")
                       .arg(QLatin1String(columna))
                       .arg(idPedido))
            .toString();
    }
    int lineas(int idPedido)
    {
        return db.cuenta(QStringLiteral("select count(*) from pedido_articulo where id_pedido = %1").arg(idPedido));
    }

    // A fixed clock, so any date or time the editor stamps is the same on every run.
    FixedClock reloj{QDateTime(QDate(2024, 3, 7), QTime(10, 0))};
    // Members are built in declaration order, so the clock exists before the catalog, and the
    // catalog exists before the constructor body runs its exec.
    OrdersFixture db;
    QStringList errores;
};

} // namespace

TEST_F(ABMPedidoCompletoTest, ANewOrderFollowsItsLinesAndDiscountsIntoTheTotal)
{
    // The callback runs once the dialog is open modally; the Agregar call further down blocks
    // until the callback accepts or closes it.
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        // The first number comes from the empty numbering, and the order's name is built from it.
        EXPECT_EQ(hijo<QLineEdit>(d, "dxdbeNumero")->text(), QStringLiteral("00000001"));
        EXPECT_EQ(hijo<QLineEdit>(d, "dxdbeNombre")->text(), QStringLiteral("Pedido Nº 00000001"));
        EXPECT_TRUE(hijo<QLineEdit>(d, "dbceDescuento")->isVisibleTo(d));
        agregar(d, "A1");
        agregar(d, "B2");
        // The same article again: a message, no line.
        agregar(d, "A1");
        EXPECT_EQ(db.messages().Last().text, QStringLiteral("El artículo ya se encuentra en el pedido"));
        ASSERT_EQ(d->Lineas().RecordCount(), 2);
        // 100 for A1 plus 50 for B2.
        EXPECT_EQ(total(d), QStringLiteral("$ 150,00"));

        // A period that groups no thousands is the decimal mark; quantities
        // keep two decimals.
        escribir(d, 0, "Cantidad", "2.5041");
        // 2.5041 is stored as 2.5, because quantities keep two decimals.
        EXPECT_DOUBLE_EQ(valor(d, 0, "Cantidad"), 2.5);
        escribir(d, 0, "Cantidad", "2");
        escribir(d, 0, "Descuento", "10");
        // 2 x 100 x (1 - 0.10) = 180.
        EXPECT_DOUBLE_EQ(valor(d, 0, "Total"), 180);
        EXPECT_EQ(total(d), QStringLiteral("$ 230,00"));
        // A discount out of range is refused and changes nothing.
        escribir(d, 1, "Descuento", "150");
        EXPECT_EQ(db.messages().Last().text, QStringLiteral("El descuento debe estar entre 0 y 100."));
        EXPECT_DOUBLE_EQ(valor(d, 1, "Descuento"), 0);
        // Observations keep their periods.
        escribir(d, 1, "Tipo_Facturacion", "Urg. a.m.");

        auto* descuento = hijo<QLineEdit>(d, "dbceDescuento");
        descuento->setText(QStringLiteral("-3"));
        // The handler is called directly after setText. A negative header discount is shown as
        // zero.
        d->dbceDescuentoChange(descuento);
        EXPECT_EQ(descuento->text(), QStringLiteral("% 0,00"));
        descuento->setText(QStringLiteral("5"));
        d->dbceDescuentoChange(descuento);
        // 230 x (1 - 0.05) = 218.50.
        EXPECT_EQ(total(d), QStringLiteral("$ 218,50"));
        aceptar(d);
    });
    const int id = TfrmZaqDlgABMDSForm::Agregar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                       QStringLiteral("Id_Pedido"));
    // The catalog already holds three orders (the final count in the window-closing test is 3), so
    // a new key is above 3.
    ASSERT_GT(id, 3);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.pedido(id, "NUMERO"), QStringLiteral("00000001"));
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido where id_pedido = %1 and total_final = 218.5 "
                                       "and descuento = 5 and estado = 'A' and enviado = 'N'")
                            .arg(id)),
              1);
    EXPECT_EQ(lineas(id), 2);
    // precio_final is stored as 100, the unit price before the line discount, while the line's
    // discount is stored apart.
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido_articulo where id_pedido = %1 and id_articulo = 1 "
                                       "and cantidad = 2 and descuento = 10 and precio_final = 100")
                            .arg(id)),
              1);
    EXPECT_EQ(db.catalog()
                  .value(QStringLiteral("select tipo_facturacion from pedido_articulo where id_pedido = %1 "
                                        "and id_articulo = 2").arg(id))
                  .toString(),
              QStringLiteral("Urg. a.m."));
    // Only one number was taken, even though the dialog showed it from the start.
    EXPECT_EQ(db.cuenta(QStringLiteral("select ultimo_numero from numeracion where id_tabla = 1")), 1);
    // The write transaction the editor used is finished once Agregar returns.
    EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
}

TEST_F(ABMPedidoCompletoTest, AFailedSaveCanBeAcceptedAgainWithoutASecondHeaderOrNumber)
{
    // A trigger that refuses any line with a quantity above 100 when it is inserted, so the save
    // fails in the database rather than in the grid.
    db.exec(R"(
CREATE EXCEPTION E_CANTIDAD 'Cantidad no admitida';
SET TERM ^;
CREATE TRIGGER T_CANTIDAD FOR PEDIDO_ARTICULO BEFORE INSERT AS
BEGIN IF (NEW.CANTIDAD > 100) THEN EXCEPTION E_CANTIDAD; END^
SET TERM ;^
)");
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        // No lines: refused, the dialog stays.
        aceptar(d);
        Procesar();
        EXPECT_EQ(db.messages().Last().text, QStringLiteral("No se puede insertar un comprobante sin items."));
        agregar(d, "C3");
        // 150 passes the grid's own checks; only the trigger refuses it, during the save.
        escribir(d, 0, "Cantidad", "150");
        aceptar(d);
        Procesar();
        // After the failed save the dialog is still modal, which lets the user correct the line
        // and accept again.
        ASSERT_TRUE(d->EnEjecucionModal());
        // The database error reaches the application's exception hook exactly once.
        ASSERT_EQ(errores.size(), 1);
        EXPECT_TRUE(errores.first().contains(QStringLiteral("Cantidad no admitida"))) << errores.first().toStdString();
        EXPECT_EQ(hijo<QLineEdit>(d, "dxdbeNumero")->text(), QStringLiteral("00000001"));
        escribir(d, 0, "Cantidad", "3");
        aceptar(d);
    });
    const int id = TfrmZaqDlgABMDSForm::Agregar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                       QStringLiteral("Id_Pedido"));
    ASSERT_GT(id, 3);
    // 3 orders already in the catalog plus this one: the failed attempt left no header behind.
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido")), 4);
    EXPECT_EQ(db.pedido(id, "NUMERO"), QStringLiteral("00000001"));
    EXPECT_EQ(lineas(id), 1);
    // The retry reused the number the failed attempt had, rather than taking a second one.
    EXPECT_EQ(db.cuenta(QStringLiteral("select ultimo_numero from numeracion where id_tabla = 1")), 1);
}

TEST_F(ABMPedidoCompletoTest, ANumberTakenWhileTheEditorWasOpenIsNotCommittedTwice)
{
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        EXPECT_EQ(hijo<QLineEdit>(d, "dxdbeNumero")->text(), QStringLiteral("00000001"));
        // Another program saves order 00000001 meanwhile.
        db.exec(R"(
INSERT INTO PEDIDO (ID_PEDIDO, NUMERO, NOMBRE, ESTADO, ENVIADO) VALUES (50, '00000001', 'Otro', 'A', 'N');
EXECUTE PROCEDURE SET_PROXCODIGO('1', 1);
)");
        agregar(d, "A1");
        aceptar(d);
    });
    const int id = TfrmZaqDlgABMDSForm::Agregar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                       QStringLiteral("Id_Pedido"));
    ASSERT_GT(id, 3);
    // The saved order gets the next free number, and its name is rebuilt with that number.
    EXPECT_EQ(db.pedido(id, "NUMERO"), QStringLiteral("00000002"));
    EXPECT_EQ(db.pedido(id, "NOMBRE"), QStringLiteral("Pedido Nº 00000002"));
}

TEST_F(ABMPedidoCompletoTest, EditingRewritesTheLinesAndKeepsThoseWhoseArticleIsGone)
{
    // Order 1: A1 2 x 12.1 at 50 %, B2 0.5 x 3.59; header discount 12.5.
    db.exec("DELETE FROM ARTICULO WHERE ID_ARTICULO = 2;");
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        ASSERT_EQ(d->Lineas().RecordCount(), 2);
        TMemoryData& m = d->Lineas();
        // The line keeps its stored name, while its code comes from the deleted article and is
        // missing.
        EXPECT_EQ(m.RowValue(1, m.FieldByName(QStringLiteral("Nombre")).Index()).toString(), QStringLiteral("Junta"));
        EXPECT_FALSE(m.RowValue(1, m.FieldByName(QStringLiteral("Codigo")).Index()).isValid());
        escribir(d, 0, "Cantidad", "4");
        // (4 x 6.05 + 0.5 x 3.59) x 0.875 = 22.745625.
        EXPECT_EQ(total(d), QStringLiteral("$ 22,75"));
        aceptar(d);
    });
    // Modificar returns the key of the order it saved.
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Modificar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                    QStringLiteral("Id_Pedido"), 1),
              1);
    EXPECT_EQ(lineas(1), 2);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido_articulo where id_pedido = 1 and id_articulo = 2 "
                                       "and nombre_articulo = 'Junta'")),
              1);
    // 22.745625 is kept with four decimals, as 22.7456.
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido where id_pedido = 1 and total_final = 22.7456")),
              1);
    // The old line keys are gone: the lines were inserted again.
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido_articulo where id_pedido_articulo in (1, 2)")), 0);
}

TEST_F(ABMPedidoCompletoTest, AnOrderWithoutLinesCanBeViewedAndDeletedAndReadOnlyModesChangeNothing)
{
    // The order is stored with no lines, and the owner setting is changed before the dialogs open.
    db.exec("INSERT INTO PEDIDO (ID_PEDIDO, NUMERO, NOMBRE, ESTADO, ENVIADO) VALUES (9, '00000009', 'Vacio', 'A', 'N');"
            "UPDATE CONFIGURACION SET PROPIETARIO = 'C';");
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        // Under this owner setting, adding articles, the header discount and the cancel button are
        // not available.
        EXPECT_FALSE(hijo<QAction>(d, "AcInsertarArticulo")->isEnabled());
        EXPECT_FALSE(hijo<QLineEdit>(d, "dbceDescuento")->isVisibleTo(d));
        EXPECT_FALSE(hijo<QWidget>(d, "bCancelar")->isVisibleTo(d));
        aceptar(d);
        Procesar();
        // Accepting a view closes the dialog without writing anything.
        EXPECT_FALSE(d->EnEjecucionModal());
    });
    TfrmZaqDlgABMDSForm::Visualizar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido, 9);
    // Frees the dialog, whose deletion was deferred, before the next one opens.
    LiberarPendientes();
    EXPECT_TRUE(db.messages().Shown().empty());

    // View of a stored order: lines shown, nothing editable, name column 350.
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        EXPECT_EQ(d->Lineas().RecordCount(), 2);
        TDataGrid* g = d->Grilla();
        EXPECT_FALSE(g->Model()->flags(g->Model()->index(0, g->Model()->ColumnOfField(QStringLiteral("Cantidad"))))
                         .testFlag(Qt::ItemIsEditable));
        EXPECT_TRUE(g->isColumnHidden(g->Model()->ColumnOfField(QStringLiteral("Descuento"))));
        // In a view, the name column is 350 pixels wide.
        EXPECT_EQ(g->columnWidth(g->Model()->ColumnOfField(QStringLiteral("Nombre"))), 350);
        aceptar(d);
    });
    TfrmZaqDlgABMDSForm::Visualizar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido, 1);
    LiberarPendientes();

    // The next confirmation box is answered Yes in advance, so Eliminar goes ahead.
    db.messages().Answer(mrYes);
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) { aceptar(d); });
    // Eliminar returns the key of the order it deleted.
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Eliminar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                   QStringLiteral("Id_Pedido"), 9),
              9);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido where id_pedido = 9")), 0);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ABMPedidoCompletoTest, TheOrderListOpensTheEditor)
{
    bool abierto = false;
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        abierto = true;
        EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral("Pedido - Editar")));
    });
    // Goes through the editor that RegistrarVentanasPedidos set up for the order list. The
    // callback never accepts, so the call returns -1.
    EXPECT_EQ(EditorPedido().Modificar(nullptr, &dmescritura->ibPedido, QStringLiteral("Id_Pedido"), 2), -1);
    EXPECT_TRUE(abierto);
    // Cancelled: nothing written, the transaction the editor started is gone.
    EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
    // Order 2 still has its single line.
    EXPECT_EQ(lineas(2), 1);
}

TEST_F(ABMPedidoCompletoTest, AmountsThatCannotBeStoredAreRefusedWhenEnteredAndTheCellKeepsItsValue)
{
    // C3 at 80.000.000.000 without VAT; TOTAL_FINAL (NUMERIC(18,8)) holds up
    // to 92.233.720.368,54775807, CANTIDAD (NUMERIC(18,2)) up to
    // 92.233.720.368.547.758,07.
    db.exec("UPDATE ARTICULO SET PJEIVA = 0, PRECIO_COSTO_NETO = 80000000000 WHERE ID_ARTICULO = 3;");
    const QString total92 = QStringLiteral(
        "Con ese valor el total del pedido supera el máximo que se puede guardar (92.233.720.368,54).");
    // A value typed into a field: the message names it.
    auto total92De = [](const char* campo) {
        return QStringLiteral("Con ese valor de \"%1\" el total del pedido supera el máximo que se puede guardar "
                              "(92.233.720.368,54).")
            .arg(QLatin1String(campo));
    };
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        // A1 makes the total 100, so each refused case below must leave that amount.
        agregar(d, "A1");
        struct Caso {
            const char* campo;
            const char* texto;
            QString mensaje;
        };
        const Caso casos[] = {
            {"Cantidad", "1000000000", total92De("Cantidad")},
            {"Cantidad", "-1000000000", total92De("Cantidad")},
            {"Cantidad", "100000000000000000000",
             QStringLiteral("La cantidad ingresada supera la máxima que se puede guardar "
                            "(92.233.720.368.547.758,07).")},
            {"Descuento", "-1", QStringLiteral("El descuento debe estar entre 0 y 100.")},
        };
        // Each case starts from a clear message list and must leave quantity 1, discount 0 and a
        // total of 100.
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.texto);
            db.messages().Clear();
            escribir(d, 0, c.campo, c.texto);
            EXPECT_EQ(db.messages().Texts(), QStringList{c.mensaje});
            EXPECT_DOUBLE_EQ(valor(d, 0, "Cantidad"), 1);
            EXPECT_DOUBLE_EQ(valor(d, 0, "Descuento"), 0);
            EXPECT_EQ(total(d), QStringLiteral("$ 100,00"));
        }

        // An article that would take the total past it is not added.
        agregar(d, "C3");
        // C3 at 80,000,000,000 plus 100 still fits, so it is added as a second line.
        ASSERT_EQ(d->Lineas().RecordCount(), 2);
        db.messages().Clear();
        // Quantity 2 would make 160,000,000,100, so the change is refused and the cell stays at 1.
        escribir(d, 1, "Cantidad", "2");
        EXPECT_EQ(db.messages().Texts(), QStringList{total92De("Cantidad")});
        EXPECT_DOUBLE_EQ(valor(d, 1, "Cantidad"), 1);

        // Taking back a header discount that kept the total in range.
        auto* descuento = hijo<QLineEdit>(d, "dbceDescuento");
        descuento->setText(QStringLiteral("50"));
        // With 50 % off the whole order, (160,000,000,000 + 100) x 0.5 = 80,000,000,050, which
        // fits.
        d->dbceDescuentoChange(descuento);
        escribir(d, 1, "Cantidad", "2");
        EXPECT_DOUBLE_EQ(valor(d, 1, "Cantidad"), 2);
        EXPECT_EQ(total(d), QStringLiteral("$ 80.000.000.050,00"));
        db.messages().Clear();
        // Back to 0 % the total would be 160,000,000,100, so the change is refused and the header
        // keeps 50.
        descuento->setText(QStringLiteral("0"));
        d->dbceDescuentoChange(descuento);
        EXPECT_EQ(db.messages().Texts(), QStringList{total92De("Descuento")});
        EXPECT_EQ(descuento->text(), QStringLiteral("% 50,00"));
        EXPECT_EQ(total(d), QStringLiteral("$ 80.000.000.050,00"));

        // Removing a line that kept the total in range.
        escribir(d, 0, "Cantidad", "-700000000");
        descuento->setText(QStringLiteral("0"));
        d->dbceDescuentoChange(descuento);
        EXPECT_EQ(total(d), QStringLiteral("$ 90.000.000.000,00"));
        db.messages().Clear();
        d->Grilla()->setCurrentIndex(d->Grilla()->Model()->index(0, 0));
        hijo<QAction>(d, "acEliminarArticulo")->trigger();
        Procesar();
        EXPECT_EQ(db.messages().Texts(), QStringList{total92});
        EXPECT_EQ(d->Lineas().RecordCount(), 2);

        // What is shown is what is stored.
        db.messages().Clear();
        aceptar(d);
    });
    const int id = TfrmZaqDlgABMDSForm::Agregar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                       QStringLiteral("Id_Pedido"));
    ASSERT_GT(id, 3);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    // The stored total matches what the header showed, to the last decimal.
    EXPECT_EQ(db.pedido(id, "cast(total_final as varchar(30))"), QStringLiteral("90000000000.00000000"));
    EXPECT_EQ(lineas(id), 2);
}

TEST_F(ABMPedidoCompletoTest, AnObservationTakesNoMoreThanItsColumnHolds)
{
    const QString larga(150, QLatin1Char('x'));
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        agregar(d, "A1");
        // 150 characters typed into a cell; only the first 100 are kept.
        escribir(d, 0, "Tipo_Facturacion", larga.toUtf8().constData());
        EXPECT_EQ(d->Lineas().FieldByName(QStringLiteral("Tipo_Facturacion")).AsString(), larga.left(100));
        aceptar(d);
    });
    const int id = TfrmZaqDlgABMDSForm::Agregar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                       QStringLiteral("Id_Pedido"));
    ASSERT_GT(id, 3);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.catalog()
                  .value(QStringLiteral("select tipo_facturacion from pedido_articulo where id_pedido = %1").arg(id))
                  .toString(),
              larga.left(100));
}

TEST_F(ABMPedidoCompletoTest, AcceptStoresTheTotalOfTheLinesItSaves)
{
    // Order 1 was stored with 1234.5678, while its lines give
    // (2 x 12.1 x 0.5 + 0.5 x 3.59) x 0.875 = 12.158125.
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) { aceptar(d); });
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Modificar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                    QStringLiteral("Id_Pedido"), 1),
              1);
    // The lines' total, 12.158125, is stored with four decimals in place of the stored 1234.5678.
    EXPECT_EQ(db.pedido(1, "cast(total_final as varchar(30))"), QStringLiteral("12.15810000"));

    // Accepted again untouched, now that the total agrees: nothing to post.
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) { aceptar(d); });
    // Nothing changed, so nothing is written and Modificar returns -1.
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Modificar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                    QStringLiteral("Id_Pedido"), 1),
              -1);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ABMPedidoCompletoTest, ALineDiscountIsKeptAtTheScaleOfItsColumnSoTheStoredTotalAgreesWithTheStoredLines)
{
    db.exec("UPDATE ARTICULO SET PRECIO_COSTO_NETO = 1000 WHERE ID_ARTICULO = 1;");
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        agregar(d, "A1");
        // 33,33333 is kept as 33.3333, the scale of the discount column.
        escribir(d, 0, "Descuento", "33,33333");
        EXPECT_DOUBLE_EQ(valor(d, 0, "Descuento"), 33.3333);
        // 1000 x (1 - 0.333333) = 666.667.
        EXPECT_DOUBLE_EQ(valor(d, 0, "Total"), 666.667);
        aceptar(d);
    });
    const int id = TfrmZaqDlgABMDSForm::Agregar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                       QStringLiteral("Id_Pedido"));
    ASSERT_GT(id, 3);
    const QString guardado = db.pedido(id, "cast(total_final as varchar(30))");
    EXPECT_EQ(guardado, QStringLiteral("666.66700000"));
    // Worked out again from the stored lines, as adding an article does.
    TIBTransaction t(&db.catalog().db());
    t.StartTransaction();
    RecalcularTotalPedido(db.catalog().db(), t, id);
    t.Commit();
    EXPECT_EQ(db.pedido(id, "cast(total_final as varchar(30))"), guardado);
}

// A discount shows every decimal it keeps, in its cell and in the header, so
// the line's total is the one its visible discount gives; an amount typed
// into a line, and the amounts it gives, show whole in the grid.
TEST_F(ABMPedidoCompletoTest, ALineShowsTheDiscountItKeepsAndItsAmountsWhole)
{
    db.exec("UPDATE ARTICULO SET PRECIO_COSTO_NETO = 842081.542 WHERE ID_ARTICULO = 1;");
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        // The width it opens with on a common screen (the test's is smaller).
        d->resize(860, d->height());
        TDataGrid* g = d->Grilla();
        // The text the grid shows in row 0 of the named column.
        const auto mostrado = [&](const char* campo) {
            return g->Model()->index(0, g->Model()->ColumnOfField(QString::fromLatin1(campo))).data().toString();
        };
        agregar(d, "A1");
        struct Caso {
            const char* tecleado;
            const char* mostrado;
            const char* total;
        };
        const Caso descuentos[] = {
            {"33,33333", "33,3333", "$ 561.387,98"},
            {"12.5", "12,50", "$ 736.821,35"},
            {"0", "0,00", "$ 842.081,54"},
        };
        for (const Caso& c : descuentos) {
            SCOPED_TRACE(c.tecleado);
            escribir(d, 0, "Descuento", c.tecleado);
            EXPECT_EQ(mostrado("Descuento"), QString::fromUtf8(c.mostrado));
            EXPECT_EQ(mostrado("Total"), QString::fromUtf8(c.total));
        }
        auto* descuento = hijo<QLineEdit>(d, "dbceDescuento");
        Teclear(descuento, QStringLiteral("2,3456"));
        // Moving the focus away is what makes the header field take and format the value.
        descuento->clearFocus();
        EXPECT_EQ(descuento->text(), QStringLiteral("% 2,3456"));

        escribir(d, 0, "Cantidad", "100000");
        EXPECT_EQ(mostrado("Cantidad"), QStringLiteral("100000,00"));
        EXPECT_EQ(mostrado("Total"), QStringLiteral("$ 84.208.154.200,00"));
        Procesar();
        for (const char* campo : {"Codigo", "Cantidad", "Descuento", "PrecioNetoConDescuento",
                                  "PrecioFinalConDescuento", "Total"})
            ValoresEnteros(g, g->Model()->ColumnOfField(QString::fromLatin1(campo)));
        ColumnasALaVista(g);
    });
    TfrmZaqDlgABMDSForm::Agregar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido, QStringLiteral("Id_Pedido"));
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

// The grid's cells and the header's discount read a number the same way:
// ',' is the decimal mark, '.' groups thousands where it can and is the
// decimal mark anywhere else; letters, exponents and mixed forms are no
// number. The discount shows its "%".
TEST_F(ABMPedidoCompletoTest, NumbersTypedIntoTheLinesAndTheHeaderReadAlikeAndTheDiscountShowsItsPercent)
{
    const QStringList noEsNumero{QStringLiteral("El valor ingresado no es un número válido.")};
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        agregar(d, "A1");
        struct Caso {
            const char* texto;
            double esperado;
            QStringList mensajes;
        };
        // For a refused text, the expected value is whatever the previous case left in the cell
        // (1000 or 1.5).
        const Caso cantidades[] = {
            {"2.5", 2.5, {}},
            {"1.000,5", 1000.5, {}},
            {"1.000", 1000, {}},
            {"1,000.5", 1000, noEsNumero},
            {"1,5", 1.5, {}},
            {"1e2", 1.5, noEsNumero},
            {"abc", 1.5, noEsNumero},
            {"1.00.0", 1.5, noEsNumero},
        };
        for (const Caso& c : cantidades) {
            SCOPED_TRACE(c.texto);
            db.messages().Clear();
            escribir(d, 0, "Cantidad", c.texto);
            EXPECT_EQ(db.messages().Texts(), c.mensajes);
            EXPECT_DOUBLE_EQ(valor(d, 0, "Cantidad"), c.esperado);
        }

        auto* descuento = hijo<QLineEdit>(d, "dbceDescuento");
        EXPECT_EQ(descuento->text(), QStringLiteral("% 0,00"));
        struct CasoCabecera {
            const char* texto;
            const char* mostrado;
            QStringList mensajes;
        };
        const CasoCabecera cabecera[] = {
            {"12.5", "% 12,50", {}},
            {"1e1", "% 12,50", noEsNumero},
            {"150", "% 12,50", {QStringLiteral("El descuento debe estar entre 0 y 100.")}},
            {"7,5", "% 7,50", {}},
        };
        for (const CasoCabecera& c : cabecera) {
            SCOPED_TRACE(c.texto);
            db.messages().Clear();
            Teclear(descuento, QString::fromUtf8(c.texto));
            descuento->clearFocus();
            EXPECT_EQ(db.messages().Texts(), c.mensajes);
            EXPECT_EQ(descuento->text(), QString::fromUtf8(c.mostrado));
        }
        // 1.5 x 100 x (1 - 0.075) = 138.75.
        EXPECT_EQ(total(d), QStringLiteral("$ 138,75"));
        aceptar(d);
    });
    const int id = nuevoPedido();
    ASSERT_GT(id, 3);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.pedido(id, "cast(descuento as varchar(20))"), QStringLiteral("7.5000"));
    EXPECT_EQ(db.pedido(id, "cast(total_final as varchar(30))"), QStringLiteral("138.75000000"));
    EXPECT_EQ(columnaLinea(id, "cast(cantidad as varchar(20))"), QStringLiteral("1.50"));
}

// A required field left empty and characters the catalog's character set
// cannot hold are told in Spanish, naming the field as its label does, before
// anything is written; the characters as soon as they are typed.
TEST_F(ABMPedidoCompletoTest, AnEmptyNameAndCharactersTheCatalogCannotHoldAreToldInSpanish)
{
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        agregar(d, "A1");
        auto* nombre = hijo<QLineEdit>(d, "dxdbeNombre");
        // Clears the required name before accepting.
        Teclear(nombre, QString());
        db.messages().Clear();
        aceptar(d);
        Procesar();
        EXPECT_TRUE(d->EnEjecucionModal());
        EXPECT_EQ(db.messages().Texts(), QStringList{QStringLiteral("Debe completar los campos que contienen *.")});
        // The focus is moved back to the empty field.
        EXPECT_EQ(QApplication::focusWidget(), nombre);

        db.messages().Clear();
        // The dash is removed and the blanks on both sides remain, so the name holds two spaces.
        Teclear(nombre, QStringLiteral("Taller — Norte"));
        Procesar();
        EXPECT_EQ(db.messages().Texts(), QStringList{QStringLiteral(
                                             "El campo \"Nombre\" no admite el carácter '—'; se quitó del texto.")});
        EXPECT_EQ(nombre->text(), QStringLiteral("Taller  Norte"));

        db.messages().Clear();
        auto* descripcion = hijo<QPlainTextEdit>(d, "dxdbmDescripcion");
        descripcion->setFocus();
        // Both curly quotes are removed, and a single message names them together.
        descripcion->insertPlainText(QStringLiteral("“Urgente”"));
        Procesar();
        EXPECT_EQ(db.messages().Texts(),
                  QStringList{QStringLiteral(
                      "El campo \"Descripción\" no admite los caracteres '“' y '”'; se quitaron del texto.")});
        EXPECT_EQ(descripcion->toPlainText(), QStringLiteral("Urgente"));

        db.messages().Clear();
        // The arrow in a cell is told with the column's label, not with its field name.
        escribir(d, 0, "Tipo_Facturacion", "Lunes → martes");
        EXPECT_EQ(db.messages().Texts(), QStringList{QStringLiteral(
                                             "El campo \"Observación\" no admite el carácter '→'; se quitó del texto.")});
        aceptar(d);
    });
    const int id = nuevoPedido();
    ASSERT_GT(id, 3);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.pedido(id, "NOMBRE"), QStringLiteral("Taller  Norte"));
    EXPECT_EQ(db.pedido(id, "DESCRIPCION"), QStringLiteral("Urgente"));
    EXPECT_EQ(columnaLinea(id, "tipo_facturacion"), QStringLiteral("Lunes  martes"));
}

// Enter on a value the lines refuse (or accepting the order with one in its
// cell), with boxes that run their own event loop as the real ones do: each
// is told in Spanish, the cell keeps its value and the window stays with its
// order, which is then saved whole. A text cell
// loses only the character the catalog cannot hold; "1.000" is a thousand.
TEST_F(ABMPedidoCompletoTest, EnterOnARefusedCellTellsWhyAndTheOrderIsKept)
{
    const QString noEsNumero = QStringLiteral("El valor ingresado no es un número válido.");
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        agregar(d, "A1");
        // Records each box while it runs its own event loop, as the real boxes do.
        ModalMessageRecorder cajas;
        const struct {
            const char* campo;
            const char* texto;
            QString mensaje;
        } rechazos[] = {
            {"Cantidad", "1e9", noEsNumero},
            {"Cantidad", "abc", noEsNumero},
            {"Cantidad", "1000000000",
             QStringLiteral("Con ese valor de \"Cantidad\" el total del pedido supera el máximo que se puede "
                            "guardar (92.233.720.368,54).")},
            {"Descuento", "150", QStringLiteral("El descuento debe estar entre 0 y 100.")},
        };
        for (const auto& r : rechazos) {
            SCOPED_TRACE(r.texto);
            cajas.Clear();
            // Typed key by key, so a refusal comes up the way it does for a user.
            QWidget* editor = teclearCelda(d, 0, r.campo, r.texto);
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_Return);
            for (int vuelta = 0; vuelta < 3; ++vuelta)
                Procesar();
            EXPECT_EQ(cajas.Texts(), QStringList{r.mensaje});
            EXPECT_TRUE(d->EnEjecucionModal());
            EXPECT_DOUBLE_EQ(valor(d, 0, "Cantidad"), 1);
            EXPECT_DOUBLE_EQ(valor(d, 0, "Descuento"), 0);
        }

        // Accepted with a refused number still in its open cell: told, and
        // the order stays open.
        cajas.Clear();
        // The refused text is still in the open cell when the order is accepted.
        ASSERT_NE(teclearCelda(d, 0, "Cantidad", "abc"), nullptr);
        aceptar(d);
        for (int vuelta = 0; vuelta < 3; ++vuelta)
            Procesar();
        EXPECT_EQ(cajas.Texts(), QStringList{noEsNumero});
        EXPECT_TRUE(d->EnEjecucionModal());
        EXPECT_DOUBLE_EQ(valor(d, 0, "Cantidad"), 1);

        cajas.Clear();
        // The box comes up while the text is typed, before Return is pressed.
        QWidget* editor = teclearCelda(d, 0, "Tipo_Facturacion", "ab—c");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(cajas.Texts(), QStringList{QStringLiteral(
                                     "El campo \"Observación\" no admite el carácter '—'; se quitó del texto.")});
        QTest::keyClick(editor, Qt::Key_Return);
        Procesar();
        EXPECT_EQ(d->Lineas().FieldByName(QStringLiteral("Tipo_Facturacion")).AsString(), QStringLiteral("abc"));

        editor = teclearCelda(d, 0, "Cantidad", "1.000");
        ASSERT_NE(editor, nullptr);
        // The editor keeps the text as typed; only Return reads it, as a thousand.
        EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), QStringLiteral("1.000"));
        QTest::keyClick(editor, Qt::Key_Return);
        for (int vuelta = 0; vuelta < 3; ++vuelta)
            Procesar();
        EXPECT_DOUBLE_EQ(valor(d, 0, "Cantidad"), 1000);
        // 1000 x 100.
        EXPECT_EQ(total(d), QStringLiteral("$ 100.000,00"));
        aceptar(d);
    });
    const int id = nuevoPedido();
    ASSERT_GT(id, 3);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(columnaLinea(id, "cast(cantidad as varchar(20))"), QStringLiteral("1000.00"));
    EXPECT_EQ(columnaLinea(id, "tipo_facturacion"), QStringLiteral("abc"));
}

// The order's window closed (the program ending it) while the box of a
// refused cell is up: nothing is freed under the box, nothing is saved.
TEST_F(ABMPedidoCompletoTest, TheWindowClosedWhileACellsBoxIsUpLeavesNothingBehind)
{
    const struct {
        const char* campo;
        const char* texto;
        QString mensaje;
    } casos[] = {
        {"Tipo_Facturacion", "a—b",
         QStringLiteral("El campo \"Observación\" no admite el carácter '—'; se quitó del texto.")},
        {"Cantidad", "1e9", QStringLiteral("El valor ingresado no es un número válido.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        ModalMessageRecorder cajas;
        CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
            agregar(d, "A1");
            // Closes the dialog while each box is up, as the program would when ending.
            cajas.WhileShown([d] { d->Close(); });
            QWidget* editor = teclearCelda(d, 0, c.campo, c.texto);
            // Return is pressed only if the editor survived and the dialog is still open; in the
            // text case the box comes up during typing, so the window may already be gone.
            if (editor && d->EnEjecucionModal())
                QTest::keyClick(editor, Qt::Key_Return);
            for (int vuelta = 0; vuelta < 3; ++vuelta)
                Procesar();
        });
        // The closed dialog saved nothing and returns -1.
        EXPECT_EQ(nuevoPedido(), -1);
        LiberarPendientes();
        EXPECT_EQ(cajas.Texts(), QStringList{c.mensaje});
    }
    // Still only the three orders the catalog started with.
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido")), 3);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

// A line break pasted into a one-line field (the order's name, a text cell
// of its lines) becomes a blank: what shows on one line is what is stored.
TEST_F(ABMPedidoCompletoTest, ALineBreakPastedIntoAOneLineFieldBecomesABlank)
{
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        agregar(d, "A1");
        auto* nombre = hijo<QLineEdit>(d, "dxdbeNombre");
        QApplication::clipboard()->setText(QStringLiteral("Linea1\nLinea2"));
        Teclear(nombre, QString());
        QTest::keyClick(nombre, Qt::Key_V, Qt::ControlModifier);
        // The line break becomes a single blank.
        EXPECT_EQ(nombre->text(), QStringLiteral("Linea1 Linea2"));
        // A CR LF pair gives one blank, not two.
        QApplication::clipboard()->setText(QStringLiteral("Urgente\r\nmañana"));
        // Empty text only opens the cell's editor, ready for the paste.
        QWidget* editor = teclearCelda(d, 0, "Tipo_Facturacion", "");
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        Procesar();
        aceptar(d);
    });
    const int id = nuevoPedido();
    ASSERT_GT(id, 3);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.pedido(id, "NOMBRE"), QStringLiteral("Linea1 Linea2"));
    EXPECT_EQ(columnaLinea(id, "tipo_facturacion"), QStringLiteral("Urgente mañana"));
}

// Esc while a cell is being edited cancels that cell's edit; the window, its
// lines and what the header holds stay. Esc anywhere else closes the window.
TEST_F(ABMPedidoCompletoTest, EscInACellCancelsThatCellOnlyAndOutsideItClosesTheEditor)
{
    // The outcomes are stored here and checked after the dialog has returned.
    bool abiertoTrasLaCelda = false;
    bool cerradoDespues = false;
    int lineasTrasLaCelda = 0;
    double cantidadTrasLaCelda = 0;
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        agregar(d, "A1");
        agregar(d, "B2");
        QApplication::setActiveWindow(d);
        TDataGrid* g = d->Grilla();
        const QModelIndex i = g->Model()->index(0, g->Model()->ColumnOfField(QStringLiteral("Cantidad")));
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(g->viewport()->isAncestorOf(editor));
        QTest::keyClicks(editor, QStringLiteral("7"));
        // Esc cancels the typed 7; the cell keeps 1.
        QTest::keyClick(editor, Qt::Key_Escape);
        Procesar();
        abiertoTrasLaCelda = d->EnEjecucionModal();
        lineasTrasLaCelda = d->Lineas().RecordCount();
        cantidadTrasLaCelda = valor(d, 0, "Cantidad");
        // The second Esc goes to whatever now has the focus and closes the dialog without saving.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        Procesar();
        cerradoDespues = !d->EnEjecucionModal();
    });
    EXPECT_EQ(nuevoPedido(), -1);
    EXPECT_TRUE(abiertoTrasLaCelda);
    EXPECT_EQ(lineasTrasLaCelda, 2);
    EXPECT_DOUBLE_EQ(cantidadTrasLaCelda, 1);
    EXPECT_TRUE(cerradoDespues);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido")), 3);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}
