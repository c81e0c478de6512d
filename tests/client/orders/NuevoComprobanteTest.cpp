// The quick new-order and new-quote dialogs.

#include "ABMPedido.h"
#include "ABMPresupuesto.h"

#include "Clock.h"
#include "EditorComprobantePasos.h"
#include "OrdersFixture.h"
#include "VentanasTest.h"
#include "ZaqBitBtn.h"
#include "IBQuery.h"
#include "dm_escritura.h"
#include "dm_principal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

class NuevoComprobanteTest : public ::testing::Test {
protected:
    void TearDown() override { LiberarPendientes(); }

    // findChild returns null when no child has that object name.
    template <class T>
    static T* hijo(QWidget* w, const char* nombre) { return w->findChild<T*>(QString::fromLatin1(nombre)); }
    static void aceptar(QWidget* w) { hijo<QPushButton>(w, "bAceptar")->click(); }

    // Returns ULTIMO_NUMERO for a numbering row; the tests use 1 for orders and 2 for quotes.
    int numeracion(int tabla)
    {
        return db.cuenta(QStringLiteral("select ultimo_numero from numeracion where id_tabla = %1").arg(tabla));
    }

    // Pinned to 2024-03-07, the issue date expected for new documents.
    FixedClock reloj{QDateTime(QDate(2024, 3, 7), QTime(10, 0))};
    // The catalog starts with three orders: the cancel test counts 3, and new order ids must
    // exceed 3.
    OrdersFixture db;
};

} // namespace

TEST_F(NuevoComprobanteTest, ANewOrderIsStoredOpenUnsentWithItsNumber)
{
    QString numero, nombre;
    // The callback runs once the dialog is open and modal, inside ExecuteModal below.
    CuandoSeAbra<TfrmABMPedido>([&](TfrmABMPedido* d) {
        numero = hijo<QLineEdit>(d, "dxeNumero")->text();
        nombre = hijo<QLineEdit>(d, "dxeNombre")->text();
        hijo<QPlainTextEdit>(d, "dxmDesc")->setPlainText(QStringLiteral("Urgente"));
        hijo<QDateEdit>(d, "dxdeFechaSolicitada")->setDate(QDate(2024, 3, 20));
        aceptar(d);
    });
    // ExecuteModal answers the stored id, or -1 when nothing was saved.
    const int id = TfrmZaqDlgForm::ExecuteModal<TfrmABMPedido>(nullptr).toInt();
    EXPECT_EQ(numero, QStringLiteral("00000001"));
    EXPECT_EQ(nombre, QStringLiteral("Pedido Nº 00000001"));
    ASSERT_GT(id, 3);
    EXPECT_EQ(db.pedido(id, "NUMERO"), QStringLiteral("00000001"));
    EXPECT_EQ(db.pedido(id, "NOMBRE"), QStringLiteral("Pedido Nº 00000001"));
    EXPECT_EQ(db.pedido(id, "ESTADO"), QStringLiteral("A"));
    EXPECT_EQ(db.pedido(id, "ENVIADO"), QStringLiteral("N"));
    // The discount is stored as 0, while the total stays NULL, read back as an empty string.
    EXPECT_EQ(db.pedido(id, "DESCUENTO"), QStringLiteral("0"));
    EXPECT_EQ(db.pedido(id, "TOTAL_FINAL"), QString());
    EXPECT_EQ(db.pedido(id, "DESCRIPCION"), QStringLiteral("Urgente"));
    EXPECT_EQ(db.pedido(id, "FECHA_EMISION"), QStringLiteral("2024-03-07"));
    EXPECT_EQ(db.pedido(id, "FECHA_SOLICITADA"), QStringLiteral("2024-03-20"));
    // The number is only taken when the order is saved.
    EXPECT_EQ(numeracion(1), 1);
    // The save leaves no write transaction open.
    EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
}

TEST_F(NuevoComprobanteTest, CancellingOrAnEmptyNameSavesNothingAndConsumesNoNumber)
{
    CuandoSeAbra<TfrmABMPedido>([&](TfrmABMPedido* d) {
        hijo<QLineEdit>(d, "dxeNombre")->clear();
        aceptar(d);
        // Processes pending events so the refusal message is shown before the checks.
        Procesar();
        // A refused accept keeps the dialog open.
        EXPECT_TRUE(d->EnEjecucionModal());
        EXPECT_EQ(db.messages().Last().text, QStringLiteral("Debe completar los campos que contienen *."));
        hijo<QPushButton>(d, "bCancelar")->click();
    });
    EXPECT_EQ(TfrmZaqDlgForm::ExecuteModal<TfrmABMPedido>(nullptr).toInt(), -1);
    // Cancelling after a refusal consumes no number and adds no order.
    EXPECT_EQ(numeracion(1), 0);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido")), 3);
}

