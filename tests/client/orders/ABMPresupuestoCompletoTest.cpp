// The quote editor on a real catalog file: new quotes on each price list,
// the customer check, editing, deleting an empty quote.

#include "ABMPresupuestoCompleto.h"

#include "Application.h"
#include "Clock.h"
#include "DataGrid.h"
#include "EditorComprobantePasos.h"
#include "EditorPedido.h"
#include "IBDataSet.h"
#include "MemoryData.h"
#include "ModalResult.h"
#include "OrdersFixture.h"
#include "SeleccionarArticuloXCodigo.h"
#include "VentanasPedidos.h"
#include "VentanasTest.h"
#include "ZaqBitBtn.h"
#include "dm_escritura.h"
#include "dm_lectura.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ABMPresupuestoCompletoTest : public ::testing::Test {
protected:
    // Seeds the catalog for every test: article 1 priced on all four lists, article 2 with a zero
    // and a negative net, quote 1 with one line and quote 2 with none. Both generators start at
    // 10, so any quote created here gets an id above 10.
    ABMPresupuestoCompletoTest()
    {
        // A1: lists 10, 20, 30, 40 net at 21 %; B2: list 1 at 0, list 2 negative.
        db.exec(R"(
UPDATE ARTICULO SET PJEIVA = 21, PV_NETO1 = 10, PV_NETO2 = 20, PV_NETO3 = 30, PV_NETO4 = 40 WHERE ID_ARTICULO = 1;
UPDATE ARTICULO SET PJEIVA = 10, PV_NETO1 = 0, PV_NETO2 = -5, PV_NETO3 = 3, PV_NETO4 = 4 WHERE ID_ARTICULO = 2;
UPDATE CONFIGURACION SET LISTA_PRECIO_1 = 'Publico', LISTA_PRECIO_2 = 'Gremio', LISTA_PRECIO_3 = 'Mayorista',
  LISTA_PRECIO_4 = 'Especial';
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (1, '00000001', 'Frenos', 'Juan', 'A', 1, '2024-03-05', 999);
INSERT INTO PRESUPUESTO_ARTICULO (ID_PRESUPUESTO_ARTICULO, ID_PRESUPUESTO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,
  PRECIO_FINAL, NOMBRE_ARTICULO) VALUES (1, 1, 1, 2, 17.5, 21.1234, 'Filtro viejo');
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (2, '00000002', 'Vacio', 'Ana', 'A', 0, '2024-03-05', 0);
SET GENERATOR GEN_ID_PRESUPUESTO TO 10;
SET GENERATOR GEN_ID_PRESUPUESTO_ARTICULO TO 10;
)");
        // Exceptions raised through the application hook are collected rather than shown, so each
        // test can assert that `errores` stayed empty and print what arrived if not.
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
        // The read transaction is opened here so the dialogs can read; the destructor rolls it
        // back to leave the catalog as seeded.
        dmlectura->IBTRead.StartTransaction();
    }
    ~ABMPresupuestoCompletoTest() override
    {
        LiberarPendientes();
        // Clearing the hook drops the lambda that captures `this`, so nothing can call into the
        // fixture after it is destroyed.
        Application().SetOnException({});
        // Rolled back only while still open, because the code under test may already have ended
        // it.
        if (dmlectura->IBTRead.InTransaction())
            dmlectura->IBTRead.Rollback();
    }

    template <class T>
    static T* hijo(QWidget* w, const char* nombre) { return Hijo<T>(w, nombre); }
    // Pressing accept alone is not enough: pending events are processed so the dialog's answer, a
    // message box or its closing, has happened before the next assertion.
    static void aceptar(QWidget* w)
    {
        Aceptar(w);
        Procesar();
    }
    static void agregar(TfrmABMPresupuestoCompleto* d, const char* codigo) { AgregarPorCodigo(d, codigo); }
    // Reads a line straight from the editor's in-memory rows. The row is zero-based and the field
    // is looked up by name, so a renamed column fails here and not silently.
    static double valor(TfrmABMPresupuestoCompleto* d, int fila, const char* campo)
    {
        TMemoryData& m = d->Lineas();
        return m.RowValue(fila, m.FieldByName(QString::fromLatin1(campo)).Index()).toDouble();
    }
    // Types over an editor as the user does (an empty text clears it).
    static void escribir(QLineEdit* e, const QString& texto)
    {
        // Focus and select-all come first so the Delete key clears the whole old value; otherwise
        // the typed text would be appended to it.
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        Teclas(e, texto);
    }
    // Returns the first value of the query as a double, for totals and prices.
    double numero(const QString& sql) { return db.catalog().value(sql).toDouble(); }

    // New quotes take their emission date from this fixed clock, which is what the first test
    // checks in `fecha_emision`.
    FixedClock reloj{QDateTime(QDate(2024, 3, 7), QTime(10, 0))};
    OrdersFixture db;
    QStringList errores;
};

} // namespace

