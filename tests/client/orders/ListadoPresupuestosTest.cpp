/*
 * Tests the quote listing window, opened through ListaAbierta on a catalog seeded with four
 * quotes, three of them holding one line item each. Each test opens a fresh list, triggers its
 * actions by name and then checks the listed ids, the texts recorded by db.messages() and the rows
 * left in the catalog. The fixture pins the clock to 2024-03-07 10:00, which is quote 3's issue
 * date, so the "today" filter selects only that quote. Questions are answered ahead of time with
 * db.messages().Answer, so a test queues its answer before triggering an action that asks.
 */
#include "FListaPresupuestos.h"

#include "Application.h"
#include "Clock.h"
#include "IBTransaction.h"
#include "ImpresionReporte.h"
#include "ListaAbierta.h"
#include "ModalResult.h"
#include "OrdersFixture.h"
#include "Reporte.h"
#include "TempDir.h"
#include "dm_escritura.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using ListaAbierta = TListaAbierta<TfrmListadoPresupuestos>;

// Registers its recorder through RegistrarEditorPresupuesto; the closed-quote test reads its
// llamadas to see which editor operations the listing requested, in order.
struct EditorGrabado : TEditorGrabado {
    EditorGrabado() : TEditorGrabado(RegistrarEditorPresupuesto) {}
};

class ListadoPresupuestosTest : public ::testing::Test {
protected:
    // Seed data: quotes 2 and 4 have "sur" in their names, and quote 3's number 00000012 differs
    // from its id. The line items belong to quotes 1, 3 and 4, so deleting quotes 1 and 4 leaves
    // exactly one line.
    ListadoPresupuestosTest()
    {
        // Issue dates sort 1, 2, 3, 4; quote 4 is closed.
        db.exec(R"(
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, DESCRIPCION, CLIENTE, DIRECCION, TELEFONO, ESTADO,
  LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (1, '00000001', 'Frenos', 'Primero', 'Juan Perez', 'Calle 1', '555', 'A', 0, '2024-03-05', 24.2);
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (2, '00000002', 'Motor sur', 'Ana Gomez', 'A', 1, '2024-03-06', 0);
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (3, '00000012', 'Motor', 'Juan Lopez', 'A', 2, '2024-03-07', 0);
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (4, '00000004', 'Cierre sur', 'Ana Gomez', 'C', 3, '2024-03-08', 0);
INSERT INTO PRESUPUESTO_ARTICULO (ID_PRESUPUESTO_ARTICULO, ID_PRESUPUESTO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,
  PRECIO_FINAL, NOMBRE_ARTICULO) VALUES (1, 1, 1, 2, 10, 12.1, 'Filtro');
INSERT INTO PRESUPUESTO_ARTICULO (ID_PRESUPUESTO_ARTICULO, ID_PRESUPUESTO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,
  PRECIO_FINAL, NOMBRE_ARTICULO) VALUES (2, 3, 2, 1, 1, 1.1, 'Junta');
INSERT INTO PRESUPUESTO_ARTICULO (ID_PRESUPUESTO_ARTICULO, ID_PRESUPUESTO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,
  PRECIO_FINAL, NOMBRE_ARTICULO) VALUES (3, 4, 2, 1, 1, 1.1, 'Junta');
)");
    }

    // Returns the ESTADO code of one quote, read through the catalog; the tests expect "A" for an
    // open quote and "C" for a closed one.
    QString estado(int id)
    {
        return db.catalog().value(QStringLiteral("select estado from presupuesto where id_presupuesto = %1").arg(id)).toString();
    }

    // Declared before db because members are built in declaration order, and db's initializer
    // needs reportes.path() to exist.
    TempDir reportes;
    FixedClock reloj{QDateTime(QDate(2024, 3, 7), QTime(10, 0))};
    OrdersFixture db{iniReportes(reportes.path())};
};

} // namespace

