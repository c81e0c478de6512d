#include "CierrePedido.h"

#include "Exception.h"
#include "IBDataSet.h"
#include "TransactionGuard.h"
#include "dm_escritura.h"

void CerrarPedidoEnBase(int idPedido, bool enviado)
{
    TIBDataSet& pedido = dmescritura->ibPedido;
    TransactionGuard transaccion(dmescritura->TransEscritura());
    try {
        pedido.Close();
        pedido.ParamByName(QStringLiteral("ID_PEDIDO")).SetAsInteger(idPedido);
        pedido.Open();
        // Editing an empty result would start a new order instead.
        if (pedido.IsEmpty())
            throw Exception(QStringLiteral("El pedido ya no existe."));
        pedido.Edit();
        if (enviado)
            pedido.FieldByName(QStringLiteral("ENVIADO")).SetAsString(QStringLiteral("S"));
        pedido.FieldByName(QStringLiteral("ESTADO")).SetAsString(QStringLiteral("C"));
        pedido.Post();
        transaccion.Commit();
    } catch (...) {
        // A transaction that was already active stays its owner's; the
        // half-made change must not be left pending in it.
        if (pedido.State() == TDataSetState::dsEdit)
            pedido.Cancel();
        transaccion.Rollback();
        throw;
    }
}