// Combo index 0 to 3 picks lists 1 to 4, and the index itself is what `lista_precio` stores.
// Worked case: article 1 on index 0 has net 10 at 21 %, so its final is 12.1; article 2 on index 1
// has net -5 at 10 %, so its final is -5.5, while the expected net is 0.
TEST_F(ABMPresupuestoCompletoTest, ANewQuoteTakesTheFinalPriceOfItsListAndTheNetFromIt)
{
    struct Caso {
        int lista;
        const char* codigo;
        double final, neto;
    };
    const std::vector<Caso> casos = {
        {0, "A1", 12.1, 10}, {1, "A1", 24.2, 20}, {2, "A1", 36.3, 30}, {3, "A1", 48.4, 40},
        {0, "B2", 0, 0},     {1, "B2", -5.5, 0},
    };
    // Each case runs a full insert through the dialog, and the two traces name the list and the
    // code in any failure.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lista);
        SCOPED_TRACE(c.codigo);
        QString numeroNuevo;
        // The steps given here run on the editor once it opens modally, so they must be registered
        // before `Agregar` below opens it.
        CuandoSeAbra<TfrmABMPresupuestoCompleto>([&](TfrmABMPresupuestoCompleto* d) {
            numeroNuevo = hijo<QLineEdit>(d, "dxdbeNumero")->text();
            EXPECT_EQ(hijo<QLineEdit>(d, "dxdbeNombre")->text(), QStringLiteral("Presupuesto Nº ") + numeroNuevo);
            auto* combo = hijo<QComboBox>(d, "dxpeListaPrecios");
            // The four entries come from the list names set in CONFIGURACION, so the last one
            // reads as configured.
            ASSERT_EQ(combo->count(), 4);
            EXPECT_EQ(combo->itemText(3), QStringLiteral("Especial"));
            combo->setCurrentIndex(c.lista);
            EXPECT_TRUE(combo->isEnabled());
            agregar(d, c.codigo);
            ASSERT_EQ(d->Lineas().RecordCount(), 1);
            // Once the quote has a line the price list is locked, so the lines cannot end up
            // priced from two lists.
            EXPECT_FALSE(combo->isEnabled());
            EXPECT_DOUBLE_EQ(valor(d, 0, "Cantidad"), 1);
            EXPECT_NEAR(valor(d, 0, "PrecioFinal"), c.final, 1e-9);
            EXPECT_NEAR(valor(d, 0, "PrecioNeto"), c.neto, 1e-9);
            // The same article again: a message, no line.
            agregar(d, c.codigo);
            EXPECT_EQ(db.messages().Last().text, QStringLiteral("El artículo ya se encuentra en el presupuesto"));
            EXPECT_EQ(d->Lineas().RecordCount(), 1);
            // No customer: refused, nothing written, the dialog stays.
            aceptar(d);
            EXPECT_TRUE(d->EnEjecucionModal());
            EXPECT_EQ(db.messages().Last().text, QStringLiteral("Debe completar los campos que contienen *."));
            escribir(hijo<QLineEdit>(d, "dxdbeCliente"), QStringLiteral("Taller"));
            aceptar(d);
        });
        // `Agregar` returns the id of the stored quote. If the id is not above the generator's
        // start, the messages shown are printed to explain the refusal.
        const int id = TfrmZaqDlgABMDSForm::Agregar<TfrmABMPresupuestoCompleto>(nullptr, &dmescritura->ibPresupuesto,
                                                                              QStringLiteral("Id_Presupuesto"));
        EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
        ASSERT_GT(id, 10) << db.messages().Texts().join(QLatin1Char('|')).toStdString();
        const QString where = QStringLiteral(" where id_presupuesto = %1").arg(id);
        EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from presupuesto") + where
                            + QStringLiteral(" and estado = 'A' and cliente = 'Taller' and lista_precio = %1 "
                                             "and fecha_emision = '2024-03-07' and numero = '%2'")
                                  .arg(c.lista).arg(numeroNuevo)),
                  1);
        // With one line of quantity 1, the header total equals the line's final price.
        EXPECT_NEAR(numero(QStringLiteral("select total_final from presupuesto") + where), c.final, 1e-9);
        EXPECT_NEAR(numero(QStringLiteral("select precio_final from presupuesto_articulo") + where), c.final, 1e-9);
        EXPECT_NEAR(numero(QStringLiteral("select precio_neto from presupuesto_articulo") + where), c.neto, 1e-9);
        // When the dialog returns, the write transaction must be closed, whether committed or
        // rolled back.
        EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
    }
}