TEST_F(NuevoComprobanteTest, AFailedSaveIsReportedAnswersMinusOneAndLeavesNothing)
{
    // The trigger makes every insert into PEDIDO fail with the exception's text.
    db.exec(R"(
CREATE EXCEPTION E_PRUEBA 'Pedido rechazado';
SET TERM ^;
CREATE TRIGGER T_PRUEBA FOR PEDIDO BEFORE INSERT AS BEGIN EXCEPTION E_PRUEBA; END^
SET TERM ;^
)");
    // Accepts with the default values straight away.
    CuandoSeAbra<TfrmABMPedido>([&](TfrmABMPedido* d) { aceptar(d); });
    EXPECT_EQ(TfrmZaqDlgForm::ExecuteModal<TfrmABMPedido>(nullptr).toInt(), -1);
    ASSERT_FALSE(db.messages().Shown().empty());
    EXPECT_EQ(db.messages().Last().kind, mtError);
    // The error message starts with a fixed sentence and carries the database exception's text.
    EXPECT_TRUE(db.messages().Last().text.startsWith(QStringLiteral("No se pudo guardar el pedido.")));
    EXPECT_TRUE(db.messages().Last().text.contains(QStringLiteral("Pedido rechazado")));
    EXPECT_EQ(numeracion(1), 0);
    EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());

    // In a transaction someone else holds, only this save is undone.
    dmescritura->IBTWrite.StartTransaction();
    // Makes an unrelated change in the write transaction started outside the dialog.
    TIBQuery marca;
    marca.SetDatabase(&dmprincipal->IBD);
    marca.SetTransaction(&dmescritura->IBTWrite);
    marca.SetSQL(QStringLiteral("update configuracion set nombre = 'ajeno'"));
    marca.ExecSQL();
    CuandoSeAbra<TfrmABMPedido>([&](TfrmABMPedido* d) { aceptar(d); });
    EXPECT_EQ(TfrmZaqDlgForm::ExecuteModal<TfrmABMPedido>(nullptr).toInt(), -1);
    // The failed save leaves the outside transaction open, so committing it keeps the unrelated
    // change while the numbering stays untouched.
    ASSERT_TRUE(dmescritura->IBTWrite.InTransaction());
    dmescritura->IBTWrite.Commit();
    EXPECT_EQ(numeracion(1), 0);
    EXPECT_EQ(db.catalog().value(QStringLiteral("select nombre from configuracion")).toString(), QStringLiteral("ajeno"));
}

TEST_F(NuevoComprobanteTest, ANewQuoteStoresTheChosenPriceListAndNeedsItsFields)
{
    // Empties the name of price list 2, which the combo shows at index 1.
    db.exec("UPDATE CONFIGURACION SET LISTA_PRECIO_2 = '';");
    CuandoSeAbra<TfrmABMPresupuesto>([&](TfrmABMPresupuesto* d) {
        EXPECT_EQ(hijo<QLineEdit>(d, "dxeNombre")->text(), QStringLiteral("Presupuesto Nº 00000001"));
        auto* listas = hijo<QComboBox>(d, "dxpeListaPrecios");
        // Four price lists are offered, and the first is selected.
        EXPECT_EQ(listas->count(), 4);
        EXPECT_EQ(listas->currentIndex(), 0);
        // No customer; then a list without a name.
        aceptar(d);
        hijo<QLineEdit>(d, "dxeCliente")->setText(QStringLiteral("Juan Pérez"));
        // With the customer now filled, the only missing field is the selected list's name.
        listas->setCurrentIndex(1);
        aceptar(d);
        Procesar();
        EXPECT_TRUE(d->EnEjecucionModal());
        // Both accepts are refused with the same message.
        EXPECT_EQ(db.messages().Texts(), (QStringList{QStringLiteral("Debe completar los campos que contienen *."),
                                                      QStringLiteral("Debe completar los campos que contienen *.")}));
        // The stored LISTA_PRECIO equals the combo index: index 3 is stored as "3".
        listas->setCurrentIndex(3);
        // Texts beyond the columns' widths are not taken.
        hijo<QLineEdit>(d, "dxeDireccion")->setText(QString(250, QLatin1Char('d')));
        hijo<QPlainTextEdit>(d, "dxmDesc")->setPlainText(QString(600, QLatin1Char('x')));
        // These lengths exceed the columns: the stored texts are cut to 200, 500 and 50
        // characters.
        hijo<QLineEdit>(d, "dxeNombre")->setText(QString(60, QLatin1Char('n')));
        aceptar(d);
    });
    const int id = TfrmZaqDlgForm::ExecuteModal<TfrmABMPresupuesto>(nullptr).toInt();
    ASSERT_GT(id, 0);
    auto col = [&](const char* c) {
        return db.catalog()
            .value(QStringLiteral("select %1 from presupuesto where id_presupuesto = %2").arg(QLatin1String(c)).arg(id))
            .toString();
    };
    EXPECT_EQ(col("LISTA_PRECIO"), QStringLiteral("3"));
    EXPECT_EQ(col("CLIENTE"), QStringLiteral("Juan Pérez"));
    EXPECT_EQ(col("ESTADO"), QStringLiteral("A"));
    EXPECT_EQ(col("NUMERO"), QStringLiteral("00000001"));
    EXPECT_EQ(col("DIRECCION").size(), 200);
    EXPECT_EQ(col("DESCRIPCION").size(), 500);
    EXPECT_EQ(col("NOMBRE").size(), 50);
    // Quotes are numbered apart from orders: only numbering row 2 advances.
    EXPECT_EQ(numeracion(2), 1);
    EXPECT_EQ(numeracion(1), 0);
}

