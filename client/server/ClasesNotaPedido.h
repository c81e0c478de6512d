#pragma once

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

// One line of an order note as it travels to the distributor's web service.
// The members are the wire elements, in wire order.
struct TItemsNotaPedido {
    int IdArticulo = 0;
    double Cantidad = 0;
    QString Codigo;
    QString Nombre;
    double Descuento = 0;   // line discount in percent
    double PrecioNeto = 0;  // net unit price, before the line discount
    double PrecioFinal = 0; // final unit price, before the line discount
    double Pjeiva = 0;      // the article's VAT percentage
};

// An order note: the one structured value sent to the web service. The
// getters are the wire elements, in wire order (see SoapEnvelope.cpp). A note
// lives for one send and owns its lines.
class TNotaPedido {
public:
    TNotaPedido() = default;
    TNotaPedido(const TNotaPedido&) = delete;
    TNotaPedido& operator=(const TNotaPedido&) = delete;

    // Number of lines added with AddItem.
    int CantItems() const { return FCantItems; }

    QString CodigoCliente() const { return FCodigoCliente; }
    void SetCodigoCliente(const QString& v) { FCodigoCliente = v; }
    // Issue and requested dates as texts (see TextoFecha).
    QString FechaEmision() const { return FFechaEmision; }
    void SetFechaEmision(const QString& v) { FFechaEmision = v; }
    QString FechaSolic() const { return FFechaSolic; }
    void SetFechaSolic(const QString& v) { FFechaSolic = v; }
    // The header discount percentage as text (see TextoDescuento).
    QString Descuento() const { return FDescuento; }
    void SetDescuento(const QString& v) { FDescuento = v; }
    double TotalFinal() const { return FTotalFinal; }
    void SetTotalFinal(double v) { FTotalFinal = v; }
    QString Descripcion() const { return FDescripcion; }
    void SetDescripcion(const QString& v) { FDescripcion = v; }

    // The slots sized by DefinirCantItems; a slot not yet filled by AddItem
    // is nullptr (and travels as a nil element).
    const std::vector<std::unique_ptr<TItemsNotaPedido>>& Items() const { return FItems; }

    int IdNombrePrecio() const { return FIdNombrePrecio; }
    void SetIdNombrePrecio(int v) { FIdNombrePrecio = v; }
    // Sum over the added lines of PrecioNeto x Cantidad; line discounts are
    // not applied.
    double TotalNeto() const;
    int IdUsuarioWeb() const { return FIdUsuarioWeb; }
    void SetIdUsuarioWeb(int v) { FIdUsuarioWeb = v; }
    int IdLocalidad() const { return FIdLocalidad; }
    void SetIdLocalidad(int v) { FIdLocalidad = v; }

    // Sizes Items to pCant slots. Lines beyond a smaller size are dropped and
    // CantItems shrinks with them. Throws Exception for a negative size.
    void DefinirCantItems(int pCant);
    // Fills the slot CantItems and counts it. Throws Exception when every
    // slot is already filled: the caller sizes the note first.
    void AddItem(int pIdArticulo, double pCantidad, double pDescuento, double pPrecioNeto,
        double pPrecioFinal, double pPjeiva, const QString& pCodigo, const QString& pNombre);

    // FechaEmision rearranged as characters 7-10, "-", 4-5, "-", 1-2:
    // "dd/mm/yyyy" gives "yyyy-mm-dd", "05/03/24" gives "24-03-05".
    QString formatFecha() const;

    // A date as the note carries it: "dd/mm/yy" with the date separator in
    // force. A null date is the date system's zero, 30/12/1899.
    static QString TextoFecha(const QDate& fecha);
    // A percentage as the note carries it: up to 15 significant digits in the
    // shortest form, always with the decimal comma, whatever number format the
    // application was left with (12.5 gives "12,5", 0 gives "0").
    static QString TextoDescuento(double valor);

private:
    int FCantItems = 0;
    QString FCodigoCliente;
    QString FFechaEmision;
    QString FFechaSolic;
    QString FDescuento;
    double FTotalFinal = 0;
    QString FDescripcion;
    std::vector<std::unique_ptr<TItemsNotaPedido>> FItems;
    int FIdNombrePrecio = 0;
    int FIdUsuarioWeb = 0;
    int FIdLocalidad = 0;
};
