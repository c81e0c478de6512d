#include "FuncionesCalculo.h"

#include "Exception.h"
#include "Field.h"
#include "FormatSettings.h"

#include <cmath>

namespace {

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
    return Finito((static_cast<long double>(pFinal) - pFijo) / factor, pPjeIva);
}

double PrecioNetoDesdeFinal(double pFinal, double pFijo, double pPjeIva)
{
    const double neto = NetoDesdeFinal(pFinal, pFijo, pPjeIva);
    return neto > 0 ? neto : 0;
}

double ImporteIva(double pNeto, double pPjeIva)
{
    return Finito(static_cast<long double>(pPjeIva) / 100 * pNeto, pPjeIva);
}

double PrecioFinalDesdeNeto(double pNeto, double pFijo, double pPjeIva)
{
    const double iva = ImporteIva(pNeto, pPjeIva);
    return Finito((static_cast<long double>(iva) + pNeto) + pFijo, pPjeIva);
}

double TCalculoPedido::RedondearCantidad(double cantidad)
{
    // The same conversion the column's parameter goes through.
    return static_cast<double>(ScaledFromDouble(cantidad, 2)) / 100.0;
}

void TCalculoPedido::ValidarDescuento(double descuento)
{
    if (!(descuento >= 0 && descuento <= 100))
        throw Exception(QStringLiteral("El descuento debe estar entre 0 y 100."));
}

double TCalculoPedido::ConDescuento(double precio, double descuento)
{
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
    const double total = sumaLineas * (1 - descuentoCabecera / 100) * 10000;
    if (!std::isfinite(total) || std::fabs(total) >= 9.2e18)
        throw Exception(QStringLiteral("El total del pedido está fuera de rango."));
    // nearbyint in the default rounding mode: halves to even.
    return static_cast<qint64>(std::nearbyint(total));
}
