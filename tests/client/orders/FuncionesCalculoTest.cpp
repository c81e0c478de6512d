// Unit prices between net and final, and the amounts of an order.

#include "FuncionesCalculo.h"

#include "Exception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct CasoPrecio {
    double neto, fijo, iva, final;
};

} // namespace

TEST(FuncionesCalculoTest, NetAndFinalPricesConvertBothWays)
{
    const CasoPrecio casos[] = {
        {100, 0, 25, 125},
        {100, 5, 25, 130},
        {100, 0, 0, 100},
        {80, 3, 0, 83},
        {200, 0, 21, 242},
        {0, 0, 21, 0},
    };
    for (const CasoPrecio& c : casos) {
        SCOPED_TRACE(testing::Message() << c.neto << " + " << c.iva << " % + " << c.fijo);
        EXPECT_DOUBLE_EQ(PrecioFinalDesdeNeto(c.neto, c.fijo, c.iva), c.final);
        EXPECT_DOUBLE_EQ(PrecioNetoDesdeFinal(c.final, c.fijo, c.iva), c.neto);
    }
    EXPECT_DOUBLE_EQ(ImporteIva(100, 21), 21);
}

TEST(FuncionesCalculoTest, ANetPriceFromAFinalPriceIsNeverNegative)
{
    // A final price at or below the fixed amount.
    EXPECT_EQ(PrecioNetoDesdeFinal(3, 5, 25), 0.0);
    EXPECT_EQ(PrecioNetoDesdeFinal(5, 5, 25), 0.0);
    EXPECT_EQ(PrecioNetoDesdeFinal(-10, 0, 21), 0.0);
    // The unclamped form keeps the sign.
    EXPECT_DOUBLE_EQ(NetoDesdeFinal(3, 5, 25), -1.6);
}

TEST(FuncionesCalculoTest, AVatPercentageThatWouldDivideByZeroIsAClearError)
{
    for (auto calculo : {+[] { return PrecioNetoDesdeFinal(100, 0, -100); },
                         +[] { return NetoDesdeFinal(100, 0, -100); },
                         +[] { return PrecioFinalDesdeNeto(1e308, 0, 1e10); }}) {
        try {
            const double r = calculo();
            ADD_FAILURE() << "answered " << r;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se puede calcular el precio"))) << e.what();
        }
    }
    // Near -100 is still a number.
    EXPECT_TRUE(std::isfinite(PrecioNetoDesdeFinal(100, 0, -99.9999)));
}

TEST(FuncionesCalculoTest, TheOrderTotalAddsDiscountedLinesAndRoundsHalfToEven)
{
    using L = TCalculoPedido::Linea;
    // 2 x 100 with 10 %, 1 x 50, header discount 5: (180 + 50) x 0.95.
    EXPECT_EQ(TCalculoPedido::TotalFinal({L{2, 100, 10}, L{1, 50, 0}}, 5), 2185000);
    EXPECT_EQ(TCalculoPedido::TotalFinal({}, 5), 0);
    EXPECT_EQ(TCalculoPedido::TotalFinal({L{3, 10, 100}}, 0), 0);
    EXPECT_EQ(TCalculoPedido::TotalFinal({L{3, 10, 0}}, 100), 0);

    // Halves of the fourth decimal, exactly representable: 1/32 = 0.03125
    // and 3/32 = 0.09375 give 312.5 and 937.5 ten-thousandths.
    struct Caso {
        double suma;
        qint64 escalado;
    };
    const Caso casos[] = {{0.03125, 312}, {0.09375, 938}, {-0.03125, -312}, {0.15625, 1562}, {0.21875, 2188}};
    for (const Caso& c : casos)
        EXPECT_EQ(TCalculoPedido::TotalFinal(c.suma, 0), c.escalado) << c.suma;
    EXPECT_EQ(TCalculoPedido::TotalLinea(L{2, 100, 10}), 180);
    EXPECT_THROW(TCalculoPedido::TotalFinal(1e300, 0), Exception);
}

TEST(FuncionesCalculoTest, QuantitiesKeepTwoDecimalsAndDiscountsStayBetweenZeroAndHundred)
{
    EXPECT_DOUBLE_EQ(TCalculoPedido::RedondearCantidad(2.5), 2.5);
    EXPECT_DOUBLE_EQ(TCalculoPedido::RedondearCantidad(1.234), 1.23);
    EXPECT_DOUBLE_EQ(TCalculoPedido::RedondearCantidad(1.236), 1.24);
    EXPECT_DOUBLE_EQ(TCalculoPedido::RedondearCantidad(-0.004), 0);

    for (double valido : {0.0, 12.5, 100.0})
        EXPECT_NO_THROW(TCalculoPedido::ValidarDescuento(valido)) << valido;
    for (double invalido : {-0.01, 100.01, 250.0, std::nan("")}) {
        try {
            TCalculoPedido::ValidarDescuento(invalido);
            ADD_FAILURE() << invalido;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("El descuento debe estar entre 0 y 100."));
        }
    }
}
