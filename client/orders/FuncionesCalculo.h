#pragma once

#include <QtGlobal>

#include <vector>

// Unit prices between their net form (without VAT) and their final form
// (with VAT), given the article's VAT percentage (21 means 21 %) and a fixed
// amount added on top of the final price. No decimal rounding: each result is
// the double nearest to the exact steps.
//
// A percentage that makes the VAT factor zero (-100) or a result that is not
// a finite number raises Exception with a Spanish message, so that no
// infinite or undefined price is ever stored.

// (pFinal - pFijo) / (pPjeIva / 100 + 1); may be negative.
double NetoDesdeFinal(double pFinal, double pFijo, double pPjeIva);
// NetoDesdeFinal when above 0, else 0: a net price is never negative.
double PrecioNetoDesdeFinal(double pFinal, double pFijo, double pPjeIva);
// (pPjeIva / 100) x pNeto.
double ImporteIva(double pNeto, double pPjeIva);
// (ImporteIva + pNeto) + pFijo.
double PrecioFinalDesdeNeto(double pNeto, double pFijo, double pPjeIva);

// The amounts of an order: its lines carry a quantity, a unit price and a
// line discount; the header a discount on the sum of the lines.
class TCalculoPedido {
public:
    struct Linea {
        double Cantidad = 0;
        double PrecioFinal = 0;
        double Descuento = 0;
    };

    // The quantity as its column keeps it (two decimals), so that every
    // amount is computed from what will be stored.
    static double RedondearCantidad(double cantidad);
    // Discounts are percentages from 0 to 100; anything else (or a value
    // that is not a number) raises Exception with "El descuento debe estar
    // entre 0 y 100.".
    static void ValidarDescuento(double descuento);
    // precio x (1 - descuento / 100).
    static double ConDescuento(double precio, double descuento);
    // Cantidad x ConDescuento(PrecioFinal, Descuento).
    static double TotalLinea(const Linea& linea);
    // The header total as an exact value with four decimals (the value times
    // 10000): the lines' totals added in double precision, times
    // (1 - descuento / 100), times 10000, rounded to the nearest integer with
    // halves to even.
    static qint64 TotalFinal(const std::vector<Linea>& lineas, double descuentoCabecera);
    static qint64 TotalFinal(double sumaLineas, double descuentoCabecera);
};
