/*
 * Implements the conversions between net and final prices and the arithmetic of order and quote
 * totals. Every price result goes through Finito, which turns an infinite or undefined result into
 * an Exception that names the VAT percentage. TCalculoPedido works out line totals in double and
 * scales the header total to an integer with four decimals. TImportesComprobante adds the column
 * limits read from the catalog: it rounds entered values to their column's scale and raises
 * FueraDeRango's message when a total would not fit.
 */
#include "FuncionesCalculo.h"

#include "Exception.h"
#include "Field.h"
#include "FormatSettings.h"

#include <cmath>

namespace {

// Converts to double and throws when the result is infinite or NaN, so no such price leaves these
// functions.
double Finito(long double valor, double pPjeIva)
{
    const double r = static_cast<double>(valor);
    if (!std::isfinite(r))
        throw Exception(QStringLiteral("No se puede calcular el precio con un porcentaje de IVA de %1.")
                            .arg(FloatToStr(pPjeIva)));
    return r;
}

} // namespace

double NetoDesdeFinal(double pFinal, double pFijo, double pPjeIva)
{
    const long double factor = static_cast<long double>(pPjeIva) / 100 + 1;
    // A factor of zero would give an infinite or undefined price.
    if (factor == 0)
        Finito(HUGE_VALL, pPjeIva);
    // Example: final 121, fixed 0 and VAT 21 give 121 / 1.21, which is 100 up to double rounding.
    return Finito((static_cast<long double>(pFinal) - pFijo) / factor, pPjeIva);
}

double PrecioNetoDesdeFinal(double pFinal, double pFijo, double pPjeIva)
{
    const double neto = NetoDesdeFinal(pFinal, pFijo, pPjeIva);
    // Example: a fixed amount of 50 on a final price of 30 gives (30 - 50) / 1.21, which is below
    // 0, so the answer is 0.
    return neto > 0 ? neto : 0;
}

double ImporteIva(double pNeto, double pPjeIva)
{
    // Example: a net of 100 at 21 % gives 0.21 x 100 = 21.
    return Finito(static_cast<long double>(pPjeIva) / 100 * pNeto, pPjeIva);
}

double PrecioFinalDesdeNeto(double pNeto, double pFijo, double pPjeIva)
{
    const double iva = ImporteIva(pNeto, pPjeIva);
    // The additions are done in long double before Finito's single rounding to double: a net of
    // 100, 21 % and a fixed 5 give 21 + 100 + 5 = 126.
    return Finito((static_cast<long double>(iva) + pNeto) + pFijo, pPjeIva);
}

double TCalculoPedido::RedondearCantidad(double cantidad)
{
    // The same conversion the column's parameter goes through.
    return DoubleFromScaled(ScaledFromDouble(cantidad, 2), 2);
}

void TCalculoPedido::ValidarDescuento(double descuento)
{
    // The range test is negated so that NaN, which fails every comparison, is refused too.
    if (!(descuento >= 0 && descuento <= 100))
        throw Exception(QStringLiteral("El descuento debe estar entre 0 y 100."));
}

double TCalculoPedido::ConDescuento(double precio, double descuento)
{
    // Example: a price of 200 with a 15 % discount gives 0.85 x 200 = 170.
    return (1 - descuento / 100) * precio;
}

double TCalculoPedido::TotalLinea(const Linea& linea)
{
    return linea.Cantidad * ConDescuento(linea.PrecioFinal, linea.Descuento);
}

qint64 TCalculoPedido::TotalFinal(const std::vector<Linea>& lineas, double descuentoCabecera)
{
    double suma = 0;
    for (const Linea& l : lineas)
        suma += TotalLinea(l);
    return TotalFinal(suma, descuentoCabecera);
}