TEST_F(ListadoPresupuestosTest, FiltersSelectTheListedQuotes)
{
    struct Caso {
        const char* nombre;
        std::function<void(ListaAbierta&)> filtrar;
        QList<int> ids;
    };
    // Each case sets up one filter; the listing applies it only when acRefrescar is triggered.
    const std::vector<Caso> casos = {
        {"sin filtro", [](ListaAbierta&) {}, {1, 2, 3, 4}},
        {"numero completo", [](ListaAbierta& l) {
             l.hijo<QCheckBox>("dxchbNumero")->click();
             // Ticking the number box fills the field with the padded empty number.
             EXPECT_EQ(l.hijo<QLineEdit>("meNumero")->text(), QStringLiteral("00000000"));
             l.hijo<QLineEdit>("meNumero")->setText(QStringLiteral("00000012"));
         }, {3}},
        {"nombre", [](ListaAbierta& l) {
             l.hijo<QCheckBox>("dxchbNombre")->click();
             // Upper-case "SUR" matches "Motor sur" and "Cierre sur", so the name filter ignores
             // case.
             l.hijo<QLineEdit>("dxeNombre")->setText(QStringLiteral("SUR"));
         }, {2, 4}},
        {"cliente", [](ListaAbierta& l) {
             l.hijo<QCheckBox>("dxchbCliente")->click();
             EXPECT_TRUE(l.hijo<QLineEdit>("dxeCliente")->isEnabled());
             // Lower-case text matches both customers that begin with that first name.
             l.hijo<QLineEdit>("dxeCliente")->setText(QStringLiteral("juan"));
         }, {1, 3}},
        {"cliente mas largo que la columna", [](ListaAbierta& l) {
             l.hijo<QCheckBox>("dxchbCliente")->click();
             // Text longer than the CLIENTE column still filters: nothing matches, and no error is
             // expected.
             l.hijo<QLineEdit>("dxeCliente")->setText(QString(300, QLatin1Char('x')));
         }, {}},
        {"emision: hoy por omision", [](ListaAbierta& l) { l.hijo<QCheckBox>("dxchbFechaEmision")->click(); }, {3}},
        {"estado: abierto por omision", [](ListaAbierta& l) { l.hijo<QCheckBox>("dxchbEstado")->click(); }, {1, 2, 3}},
        {"cerrado y cliente", [](ListaAbierta& l) {
             l.hijo<QCheckBox>("dxchbEstado")->click();
             // Index 1 of the state combo selects closed quotes; combined with the customer
             // filter, only quote 4 remains.
             l.hijo<QComboBox>("dxpeEstado")->setCurrentIndex(1);
             l.hijo<QCheckBox>("dxchbCliente")->click();
             l.hijo<QLineEdit>("dxeCliente")->setText(QStringLiteral("Ana"));
         }, {4}},
    };
    // A new list is opened for each case, so no filter carries over from the previous one.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ListaAbierta lista;
        EXPECT_EQ(lista->windowTitle().endsWith(QStringLiteral("Listado de Presupuestos")), true);
        // Before any filter, all four quotes are listed in issue-date order.
        EXPECT_EQ(lista.ids(), (QList<int>{1, 2, 3, 4}));
        c.filtrar(lista);
        lista.accion("acRefrescar").trigger();
        EXPECT_EQ(lista.ids(), c.ids);
        // The only message any case may produce is the notice shown when the filters leave no
        // rows.
        for (const QString& texto : db.messages().Texts())
            EXPECT_EQ(texto, QStringLiteral("No hay registros según las opciones seleccionadas."));
    }
}

// The total is money, never empty: a quote stored without one shows $ 0,00.
TEST_F(ListadoPresupuestosTest, TheTotalShowsMoneyAndZeroForAQuoteWithoutOne)
{
    // Quote 2 gets a NULL total, and quote 3 a total above a thousand, to check digit grouping.
    db.exec("UPDATE PRESUPUESTO SET TOTAL_FINAL = NULL WHERE ID_PRESUPUESTO = 2;"
            "UPDATE PRESUPUESTO SET TOTAL_FINAL = 11098.08 WHERE ID_PRESUPUESTO = 3;");
    ListaAbierta lista;
    TDataSetTableModel* m = lista.cargada()->Model();
    // Looks the column up by field name instead of relying on its position.
    const int total = m->ColumnOfField(QStringLiteral("TOTAL_FINAL"));
    QStringList textos;
    for (int r = 0; r < m->rowCount(); ++r)
        textos << m->data(m->index(r, total), Qt::DisplayRole).toString();
    // Rows are in issue-date order. The format uses "$ ", a comma as decimal separator and a dot
    // as thousands separator; NULL shows as $ 0,00 like a stored zero.
    EXPECT_EQ(textos, (QStringList{"$ 24,20", "$ 0,00", "$ 11.098,08", "$ 0,00"}));
}

