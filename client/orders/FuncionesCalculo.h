#pragma once

#include "ColumnLimit.h"

#include <QString>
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

// The columns that store a document's amounts: its lines' quantity and
// discount, its own discount and total (an order's PEDIDO / PEDIDO_ARTICULO,
// a quote's PRESUPUESTO / PRESUPUESTO_ARTICULO). A column a kind does not
// have stays unknown and limits nothing.
struct TLimitesComprobante {
    TColumnLimit Cantidad;
    TColumnLimit Descuento;
    TColumnLimit DescuentoCabecera;
    TColumnLimit Total;
};

// The amounts of an order or a quote as they will be stored: every value is
// rounded to its column's scale when it is entered, so that what the window
// computes is what the stored lines give, and a value that would not fit its
// column, or would take the document's total beyond what TOTAL_FINAL holds,
// is refused with Exception and a Spanish message before anything is
// written. The one place where the editors, the add-to-document dialog and
// the recomputation of stored totals check amounts.
class TImportesComprobante {
public:
    // `palabra` names the document in messages ("pedido", "presupuesto").
    TImportesComprobante(QString palabra, TLimitesComprobante limites);
    TImportesComprobante() : TImportesComprobante(QStringLiteral("comprobante"), {}) {}

    // The quantity as CANTIDAD keeps it.
    double Cantidad(double cantidad) const;
    // The line discount as DESCUENTO keeps it; 0 to 100 only.
    double Descuento(double descuento) const;
    // The header discount as the document keeps it; 0 to 100 only.
    double DescuentoCabecera(double descuento) const;
    // An order's TOTAL_FINAL for these lines and header discount, scaled by
    // 10^4 (TCalculoPedido::TotalFinal), when it fits its column. `campo`
    // names the field whose value the user just entered, for the message.
    qint64 TotalPedido(const std::vector<TCalculoPedido::Linea>& lineas, double descuentoCabecera,
                       const QString& campo = {}) const;
    // A quote's TOTAL_FINAL: the sum of quantity x final price, unrounded,
    // when it fits its column.
    double TotalPresupuesto(const std::vector<TCalculoPedido::Linea>& lineas, const QString& campo = {}) const;

    const TLimitesComprobante& Limites() const { return FLimites; }

private:
    [[noreturn]] void FueraDeRango(const QString& campo) const;

    QString FPalabra;
    TLimitesComprobante FLimites;
};