TEST_F(NuevoComprobanteTest, AnIssueDateBeforeTodayIsPointedOutOnLeavingIt)
{
    CuandoSeAbra<TfrmABMPedido>([&](TfrmABMPedido* d) {
        auto* fecha = hijo<QDateEdit>(d, "dxdeFechaEmision");
        // Calls the exit handler directly; the default date is today, so no message appears.
        d->dxdeFechaEmisionExit(fecha);
        EXPECT_TRUE(db.messages().Shown().empty());
        fecha->setDate(QDate(2024, 3, 6));
        d->dxdeFechaEmisionExit(fecha);
        EXPECT_EQ(db.messages().Last().text, QStringLiteral("La fecha seleccionada es anterior a la actual."));
        // An earlier date only draws a warning and is kept.
        EXPECT_EQ(fecha->date(), QDate(2024, 3, 6));
    });
    // The callback never accepts, so the result is -1.
    EXPECT_EQ(TfrmZaqDlgForm::ExecuteModal<TfrmABMPedido>(nullptr).toInt(), -1);
}

// A character the catalog's character set cannot hold is taken out as soon
// as it is typed, with a message naming the field by its label, so that the
// document is stored with the text shown instead of failing after the
// dialog closed.
TEST_F(NuevoComprobanteTest, CharactersTheCatalogCannotHoldAreTakenOutAsTheyAreTyped)
{
    // Builds the expected message from the field's label and the removed character.
    auto mensaje = [](const char* campo, const char* caracter) {
        return QStringLiteral("El campo \"%1\" no admite el carácter '%2'; se quitó del texto.")
            .arg(QString::fromUtf8(campo), QString::fromUtf8(caracter));
    };
    CuandoSeAbra<TfrmABMPedido>([&](TfrmABMPedido* d) {
        Teclear(hijo<QLineEdit>(d, "dxeNombre"), QStringLiteral("Taller — Norte"));
        auto* desc = hijo<QPlainTextEdit>(d, "dxmDesc");
        desc->setFocus();
        desc->insertPlainText(QStringLiteral("Entrega → lunes"));
        Procesar();  // the boxes come once the fields' handlers have returned
        // The description field is named by its label "Desc.", and each field's message comes in
        // the order the text was typed.
        EXPECT_EQ(db.messages().Texts(), (QStringList{mensaje("Nombre", "—"), mensaje("Desc.", "→")}));
        aceptar(d);
    });
    const int pedido = TfrmZaqDlgForm::ExecuteModal<TfrmABMPedido>(nullptr).toInt();
    ASSERT_GT(pedido, 3);
    // Each removed character leaves its surrounding spaces, so two spaces remain.
    EXPECT_EQ(db.pedido(pedido, "NOMBRE"), QStringLiteral("Taller  Norte"));
    EXPECT_EQ(db.pedido(pedido, "DESCRIPCION"), QStringLiteral("Entrega  lunes"));

    db.messages().Clear();
    CuandoSeAbra<TfrmABMPresupuesto>([&](TfrmABMPresupuesto* d) {
        Teclear(hijo<QLineEdit>(d, "dxeCliente"), QStringLiteral("Juan “el Tano”"));
        Procesar();
        // Each removed character gets its own message, in order.
        EXPECT_EQ(db.messages().Texts(), (QStringList{mensaje("Cliente", "“"), mensaje("Cliente", "”")}));
        aceptar(d);
    });
    const int presupuesto = TfrmZaqDlgForm::ExecuteModal<TfrmABMPresupuesto>(nullptr).toInt();
    ASSERT_GT(presupuesto, 0);
    EXPECT_EQ(db.catalog()
                  .value(QStringLiteral("select cliente from presupuesto where id_presupuesto = %1").arg(presupuesto))
                  .toString(),
              QStringLiteral("Juan el Tano"));
}
