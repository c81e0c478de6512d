#include "CierrePedido.h"

#include "Exception.h"
#include "IBDataSet.h"
#include "TransactionGuard.h"
#include "dm_escritura.h"

void CerrarComprobanteEnBase(TIBDataSet& ds, const QString& campo, int id, const QString& noExiste,
                             const std::function<void(TIBDataSet&)>& ademas)
{
    TransactionGuard transaccion(dmescritura->TransEscritura());
    try {
        ds.Close();
        ds.ParamByName(campo).SetAsInteger(id);
        ds.Open();
        // Editing an empty result would start a new document instead.
        if (ds.IsEmpty())
            throw Exception(noExiste);
        ds.Edit();
        if (ademas)
            ademas(ds);
        ds.FieldByName(QStringLiteral("ESTADO")).SetAsString(QStringLiteral("C"));
        ds.Post();
        transaccion.Commit();
    } catch (...) {
        // A transaction that was already active stays its owner's; the
        // half-made change must not be left pending in it.
        if (ds.State() == TDataSetState::dsEdit)
            ds.Cancel();
        transaccion.Rollback();
        throw;
    }
}

void CerrarPedidoEnBase(int idPedido, bool enviado)
{
    CerrarComprobanteEnBase(dmescritura->ibPedido, QStringLiteral("ID_PEDIDO"), idPedido,
                            QStringLiteral("El pedido ya no existe."), [enviado](TIBDataSet& pedido) {
                                if (enviado)
                                    pedido.FieldByName(QStringLiteral("ENVIADO")).SetAsString(QStringLiteral("S"));
                            });
}