TEST_F(ListadoPresupuestosTest, ClosedQuotesArePaintedAndOnlyViewedPrintedOrDeleted)
{
    // Declared before the list, so the recorder outlives it.
    EditorGrabado editor;
    ListaAbierta lista;
    TDataSetTableModel* m = lista.cargada()->Model();
    // Row 0 (quote 1, open) has no background; row 3 (quote 4, closed) is painted light green.
    EXPECT_FALSE(m->data(m->index(0, 1), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m->data(m->index(3, 1), Qt::BackgroundRole).value<QColor>(), QColor(192, 220, 192));

    lista.irA(3);
    // Editing a closed quote is refused with a message and never reaches the editor: the recorded
    // calls have no "Modificar … 4".
    lista.accion("acEditar").trigger();
    EXPECT_EQ(db.messages().Last().text, QStringLiteral("El presupuesto se encuentra cerrado."));
    // Viewing and deleting a closed quote are passed on to the editor.
    lista.accion("acVisualizar").trigger();
    lista.accion("acEliminar").trigger();
    lista.irA(0);
    lista.accion("acEditar").trigger();
    lista.accion("acNuevo").trigger();
    // New carries no id, while modify and delete name the key field and the row's id.
    EXPECT_EQ(editor.llamadas,
              (QStringList{QStringLiteral("Visualizar 4"), QStringLiteral("Eliminar Id_Presupuesto 4"),
                           QStringLiteral("Modificar Id_Presupuesto 1"), QStringLiteral("Agregar Id_Presupuesto")}));
}

TEST_F(ListadoPresupuestosTest, CloseAsksAndCommits)
{
    ListaAbierta lista;
    lista.irA(1);
    // The queued No means the first close attempt must leave quote 2 open.
    db.messages().Answer(mrNo);
    lista.accion("acCerrarPresupuesto").trigger();
    EXPECT_EQ(db.messages().Last().text, QStringLiteral("Está por cerrar el presupuesto. ¿Desea continuar?"));
    EXPECT_EQ(estado(2), QStringLiteral("A"));

    db.messages().Answer(mrYes);
    lista.accion("acCerrarPresupuesto").trigger();
    EXPECT_EQ(estado(2), QStringLiteral("C"));
    // After a confirmed close, the write transaction is committed rather than left open.
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
    // After closing, the cursor is still on quote 2.
    EXPECT_EQ(lista.qry().FieldByName(QStringLiteral("ID_PRESUPUESTO")).AsInteger(), 2);

    // A second close on the now closed quote is refused.
    lista.accion("acCerrarPresupuesto").trigger();
    EXPECT_EQ(db.messages().Last().text, QStringLiteral("El presupuesto se encuentra cerrado."));
}

TEST_F(ListadoPresupuestosTest, DeleteSelectedAndAllTakeTheLinesAlong)
{
    ListaAbierta lista;
    // Rows 0 and 3 are quotes 1 and 4.
    lista.seleccionar({0, 3});
    db.messages().Answer(mrYes);
    lista.accion("acEliminarSel").trigger();
    EXPECT_EQ(db.messages().Last().text, QStringLiteral("¿Desea eliminar los registros seleccionados?."));
    EXPECT_EQ(lista.ids(), (QList<int>{2, 3}));
    // Their line items go with them, leaving only quote 3's line.
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from presupuesto_articulo")), 1);

    db.messages().Answer(mrYes);
    lista.accion("acEliminarTodo").trigger();
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from presupuesto")), 0);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from presupuesto_articulo")), 0);
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
}

TEST_F(ListadoPresupuestosTest, PrintsTheQuoteThenAsksToClose)
{
    // Copies the report definition into the directory the fixture configured for reports.
    QFile::copy(QStringLiteral(ARV_SOURCE_DIR "/resources/reportes/Presupuesto.rep"),
                reportes.path() + QStringLiteral("/Presupuesto.rep"));
    QStringList titulos;
    const QString pdf = reportes.path() + QStringLiteral("/salida.pdf");
    // Replaces the viewer with one that records the title and renders the report to a PDF. The
    // previous viewer is kept so it can be restored after the block.
    TVisorReporte anterior = SetVisorReporte([&](const TReporte& r, QWidget*, const QString& titulo) {
        titulos << titulo;
        r.RenderToPdf(pdf);
    });
    {
        // Scoped so the list is closed before the viewer is restored.
        ListaAbierta lista;
        lista.irA(0);
        db.messages().Answer(mrYes);
        lista.accion("acImprimir").trigger();
        EXPECT_EQ(titulos, QStringList{QStringLiteral("Presupuesto")});
        const QString texto = textoPdf(pdf);
        for (const char* esperado : {"00000001", "Juan Perez", "Filtro"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
        // Printing an open quote asks whether to close it; the queued Yes closes quote 1.
        EXPECT_EQ(db.messages().Texts(), QStringList{QStringLiteral("Está por cerrar el presupuesto. ¿Desea continuar?")});
        EXPECT_EQ(estado(1), QStringLiteral("C"));

        // Printing the now closed quote still opens the viewer (two titles) and reports that the
        // quote is closed.
        lista.accion("acImprimir").trigger();
        EXPECT_EQ(titulos.size(), 2);
        EXPECT_EQ(db.messages().Last().text, QStringLiteral("El presupuesto se encuentra cerrado."));
    }
    SetVisorReporte(anterior);
}
