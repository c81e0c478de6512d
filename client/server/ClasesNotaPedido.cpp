/*
 * Fills an order note's line slots and formats its dates and percentages as the note carries them.
 * DefinirCantItems sizes the slot vector, AddItem fills the slots in order and counts them, and
 * TotalNeto reads only the counted slots, so a note must be sized before any line is added.
 */
#include "ClasesNotaPedido.h"

#include "Exception.h"
#include "FormatSettings.h"

double TNotaPedido::TotalNeto() const
{
    double total = 0;
    for (int i = 0; i < FCantItems; ++i)
        total += FItems[size_t(i)]->PrecioNeto * FItems[size_t(i)]->Cantidad;
    return total;
}

void TNotaPedido::DefinirCantItems(int pCant)
{
    if (pCant < 0)
        throw Exception(QStringLiteral("La cantidad de ítems de la nota de pedido no puede ser negativa."));
    // Growing keeps the filled slots and appends null ones; shrinking destroys the lines past the
    // new size.
    FItems.resize(size_t(pCant));
    if (FCantItems > pCant)
        FCantItems = pCant;
}

void TNotaPedido::AddItem(int pIdArticulo, double pCantidad, double pDescuento, double pPrecioNeto,
    double pPrecioFinal, double pPjeiva, const QString& pCodigo, const QString& pNombre)
{
    if (size_t(FCantItems) >= FItems.size())
        throw Exception(QStringLiteral("La nota de pedido no admite más de %1 ítems.").arg(FItems.size()));
    auto item = std::make_unique<TItemsNotaPedido>();
    item->IdArticulo = pIdArticulo;
    item->Cantidad = pCantidad;
    item->Descuento = pDescuento;
    item->PrecioNeto = pPrecioNeto;
    item->PrecioFinal = pPrecioFinal;
    item->Pjeiva = pPjeiva;
    item->Codigo = pCodigo;
    item->Nombre = pNombre;
    FItems[size_t(FCantItems)] = std::move(item);
    ++FCantItems;
}

QString TNotaPedido::formatFecha() const
{
    return FFechaEmision.mid(6, 4) + QLatin1Char('-') + FFechaEmision.mid(3, 2) + QLatin1Char('-') +
           FFechaEmision.mid(0, 2);
}

QString TNotaPedido::TextoFecha(const QDate& fecha)
{
    // An invalid or null date prints as 30/12/99.
    const QDate valor = fecha.isValid() ? fecha : QDate(1899, 12, 30);
    return FormatDateTime(QStringLiteral("dd/mm/yy"), QDateTime(valor, QTime(0, 0)));
}

QString TNotaPedido::TextoDescuento(double valor)
{
    TFormatSettings& formato = FormatSettings();
    // The decimal separator is a shared application setting. It is put back on both the normal and
    // the exception path, so the forced comma never outlasts this call.
    const QChar anterior = formato.DecimalSeparator;
    formato.DecimalSeparator = QLatin1Char(',');
    QString texto;
    try {
        texto = FloatToStr(valor);
    } catch (...) {
        formato.DecimalSeparator = anterior;
        throw;
    }
    formato.DecimalSeparator = anterior;
    return texto;
}
