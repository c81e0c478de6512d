// Adding an article to an open order or quote (TfrmPedido), opened as the
// article lists open it: through the window opener.

#include "FPedido.h"

#include "ABMPresupuesto.h"
#include "Clock.h"
#include "EditorComprobantePasos.h"
#include "ModalResult.h"
#include "NumberEdit.h"
#include "OrdersFixture.h"
#include "VentanasCliente.h"
#include "VentanasPedidos.h"
#include "VentanasTest.h"
#include "dm_escritura.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Article 1: cost 100 net (121 final); lists 10, 20, 30, 40 net at 21% VAT.
// Article 3 is withdrawn. Quotes: 1 on list 1 holding article 2, 2 on list 4
// and 3 on list 2 without lines, 4 closed.
const char* kDatos = R"(
UPDATE ARTICULO SET PRECIO_COSTO_NETO = 100, PV_NETO1 = 10, PV_NETO2 = 20, PV_NETO3 = 30, PV_NETO4 = 40
  WHERE ID_ARTICULO = 1;
UPDATE ARTICULO SET PRECIO_COSTO_NETO = 5, PV_NETO1 = 1, PV_NETO2 = 2, PV_NETO3 = 3, PV_NETO4 = 4
  WHERE ID_ARTICULO = 2;
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO, ID_PROVEEDOR,
  PRECIO_COMPRA, PRECIO_COSTO_NETO, PV_NETO1, PV_NETO2, PV_NETO3, PV_NETO4, BAJA)
  VALUES (3, 'Bomba vieja', 'Bomba', 'C3', 21, 1, 1, 1, 1, 50, 60, 70, 80, 90, 'S');
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (1, '00000001', 'Pres uno', 'Juan', 'A', 0, '2024-03-01', 999);
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (2, '00000002', 'Pres dos', 'Ana', 'A', 3, '2024-03-02', 0);
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (3, '00000003', 'Pres tres', 'Ana', 'A', 1, '2024-03-02', 0);
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (4, '00000004', 'Pres cerrado', 'Ana', 'C', 0, '2024-03-02', 0);
INSERT INTO PRESUPUESTO_ARTICULO (ID_PRESUPUESTO_ARTICULO, ID_PRESUPUESTO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,
  PRECIO_FINAL, NOMBRE_ARTICULO) VALUES (1, 1, 2, 2, 1, 1.5, 'Junta');
SET GENERATOR GEN_ID_PRESUPUESTO TO 10;
SET GENERATOR GEN_ID_PRESUPUESTO_ARTICULO TO 10;
)";

class AgregarArticuloTest : public ::testing::Test {
protected:
    AgregarArticuloTest()
    {
        // The fixture member is built before this body runs, so kDatos lands on its catalog. The
        // generators are set to 10 there, so new quotes and quote lines take keys above 10.
        db.exec(kDatos);
        RegistrarVentanasPedidos();
    }
    // TearDown runs before the members are destroyed, so pending windows are released while the
    // fixture's catalog still exists.
    void TearDown() override { LiberarPendientes(); }

    // findChild looks the widget up by object name among all descendants and returns null when
    // none matches. Each use below dereferences the result at once, so a renamed widget fails
    // there.
    template <class T>
    static T* hijo(QWidget* w, const char* nombre) { return w->findChild<T*>(QString::fromLatin1(nombre)); }

    static void Abrir(const char* tipo, int articulo)
    {
        // The list of arguments is the document kind ("Ped" or "Pre") followed by the article key.
        // Each test registers a CuandoSeAbra callback first, because the dialog runs modally
        // inside this call.
        AbrirVentana(TVentanaCliente::AgregarADocumento, nullptr, QVariantList{QString::fromLatin1(tipo), articulo});
    }
    // Chooses the document, types the quantity and accepts.
    static void Aceptar(TfrmPedido* d, int documento, double cantidad)
    {
        auto* combo = hijo<QComboBox>(d, "dxlckbPedido");
        // Items carry the document key as data, so findData picks the document by key, not by the
        // name shown.
        combo->setCurrentIndex(combo->findData(documento));
        // ASSERT here returns only from Aceptar, so a failed choice skips typing and accepting but
        // the calling test goes on.
        ASSERT_EQ(d->ComprobanteElegido(), documento);
        hijo<TNumberEdit>(d, "dxceCantidad")->setValue(cantidad);
        hijo<QPushButton>(d, "bAceptar")->click();
        Procesar();
    }

