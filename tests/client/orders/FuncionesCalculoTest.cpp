// Unit prices between net and final, and the amounts of an order.

#include "FuncionesCalculo.h"

#include "Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of a price case: net price, fixed amount, VAT percent, and the final price expected,
// which is net × (1 + VAT/100) + fixed.
struct CasoPrecio {
    double neto, fijo, iva, final;
};

} // namespace

TEST(FuncionesCalculoTest, NetAndFinalPricesConvertBothWays)
{
    // For example, {100, 5, 25}: 100 × 1.25 + 5 = 130. The 0 net row checks that nothing comes out
    // of zero.
    const CasoPrecio casos[] = {
        {100, 0, 25, 125},
        {100, 5, 25, 130},
        {100, 0, 0, 100},
        {80, 3, 0, 83},
        {200, 0, 21, 242},
        {0, 0, 21, 0},
    };
    // Each case is checked in both directions, final from net and net from final.
    for (const CasoPrecio& c : casos) {
        SCOPED_TRACE(testing::Message() << c.neto << " + " << c.iva << " % + " << c.fijo);
        EXPECT_DOUBLE_EQ(PrecioFinalDesdeNeto(c.neto, c.fijo, c.iva), c.final);
        EXPECT_DOUBLE_EQ(PrecioNetoDesdeFinal(c.final, c.fijo, c.iva), c.neto);
    }
    // The VAT amount alone: 21 % of 100 is 21.
    EXPECT_DOUBLE_EQ(ImporteIva(100, 21), 21);
}

TEST(FuncionesCalculoTest, ANetPriceFromAFinalPriceIsNeverNegative)
{
    // A final price at or below the fixed amount.
    EXPECT_EQ(PrecioNetoDesdeFinal(3, 5, 25), 0.0);
    // (5 − 5) / 1.25 = 0, and below that PrecioNetoDesdeFinal clamps to 0. NetoDesdeFinal keeps
    // the sign: (3 − 5) / 1.25 = −1.6.
    EXPECT_EQ(PrecioNetoDesdeFinal(5, 5, 25), 0.0);
    EXPECT_EQ(PrecioNetoDesdeFinal(-10, 0, 21), 0.0);
    // The unclamped form keeps the sign.
    EXPECT_DOUBLE_EQ(NetoDesdeFinal(3, 5, 25), -1.6);
}