// Quote 1 was seeded on list 1 with one line, so the combo opens on index 1 and already locked.
TEST_F(ABMPresupuestoCompletoTest, EditingKeepsStoredPricesRecomputesTheTotalAndNeedsTheCustomer)
{
    CuandoSeAbra<TfrmABMPresupuestoCompleto>([&](TfrmABMPresupuestoCompleto* d) {
        auto* combo = hijo<QComboBox>(d, "dxpeListaPrecios");
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_FALSE(combo->isEnabled());
        // Money, as the quote list and the order editor show it.
        EXPECT_EQ(hijo<QLineEdit>(d, "dxdbceTotal")->text(), QStringLiteral("$ 42,25"));
        // Clearing the customer must block saving exactly as in a new quote.
        escribir(hijo<QLineEdit>(d, "dxdbeCliente"), QString());
        aceptar(d);
        EXPECT_TRUE(d->EnEjecucionModal());
        EXPECT_EQ(db.messages().Last().text, QStringLiteral("Debe completar los campos que contienen *."));
        escribir(hijo<QLineEdit>(d, "dxdbeCliente"), QStringLiteral("Juan"));
        aceptar(d);
    });
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Modificar<TfrmABMPresupuestoCompleto>(nullptr, &dmescritura->ibPresupuesto,
                                                                        QStringLiteral("Id_Presupuesto"), 1),
              1);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    // The stored line keeps its own prices and name rather than being repriced from the article.
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from presupuesto_articulo where id_presupuesto = 1 "
                                       "and precio_neto = 17.5 and precio_final = 21.1234 and cantidad = 2 "
                                       "and nombre_articulo = 'Filtro viejo'")),
              1);
    // The header total is recomputed from the lines on save, replacing the seeded 999.
    EXPECT_NEAR(numero(QStringLiteral("select total_final from presupuesto where id_presupuesto = 1")), 42.2468, 1e-9);
}

// The total is money with its thousands, as the quote list shows it.
TEST_F(ABMPresupuestoCompletoTest, TheTotalShowsAsMoney)
{
    // A value with thousands checks the separators: 11098.08 shows as dot-grouped thousands and
    // comma decimals.
    db.exec("UPDATE PRESUPUESTO SET TOTAL_FINAL = 11098.08 WHERE ID_PRESUPUESTO = 1;");
    QString total;
    CuandoSeAbra<TfrmABMPresupuestoCompleto>([&](TfrmABMPresupuestoCompleto* d) {
        total = hijo<QLineEdit>(d, "dxdbceTotal")->text();
    });
    // Viewing takes no key field name and returns nothing checked; only the text captured in the
    // callback is asserted.
    TfrmZaqDlgABMDSForm::Visualizar<TfrmABMPresupuestoCompleto>(nullptr, &dmescritura->ibPresupuesto, 1);
    EXPECT_EQ(total, QStringLiteral("$ 11.098,08"));
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ABMPresupuestoCompletoTest, AnEmptyQuoteCanBeDeletedButNotStored)
{
    // The delete confirmation is answered yes ahead of time. Quote 2 has no lines, so this shows
    // that an empty quote can be deleted.
    db.messages().Answer(mrYes);
    CuandoSeAbra<TfrmABMPresupuestoCompleto>([&](TfrmABMPresupuestoCompleto* d) { aceptar(d); });
    // `Eliminar` returns the id it removed.
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Eliminar<TfrmABMPresupuestoCompleto>(nullptr, &dmescritura->ibPresupuesto,
                                                                       QStringLiteral("Id_Presupuesto"), 2),
              2);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from presupuesto where id_presupuesto = 2")), 0);

    // A new quote with a customer but no lines is refused and the dialog stays open.
    CuandoSeAbra<TfrmABMPresupuestoCompleto>([&](TfrmABMPresupuestoCompleto* d) {
        escribir(hijo<QLineEdit>(d, "dxdbeCliente"), QStringLiteral("Ana"));
        aceptar(d);
        EXPECT_TRUE(d->EnEjecucionModal());
        EXPECT_EQ(db.messages().Last().text, QStringLiteral("No se puede insertar un comprobante sin items."));
    });
    // -1 means nothing was stored. The count of 1 is quote 1, because quote 2 was deleted above.
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Agregar<TfrmABMPresupuestoCompleto>(nullptr, &dmescritura->ibPresupuesto,
                                                                      QStringLiteral("Id_Presupuesto")),
              -1);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from presupuesto")), 1);
}