    // Reads the first column of the first row as a double.
    double valor(const QString& sql) { return db.catalog().value(sql).toDouble(); }
    // "quantity x final / net" of each line of a document, by line key.
    QStringList lineas(const char* tabla, int documento)
    {
        // Takes "pedido" or "presupuesto" and builds from it both the lines table (<t>_articulo)
        // and its key column (id_<t>).
        const QString t = QString::fromLatin1(tabla);
        QStringList r;
        // The count is taken first so that each line can then be read by its position.
        const int n = db.cuenta(QStringLiteral("select count(*) from %1_articulo where id_%1 = %2").arg(t).arg(documento));
        for (int i = 0; i < n; ++i) {
            // Ordering by the line key returns lines in the order they were inserted, so an added
            // line comes after the existing ones in the expected lists.
            const QString base = QStringLiteral("select %3 from %1_articulo where id_%1 = %2 "
                                                "order by id_%1_articulo offset %4 rows fetch next 1 rows only")
                                     .arg(t).arg(documento);
            // The first two arg calls filled %1 and %2, which leaves %3 for the column and %4 for
            // the offset. Doubles print in their shortest form, for example 1.21e+10 in the
            // overflow test.
            r << QStringLiteral("%1:%2x%3/%4")
                     .arg(db.catalog().value(base.arg(QStringLiteral("id_articulo")).arg(i)).toInt())
                     .arg(db.catalog().value(base.arg(QStringLiteral("cast(cantidad as double precision)")).arg(i)).toDouble())
                     .arg(db.catalog().value(base.arg(QStringLiteral("precio_final")).arg(i)).toDouble())
                     .arg(db.catalog().value(base.arg(QStringLiteral("precio_neto")).arg(i)).toDouble());
        }
        return r;
    }

    FixedClock reloj{QDateTime(QDate(2024, 3, 7), QTime(10, 0))};
    OrdersFixture db;
};

} // namespace

