#include "CierrePedido.h"

#include "Exception.h"
#include "OrdersFixture.h"
#include "dm_escritura.h"

#include <gtest/gtest.h>

// Closing an order follows the transaction rule and never turns into a new
// order when the one asked for has gone.
TEST(CierrePedidoTest, ClosesUnderTheTransactionRuleAndRefusesAVanishedOrder)
{
    OrdersFixture db;
    TIBTransaction& escritura = dmescritura->TransEscritura();

    // Idle transaction: started, committed and ended here.
    CerrarPedidoEnBase(1, true);
    EXPECT_EQ(db.pedido(1, "ESTADO"), QStringLiteral("C"));
    EXPECT_EQ(db.pedido(1, "ENVIADO"), QStringLiteral("S"));
    EXPECT_FALSE(escritura.InTransaction());

    // Active transaction: its owner's; the change waits for the owner.
    escritura.StartTransaction();
    CerrarPedidoEnBase(2, false);
    EXPECT_TRUE(escritura.InTransaction());
    EXPECT_EQ(db.pedido(2, "ESTADO"), QStringLiteral("A"));
    escritura.Commit();
    EXPECT_EQ(db.pedido(2, "ESTADO"), QStringLiteral("C"));
    EXPECT_EQ(db.pedido(2, "ENVIADO"), QStringLiteral("N"));

    const int pedidos = db.cuenta(QStringLiteral("select count(*) from pedido"));
    try {
        CerrarPedidoEnBase(99, false);
        ADD_FAILURE() << "a missing order was closed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("El pedido ya no existe."));
    }
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido")), pedidos);
    EXPECT_FALSE(escritura.InTransaction());
    EXPECT_NE(dmescritura->ibPedido.State(), TDataSetState::dsInsert);
}
