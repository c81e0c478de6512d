/*
 * Checks the order note's line slots, its net total, and the static texts it builds for dates and
 * discounts. A note must be sized with DefinirCantItems before AddItem fills its slots in order.
 * CantItems counts the filled slots, while Items exposes every slot and leaves the empty ones
 * null. The date and discount tests change the application-wide format settings, so each keeps a
 * FormatosGuardados whose destructor puts them back even when an expectation fails.
 */
#include "ClasesNotaPedido.h"

#include "Exception.h"
#include "FormatSettings.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Restores the application-wide formats a test changes.
struct FormatosGuardados {
    // Copied when the guard is built, before the test touches anything; the destructor assigns
    // this copy back so later tests see the original separators.
    TFormatSettings antes = FormatSettings();
    ~FormatosGuardados() { FormatSettings() = antes; }
};

TEST(NotaPedidoTest, LinesFillTheSizedSlotsAndAddUpTheNetTotal)
{
    TNotaPedido nota;
    EXPECT_EQ(nota.CantItems(), 0);
    EXPECT_TRUE(nota.Items().empty());
    EXPECT_EQ(nota.TotalNeto(), 0);

    // Two slots: Items().size() follows this size, not the number of lines added.
    nota.DefinirCantItems(2);
    // Line discounts do not count: 2 x 10 with 50 % off is still 20.
    nota.AddItem(7, 2, 50, 10, 12.1, 21, QStringLiteral("A-1"), QStringLiteral("Filtro"));
    EXPECT_EQ(nota.CantItems(), 1);
    EXPECT_DOUBLE_EQ(nota.TotalNeto(), 20);
    ASSERT_EQ(nota.Items().size(), 2u);
    // The unfilled second slot is a null pointer, so code walking Items must skip nulls.
    EXPECT_EQ(nota.Items()[1], nullptr);

    nota.AddItem(8, 0.5, 0, 3, 3.63, 21, QStringLiteral("B-2"), QStringLiteral("Junta"));
    // 20 from the first line plus 0.5 x 3 = 1.5 from the second: the total is Cantidad times
    // PrecioNeto over the filled slots.
    EXPECT_DOUBLE_EQ(nota.TotalNeto(), 21.5);
    const TItemsNotaPedido& linea = *nota.Items()[0];
    EXPECT_EQ(linea.IdArticulo, 7);
    EXPECT_EQ(linea.Cantidad, 2);
    EXPECT_EQ(linea.Descuento, 50);
    EXPECT_EQ(linea.PrecioNeto, 10);
    EXPECT_EQ(linea.PrecioFinal, 12.1);
    EXPECT_EQ(linea.Pjeiva, 21);
    EXPECT_EQ(linea.Codigo, QStringLiteral("A-1"));
    EXPECT_EQ(linea.Nombre, QStringLiteral("Filtro"));

    // A full note refuses another line and stays as it was.
    EXPECT_THROW(nota.AddItem(9, 1, 0, 1, 1, 0, {}, {}), Exception);
    EXPECT_EQ(nota.CantItems(), 2);

    // Shrinking drops the lines beyond the new size from the count as well.
    nota.DefinirCantItems(1);
    EXPECT_EQ(nota.CantItems(), 1);
    // Only the first line (2 x 10) is still counted.
    EXPECT_DOUBLE_EQ(nota.TotalNeto(), 20);
    EXPECT_THROW(nota.DefinirCantItems(-1), Exception);
}

TEST(NotaPedidoTest, UnsizedNoteRefusesLines)
{
    TNotaPedido nota;
    EXPECT_THROW(nota.AddItem(1, 1, 0, 1, 1, 0, {}, {}), Exception);
    EXPECT_EQ(nota.CantItems(), 0);
}

TEST(NotaPedidoTest, DateTexts)
{
    FormatosGuardados guardados;
    TNotaPedido nota;
    nota.SetFechaEmision(QStringLiteral("05/03/24"));
    // formatFecha reorders the dd/MM/yy parts to year-month-day and keeps the year with as many
    // digits as were entered: "24" gives 24-03-05, "2024" gives 2024-03-05.
    EXPECT_EQ(nota.formatFecha(), QStringLiteral("24-03-05"));
    nota.SetFechaEmision(QStringLiteral("05/03/2024"));
    EXPECT_EQ(nota.formatFecha(), QStringLiteral("2024-03-05"));

    EXPECT_EQ(TNotaPedido::TextoFecha(QDate(2024, 3, 5)), QStringLiteral("05/03/24"));
    // An empty date is the date system's zero.
    EXPECT_EQ(TNotaPedido::TextoFecha(QDate()), QStringLiteral("30/12/99"));
    FormatSettings().DateSeparator = QLatin1Char('-');
    // TextoFecha takes its separator from the current settings, so the '-' set just above appears
    // between the parts.
    EXPECT_EQ(TNotaPedido::TextoFecha(QDate(2024, 3, 5)), QStringLiteral("05-03-24"));
}

TEST(NotaPedidoTest, DiscountTextAlwaysUsesTheDecimalComma)
{
    FormatosGuardados guardados;
    struct Caso {
        QChar separador;
        double valor;
        const char* texto;
    };
    const Caso casos[] = {
        {QLatin1Char(','), 12.5, "12,5"},
        {QLatin1Char('.'), 12.5, "12,5"},
        {QLatin1Char('.'), 0, "0"},
        {QLatin1Char('.'), 0.1, "0,1"},
        {QLatin1Char('.'), 100, "100"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        FormatSettings().DecimalSeparator = c.separador;
        // The thousand separator is always set to the other mark, so the two never coincide;
        // whichever way round, the discount text uses a comma.
        FormatSettings().ThousandSeparator = c.separador == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        EXPECT_EQ(TNotaPedido::TextoDescuento(c.valor), QString::fromUtf8(c.texto));
        // The setting in force is left as it was.
        EXPECT_EQ(FormatSettings().DecimalSeparator, c.separador);
    }
}

} // namespace