// Each case checks both the stored lines and that TOTAL_FINAL is recomputed from them. Quote 1
// starts with a stored total of 999, yet after adding 1.5 of article 2 it holds 3.5 x 1.5 = 5.25.
TEST_F(AgregarArticuloTest, WritesTheLineAndTheTotalFollowsTheLines)
{
    // The table below follows the prices in kDatos. Article 1 at cost is 3 x 121 = 363, which with
    // order 2's 3.59 gives 366.59. LISTA_PRECIO 0, 1 and 3 price at lists 1, 2 and 4, so 2 x 24.2
    // = 48.4 and 2 x 48.4 = 96.8. The discounted case fits 3 x 12.1 at 50% = 18.15, plus 0.5 x
    // 3.59 = 1.795, less 12.5% on 19.945, which is 17.451875, stored as 17.4519.
    struct Caso {
        const char* nombre;
        const char* tipo;
        int articulo, documento;
        double cantidad;
        std::vector<int> respuestas;  // answers to the "sum it?" question
        QStringList lineas;           // the document's lines afterwards
        double total;
    };
    // Order 2 holds article 2 (1 x 3.59). Order 1 has header discount 12.5 and
    // a line discount of 50 on article 1.
    const std::vector<Caso> casos = {
        {"pedido: linea nueva a precio de costo", "Ped", 1, 2, 3, {}, {"2:1x3.59/3.25", "1:3x121/100"}, 366.59},
        {"pedido: sumar a la linea", "Ped", 2, 2, 2, {mrYes}, {"2:3x3.59/3.25"}, 10.77},
        {"pedido: -1 baja la linea", "Ped", 2, 2, -1, {mrYes}, {"2:0x3.59/3.25"}, 0},
        {"pedido con descuentos: el total sale de las lineas", "Ped", 1, 1, 1, {mrYes},
         {"1:3x12.1/10", "2:0.5x3.59/3.25"}, 17.4519},
        {"presupuesto lista 1: sumar", "Pre", 2, 1, 1.5, {mrYes}, {"2:3.5x1.5/1"}, 5.25},
        {"presupuesto lista 1: linea nueva", "Pre", 1, 1, 1, {}, {"2:2x1.5/1", "1:1x12.1/10"}, 15.1},
        {"presupuesto lista 2", "Pre", 1, 3, 2, {}, {"1:2x24.2/20"}, 48.4},
        {"presupuesto lista 4", "Pre", 1, 2, 2, {}, {"1:2x48.4/40"}, 96.8},
        {"presupuesto: articulo dado de baja", "Pre", 3, 2, 1, {}, {"3:1x108.9/90"}, 108.9},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Answers are queued before the dialog opens, so the "sum it?" question finds its reply
        // when it is asked.
        for (int r : c.respuestas)
            db.messages().Answer(r);
        bool abierta = false;
        // The callback runs while the dialog is modal. Abrir below returns only after it closes,
        // and abierta proves that the callback ran.
        CuandoSeAbra<TfrmPedido>([&](TfrmPedido* d) {
            abierta = true;
            Aceptar(d, c.documento, c.cantidad);
            // A successful accept ends the modal loop.
            EXPECT_FALSE(d->EnEjecucionModal());
        });
        Abrir(c.tipo, c.articulo);
        EXPECT_TRUE(abierta);
        const bool pedido = QLatin1String(c.tipo) == QLatin1String("Ped");
        EXPECT_EQ(lineas(pedido ? "pedido" : "presupuesto", c.documento), c.lineas);
        const double total = valor(pedido ? QStringLiteral("select cast(total_final as double precision) from pedido where id_pedido = %1").arg(c.documento)
                                          : QStringLiteral("select total_final from presupuesto where id_presupuesto = %1").arg(c.documento));
        EXPECT_NEAR(total, c.total, 1e-9);
        // No queued answer is left over. So a case that expects a question got one, and a new line
        // consumed none.
        EXPECT_EQ(db.messages().PendingAnswers(), 0);
        // The write transaction is not left open after the dialog closes.
        EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
        // Put the documents back for the next case.
        db.exec(R"(
DELETE FROM PEDIDO_ARTICULO WHERE ID_PEDIDO_ARTICULO > 10;
UPDATE PEDIDO_ARTICULO SET CANTIDAD = 2 WHERE ID_PEDIDO_ARTICULO = 1;
UPDATE PEDIDO_ARTICULO SET CANTIDAD = 1 WHERE ID_PEDIDO_ARTICULO = 3;
DELETE FROM PRESUPUESTO_ARTICULO WHERE ID_PRESUPUESTO_ARTICULO > 10;
UPDATE PRESUPUESTO_ARTICULO SET CANTIDAD = 2 WHERE ID_PRESUPUESTO_ARTICULO = 1;
)");
        // Clears the recorded messages and any answers still queued, so the next case starts
        // empty.
        db.messages().Clear();
    }
}

TEST_F(AgregarArticuloTest, TheDialogShowsTheArticleAndTheOpenDocumentsNewestChosen)
{
    CuandoSeAbra<TfrmPedido>([&](TfrmPedido* d) {
        EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral("Agregar Artículo a Presupuesto")));
        EXPECT_EQ(hijo<QLabel>(d, "Label4")->text(), QStringLiteral("*Presupuesto"));
        EXPECT_EQ(hijo<QLineEdit>(d, "dxeArticulo")->text(), QStringLiteral("Filtro"));
        EXPECT_EQ(hijo<QLineEdit>(d, "dxeCodigo")->text(), QStringLiteral("A1"));
        EXPECT_EQ(hijo<TNumberEdit>(d, "dxceCantidad")->value(), 1.0);
        auto* combo = hijo<QComboBox>(d, "dxlckbPedido");
        // Quotes 1, 2 and 3 are open, and quote 4, state 'C', is left out. "Pres tres" shares its
        // issue date with "Pres dos" but has the higher key.
        ASSERT_EQ(combo->count(), 3);  // the closed quote is not offered
        EXPECT_EQ(combo->currentText(), QStringLiteral("Pres tres"));
        EXPECT_EQ(hijo<QAction>(d, "acPedidoNuevo")->toolTip(), QStringLiteral("Crear un nuevo Presupuesto"));
    });
    Abrir("Pre", 1);
}