TEST_F(ABMPresupuestoCompletoTest, TheQuoteListOpensTheEditor)
{
    RegistrarVentanasPedidos();
    QString titulo;
    CuandoSeAbra<TfrmABMPresupuestoCompleto>([&](TfrmABMPresupuestoCompleto* d) { titulo = d->windowTitle(); });
    EditorPresupuesto().Visualizar(nullptr, &dmescritura->ibPresupuesto, 1);
    EXPECT_TRUE(titulo.contains(QStringLiteral("Presupuesto"))) << titulo.toStdString();
    RegistrarEditorPresupuesto({});
}

// The header's texts take only what the catalog stores: a character outside
// its character set is taken out as it is typed and the field named.
TEST_F(ABMPresupuestoCompletoTest, CharactersTheCatalogCannotHoldAreTakenOutAsTheyAreTyped)
{
    CuandoSeAbra<TfrmABMPresupuestoCompleto>([&](TfrmABMPresupuestoCompleto* d) {
        // The dash typed here is outside the catalog's character set. After removal the text keeps
        // both surrounding spaces, which is why two spaces remain.
        escribir(hijo<QLineEdit>(d, "dxdbeCliente"), QStringLiteral("Juan — el Tano"));
        Procesar();  // the box comes once the field's handler has returned
        EXPECT_EQ(db.messages().Texts(), QStringList{QStringLiteral(
                                             "El campo \"Cliente\" no admite el carácter '—'; se quitó del texto.")});
        EXPECT_EQ(hijo<QLineEdit>(d, "dxdbeCliente")->text(), QStringLiteral("Juan  el Tano"));
        aceptar(d);
    });
    // Saving the cleaned text goes through with no exception, and the catalog holds exactly what
    // the field showed.
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Modificar<TfrmABMPresupuestoCompleto>(nullptr, &dmescritura->ibPresupuesto,
                                                                        QStringLiteral("Id_Presupuesto"), 1),
              1);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.catalog().value(QStringLiteral("select cliente from presupuesto where id_presupuesto = 1")).toString(),
              QStringLiteral("Juan  el Tano"));
}

// Its lines are not edited in place: Esc in the grid closes the window.
TEST_F(ABMPresupuestoCompletoTest, EscInTheLinesClosesTheEditor)
{
    bool cerrado = false;
    CuandoSeAbra<TfrmABMPresupuestoCompleto>([&](TfrmABMPresupuestoCompleto* d) {
        // Making the dialog the active window lets the grid really hold focus, which the assertion
        // below depends on.
        QApplication::setActiveWindow(d);
        TDataGrid* g = d->Grilla();
        g->setFocus();
        // An editor is opened on the quantity cell of the first line. The Esc that follows must
        // close the whole window, not just that cell editor.
        g->edit(g->Model()->index(0, g->Model()->ColumnOfField(QStringLiteral("Cantidad"))));
        ASSERT_EQ(QApplication::focusWidget(), g);
        QTest::keyClick(g, Qt::Key_Escape);
        Procesar();
        cerrado = !d->EnEjecucionModal();
    });
    // -1 is the result of a dialog closed without saving.
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Modificar<TfrmABMPresupuestoCompleto>(nullptr, &dmescritura->ibPresupuesto,
                                                                        QStringLiteral("Id_Presupuesto"), 1),
              -1);
    EXPECT_TRUE(cerrado);
}