qint64 TCalculoPedido::TotalFinal(double sumaLineas, double descuentoCabecera)
{
    // Example: lines adding up to 150 with a 10 % header discount give 150 x 0.9 x 10000 =
    // 1350000, which is 135.0000.
    const double total = sumaLineas * (1 - descuentoCabecera / 100) * 10000;
    // 9.2e18 stays just below the largest qint64, so the cast that follows cannot overflow.
    if (!std::isfinite(total) || std::fabs(total) >= 9.2e18)
        throw Exception(QStringLiteral("El total del pedido está fuera de rango."));
    // nearbyint in the default rounding mode: halves to even.
    return static_cast<qint64>(std::nearbyint(total));
}

TImportesComprobante::TImportesComprobante(QString palabra, TLimitesComprobante limites)
    : FPalabra(std::move(palabra)), FLimites(std::move(limites))
{
}

double TImportesComprobante::Cantidad(double cantidad) const
{
    if (!FLimites.Cantidad.Fits(cantidad))
        throw Exception(QStringLiteral("La cantidad ingresada supera la máxima que se puede guardar (%1).")
                            .arg(FormatScaled(QStringLiteral(",0.00"), FLimites.Cantidad.MaxScaledAt(2), 2)));
    // A known CANTIDAD column rounds to its own scale; without one, RedondearCantidad's two
    // decimals apply.
    return FLimites.Cantidad.Known ? FLimites.Cantidad.Round(cantidad) : TCalculoPedido::RedondearCantidad(cantidad);
}

double TImportesComprobante::Descuento(double descuento) const
{
    TCalculoPedido::ValidarDescuento(descuento);
    return FLimites.Descuento.Round(descuento);
}

double TImportesComprobante::DescuentoCabecera(double descuento) const
{
    TCalculoPedido::ValidarDescuento(descuento);
    return FLimites.DescuentoCabecera.Round(descuento);
}

void TImportesComprobante::FueraDeRango(const QString& campo) const
{
    const TColumnLimit& total = FLimites.Total;
    // The maximum is shown only when the column's limit is exact; otherwise the message ends
    // without the figure in brackets.
    const QString maximo = total.Exact() ? FormatScaled(QStringLiteral(",0.00"), total.MaxScaledAt(2), 2)
                                         : QString();
    const QString valor = campo.isEmpty() ? QStringLiteral("Con ese valor")
                                          : QStringLiteral("Con ese valor de \"%1\"").arg(campo);
    // Always throws, which the header marks [[noreturn]]. The message reads, for example, Con ese
    // valor de "Cantidad" el total del pedido supera el máximo que se puede guardar (…).
    throw Exception(QStringLiteral("%1 el total del %2 supera el máximo que se puede guardar%3.")
                        .arg(valor, FPalabra, maximo.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(maximo)));
}

qint64 TImportesComprobante::TotalPedido(const std::vector<TCalculoPedido::Linea>& lineas,
                                         double descuentoCabecera, const QString& campo) const
{
    double suma = 0;
    for (const TCalculoPedido::Linea& l : lineas)
        suma += TCalculoPedido::TotalLinea(l);
    // The range test of TotalFinal is repeated here, so an overflowing total raises the document's
    // own message instead of TotalFinal's general one.
    const double escalado = suma * (1 - descuentoCabecera / 100) * 10000;
    if (!std::isfinite(escalado) || std::fabs(escalado) >= 9.2e18)
        FueraDeRango(campo);
    const qint64 total = TCalculoPedido::TotalFinal(suma, descuentoCabecera);
    // The total as it is stored, four decimals, compared exactly.
    if (FLimites.Total.Exact() ? std::llabs(total) > FLimites.Total.MaxScaledAt(4)
                               : !FLimites.Total.Fits(static_cast<double>(total) / 10000))
        FueraDeRango(campo);
    return total;
}

double TImportesComprobante::TotalPresupuesto(const std::vector<TCalculoPedido::Linea>& lineas,
                                              const QString& campo) const
{
    double total = 0;
    // Quote lines take no discount, and the total is neither discounted nor rounded.
    for (const TCalculoPedido::Linea& l : lineas)
        total += l.Cantidad * l.PrecioFinal;
    if (!FLimites.Total.Fits(total))
        FueraDeRango(campo);
    return total;
}