TEST_F(AgregarArticuloTest, RefusalsKeepTheDialogOpenAndWriteNothing)
{
    // Quantity 0.
    CuandoSeAbra<TfrmPedido>([&](TfrmPedido* d) {
        // Quantity 0 is refused with the same required-fields message as a missing document.
        Aceptar(d, 2, 0);
        EXPECT_TRUE(d->EnEjecucionModal());
        EXPECT_EQ(db.messages().Last().text, QStringLiteral("Debe completar los campos que contienen *."));
    });
    Abrir("Ped", 1);

    // No to the question keeps the dialog open; the answer does not carry
    // over to the next accept on a document without the article.
    db.messages().Clear();
    // The answer mrNo is used by order 1, which already holds article 2. Order 3 lacks article 2,
    // so it asks nothing and gets a new line at cost, 1 x 5.525.
    db.messages().Answer(mrNo);
    CuandoSeAbra<TfrmPedido>([&](TfrmPedido* d) {
        Aceptar(d, 1, 1);
        EXPECT_TRUE(d->EnEjecucionModal());
        EXPECT_EQ(db.messages().Last().text,
                  QStringLiteral("El artículo ya se encuentra en el Pedido ¿Desea sumarlo al existente?"));
        Aceptar(d, 3, 1);
        EXPECT_FALSE(d->EnEjecucionModal());
    });
    Abrir("Ped", 2);
    // Order 1 keeps article 2 at 0.5, so "No" wrote nothing.
    EXPECT_EQ(lineas("pedido", 1), (QStringList{"1:2x12.1/10", "2:0.5x3.59/3.25"}));
    EXPECT_EQ(lineas("pedido", 3), (QStringList{"1:4x12.1/10", "2:1x5.525/5"}));

    // No open document at all.
    db.exec("UPDATE PEDIDO SET ESTADO = 'C';");
    db.messages().Clear();
    CuandoSeAbra<TfrmPedido>([&](TfrmPedido* d) {
        EXPECT_EQ(hijo<QComboBox>(d, "dxlckbPedido")->count(), 0);
        hijo<QPushButton>(d, "bAceptar")->click();
        Procesar();
        EXPECT_TRUE(d->EnEjecucionModal());
        EXPECT_EQ(db.messages().Last().text, QStringLiteral("Debe completar los campos que contienen *."));
    });
    Abrir("Ped", 1);
}

// Article 3 is refused here for an order, but the first test adds it to a quote. The withdrawal
// check is reached only on the "Ped" path.
TEST_F(AgregarArticuloTest, ArticlesThatCannotBeAddedAreRefusedBeforeTheDialog)
{
    struct Caso {
        const char* tipo;
        int articulo;
        QString mensaje;
    };
    const QString inexistente = QStringLiteral("No hay un artículo seleccionado o el artículo no existe en el catálogo.");
    const std::vector<Caso> casos = {
        {"Ped", 0, inexistente},
        {"Pre", 0, inexistente},
        {"Ped", 99, inexistente},
        {"Ped", 3, QStringLiteral("El artículo seleccionado se encuentra dado de baja o excluido del catálogo.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.articulo);
        db.messages().Clear();
        Abrir(c.tipo, c.articulo);
        EXPECT_EQ(VentanaAbierta<TfrmPedido>(), nullptr);
        EXPECT_EQ(db.messages().Texts(), QStringList{c.mensaje});
    }
    // The line counts equal the fixture's, so no refusal wrote anything.
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido_articulo")), 4);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from presupuesto_articulo")), 1);
}