TEST(FuncionesCalculoTest, AVatPercentageThatWouldDivideByZeroIsAClearError)
{
    // The unary + turns each lambda into a function pointer, so the braced list has a single type.
    // A VAT of −100 makes the divisor 1 − 100/100 = 0. The third case overflows 1e308 × (1 + 1e8).
    for (auto calculo : {+[] { return PrecioNetoDesdeFinal(100, 0, -100); },
                         +[] { return NetoDesdeFinal(100, 0, -100); },
                         +[] { return PrecioFinalDesdeNeto(1e308, 0, 1e10); }}) {
        try {
            const double r = calculo();
            // Reaching this line means no exception was thrown; the failure shows the value
            // returned.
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
    // Rounding half to even: 312.5 → 312, 937.5 → 938, 1562.5 → 1562, 2187.5 → 2188. The negative
    // half also rounds to the even −312.
    const Caso casos[] = {{0.03125, 312}, {0.09375, 938}, {-0.03125, -312}, {0.15625, 1562}, {0.21875, 2188}};
    for (const Caso& c : casos)
        EXPECT_EQ(TCalculoPedido::TotalFinal(c.suma, 0), c.escalado) << c.suma;
    // A line total is not scaled: 2 × 100 less 10 % is 180.
    EXPECT_EQ(TCalculoPedido::TotalLinea(L{2, 100, 10}), 180);
    // 1e300 cannot be scaled into a 64-bit integer, so TotalFinal throws.
    EXPECT_THROW(TCalculoPedido::TotalFinal(1e300, 0), Exception);
}

TEST(FuncionesCalculoTest, QuantitiesKeepTwoDecimalsAndDiscountsStayBetweenZeroAndHundred)
{
    EXPECT_DOUBLE_EQ(TCalculoPedido::RedondearCantidad(2.5), 2.5);
    EXPECT_DOUBLE_EQ(TCalculoPedido::RedondearCantidad(1.234), 1.23);
    EXPECT_DOUBLE_EQ(TCalculoPedido::RedondearCantidad(1.236), 1.24);
    // Two decimals, half away from zero in the cases shown; −0.004 rounds to zero.
    EXPECT_DOUBLE_EQ(TCalculoPedido::RedondearCantidad(-0.004), 0);

    for (double valido : {0.0, 12.5, 100.0})
        EXPECT_NO_THROW(TCalculoPedido::ValidarDescuento(valido)) << valido;
    // NaN fails the 0 to 100 range check too, with the same message.
    for (double invalido : {-0.01, 100.01, 250.0, std::nan("")}) {
        try {
            TCalculoPedido::ValidarDescuento(invalido);
            ADD_FAILURE() << invalido;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("El descuento debe estar entre 0 y 100."));
        }
    }
}

TEST(FuncionesCalculoTest, AmountsAreCheckedAgainstTheColumnsThatStoreThem)
{
    // An order's columns: CANTIDAD NUMERIC(18,2), DESCUENTO NUMERIC(9,4),
    // TOTAL_FINAL NUMERIC(18,8).
    auto exacta = [](int escala, qint64 maximo) {
        // A known BCD column with the given scale; MaxScaled is the largest value stored as an
        // integer at that scale.
        TColumnLimit c;
        c.Known = true;
        c.DataType = TFieldType::ftBCD;
        c.Scale = escala;
        c.MaxScaled = maximo;
        return c;
    };
    TLimitesComprobante l;
    l.Cantidad = exacta(2, std::numeric_limits<qint64>::max());
    l.Descuento = exacta(4, std::numeric_limits<qint32>::max());
    l.DescuentoCabecera = l.Descuento;
    l.Total = exacta(8, std::numeric_limits<qint64>::max());
    // The name "pedido" is what the messages use to name the document.
    const TImportesComprobante importes(QStringLiteral("pedido"), l);
    const QString fuera =
        QStringLiteral("Con ese valor el total del pedido supera el máximo que se puede guardar (92.233.720.368,54).");

    // Values are cut to each column's scale: 2.504 becomes 2.5 at scale 2, and 33.33333 becomes
    // 33.3333 at scale 4. Above 100, a discount is rejected.
    EXPECT_DOUBLE_EQ(importes.Cantidad(2.504), 2.5);
    EXPECT_DOUBLE_EQ(importes.Descuento(33.33333), 33.3333);
    EXPECT_THROW(importes.Descuento(100.0001), Exception);

    struct Caso {
        double cantidad, precio, descuentoCabecera;
        bool cabe;
    };
    // The largest total the column holds at four decimals, and one step past
    // it, with either sign; a header discount brings a total back in range.
    const Caso casos[] = {
        {1, 92233720368.5477, 0, true},
        {-1, 92233720368.5477, 0, true},
        {1, 92233720368.5478, 0, false},
        {-1, 92233720368.5478, 0, false},
        {2, 92233720368.0, 50, true},
        {2, 92233720368.0, 0, false},
        {1e9, 100, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.cantidad << " x " << c.precio << " - " << c.descuentoCabecera << " %");
        const std::vector<TCalculoPedido::Linea> lineas{{c.cantidad, c.precio, 0}};
        if (c.cabe) {
            // A total that fits must equal the plain TotalFinal.
            EXPECT_EQ(importes.TotalPedido(lineas, c.descuentoCabecera),
                      TCalculoPedido::TotalFinal(lineas, c.descuentoCabecera));
        } else {
            try {
                importes.TotalPedido(lineas, c.descuentoCabecera);
                ADD_FAILURE() << "accepted";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), fuera);
            }
        }
    }
    try {
        // At scale 2 the largest int64 is 92233720368547758.07, far below 1e20.
        importes.Cantidad(1e20);
        ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("La cantidad ingresada supera la máxima que se puede guardar (92.233.720.368.547.758,07)."));
    }
}