TEST_F(AgregarArticuloTest, AFailedWriteIsReportedAndLeavesNothing)
{
    CuandoSeAbra<TfrmPedido>([&](TfrmPedido* d) {
        // Closed by someone else while the dialog was open.
        db.exec("UPDATE PEDIDO SET ESTADO = 'C' WHERE ID_PEDIDO = 2;");
        Aceptar(d, 2, 1);
        // Unlike validation refusals, a failed write closes the dialog.
        EXPECT_FALSE(d->EnEjecucionModal());
    });
    Abrir("Ped", 1);
    ASSERT_EQ(db.messages().Texts().size(), 1);
    EXPECT_TRUE(db.messages().Last().text.startsWith(QStringLiteral("No se pudo agregar el artículo al Pedido.")));
    EXPECT_EQ(lineas("pedido", 2), (QStringList{"2:1x3.59/3.25"}));
    // The stored total of 50 is not the sum of the lines (3.59), so an unchanged 50 shows nothing
    // was rewritten.
    EXPECT_EQ(valor(QStringLiteral("select cast(total_final as double precision) from pedido where id_pedido = 2")), 50.0);
    EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
}

TEST_F(AgregarArticuloTest, ANewQuoteMadeFromTheDialogIsChosen)
{
    CuandoSeAbra<TfrmPedido>([&](TfrmPedido* d) {
        CuandoSeAbra<TfrmABMPresupuesto>([&](TfrmABMPresupuesto* n) {
            hijo<QLineEdit>(n, "dxeCliente")->setText(QStringLiteral("Taller"));
            hijo<QPushButton>(n, "bAceptar")->click();
        });
        hijo<QAction>(d, "acPedidoNuevo")->trigger();
        // The generator was set to 10 in kDatos, so the new quote is 11, and the dialog selects
        // it.
        EXPECT_EQ(d->ComprobanteElegido(), 11);
        EXPECT_EQ(hijo<QComboBox>(d, "dxlckbPedido")->count(), 4);
        hijo<QPushButton>(d, "bAceptar")->click();
        Procesar();
    });
    Abrir("Pre", 1);
    EXPECT_EQ(lineas("presupuesto", 11), (QStringList{"1:1x12.1/10"}));
    EXPECT_NEAR(valor(QStringLiteral("select total_final from presupuesto where id_presupuesto = 11")), 12.1, 1e-9);
}

TEST_F(AgregarArticuloTest, AQuantityThatWouldTakeTheTotalPastItsColumnIsRefusedInTheDialog)
{
    // Article 1 at 12.100.000.000 final; order 2 holds 3.59. TOTAL_FINAL
    // holds up to 92.233.720.368,54775807.
    db.exec("UPDATE ARTICULO SET PRECIO_COSTO_NETO = 10000000000 WHERE ID_ARTICULO = 1;");
    CuandoSeAbra<TfrmPedido>([&](TfrmPedido* d) {
        // 3.59 + 8 x 12,100,000,000 = 96,800,000,003.59 exceeds the column's limit, so the
        // quantity is refused and the field keeps 8. With 7 the total is 84,700,000,003.59, which
        // fits.
        Aceptar(d, 2, 8);
        EXPECT_TRUE(d->EnEjecucionModal());
        EXPECT_EQ(db.messages().Texts(),
                  QStringList{QStringLiteral("Con ese valor de \"Cantidad\" el total del pedido supera el máximo "
                                             "que se puede guardar (92.233.720.368,54).")});
        EXPECT_EQ(hijo<TNumberEdit>(d, "dxceCantidad")->value(), 8);
        Aceptar(d, 2, 7);
        EXPECT_FALSE(d->EnEjecucionModal());
    });
    Abrir("Ped", 1);
    // Only the first refusal produced a message, and accepting 7 added none.
    EXPECT_EQ(db.messages().Texts().size(), 1);
    EXPECT_EQ(lineas("pedido", 2), (QStringList{"2:1x3.59/3.25", "1:7x1.21e+10/1e+10"}));
    EXPECT_EQ(db.pedido(2, "cast(total_final as varchar(30))"), QStringLiteral("84700000003.59000000"));
}

// The quantity is read as every number field of the program reads one: what
// is stored is what was typed, or nothing, with a message, and the dialog
// stays open.
TEST_F(AgregarArticuloTest, TheTypedQuantityIsStoredAsTypedOrRefusedWithAMessage)
{
    // Order 9 is open without lines; article 2 costs 5,525 final and is at
    // 4,42 on list 4 of quote 2.
    db.exec("INSERT INTO PEDIDO (ID_PEDIDO, NUMERO, NOMBRE, ESTADO, ENVIADO, DESCUENTO) "
            "VALUES (9, '00000009', 'Vacio', 'A', 'N', 0);");
    // Each case types text into the field as a user would. A comma or dot alone is a decimal
    // separator, except a dot before three digits ("1.000"). "1.000,5" reads a dot as thousands,
    // while exponents and "1,000.5" are refused.
    const QString noEsNumero = QStringLiteral("El valor ingresado no es un número válido.");
    struct Caso {
        const char* tipo;
        int documento;
        const char* tecleado;
        const char* guardado;  // CANTIDAD of the new line; empty: none
        QStringList mensajes;
        const char* mostrado;  // what the field shows when the dialog stays open
    };
    // For order 9, 100,000,000,000 x 5.525 exceeds the total's limit, so the typed text stays in
    // the field. For a quote, the quantity itself is over its limit and the field goes back to 1.
    const Caso casos[] = {
        {"Ped", 9, "1.5", "1.50", {}, ""},
        {"Ped", 9, "1,5", "1.50", {}, ""},
        {"Ped", 9, "1000000000", "1000000000.00", {}, ""},
        {"Ped", 9, "1e9", "", {noEsNumero}, "1"},
        {"Ped", 9, "abc", "", {noEsNumero}, "1"},
        {"Ped", 9, "1.000,5", "1000.50", {}, ""},
        {"Ped", 9, "1.000", "1000.00", {}, ""},
        {"Ped", 9, "1,000.5", "", {noEsNumero}, "1"},
        {"Ped", 9, "100000000000", "",
         {QStringLiteral("Con ese valor de \"Cantidad\" el total del pedido supera el máximo que se puede guardar "
                         "(92.233.720.368,54).")},
         "100000000000"},
        {"Pre", 2, "2.5", "2.50", {}, ""},
        {"Pre", 2, "100000000000000000000", "",
         {QStringLiteral("La cantidad ingresada supera la máxima que se puede guardar (92.233.720.368.547.758,07).")},
         "1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.tecleado);
        const QString tabla = QLatin1String(c.tipo) == QLatin1String("Ped") ? QStringLiteral("pedido")
                                                                              : QStringLiteral("presupuesto");
        // Clearing the document's lines first means the final query reads at most the line this
        // case adds. A case with no line expects the query to yield no text.
        db.exec(QStringLiteral("DELETE FROM %1_ARTICULO WHERE ID_%1 = %2;").arg(tabla.toUpper()).arg(c.documento).toUtf8());
        db.messages().Clear();
        bool abierto = false;
        QString mostrado;
        CuandoSeAbra<TfrmPedido>([&](TfrmPedido* d) {
            auto* combo = hijo<QComboBox>(d, "dxlckbPedido");
            combo->setCurrentIndex(combo->findData(c.documento));
            // The widget is handled as a plain QWidget because Teclear and the "text" property act
            // on it without its type.
            auto* cantidad = hijo<QWidget>(d, "dxceCantidad");
            Teclear(cantidad, QString::fromLatin1(c.tecleado));
            hijo<QPushButton>(d, "bAceptar")->click();
            Procesar();
            abierto = d->EnEjecucionModal();
            mostrado = cantidad->property("text").toString();
        });
        Abrir(c.tipo, 2);
        EXPECT_EQ(db.messages().Texts(), c.mensajes);
        // The dialog stays open exactly when a message was shown.
        EXPECT_EQ(abierto, !c.mensajes.isEmpty());
        if (abierto)
            EXPECT_EQ(mostrado, QString::fromLatin1(c.mostrado));
        EXPECT_EQ(db.catalog()
                      .value(QStringLiteral("select cast(cantidad as varchar(30)) from %1_articulo where id_%1 = %2")
                                 .arg(tabla)
                                 .arg(c.documento))
                      .toString(),
                  QString::fromLatin1(c.guardado));
    }
}
