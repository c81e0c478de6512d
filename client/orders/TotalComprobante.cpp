#include "TotalComprobante.h"

#include "Exception.h"
#include "IBQuery.h"

namespace {

void actualizar(TIBDatabase& db, TIBTransaction& transaccion, const QString& sql, int id, const QString& falta)
{
    TIBQuery qry;
    qry.SetDatabase(&db);
    qry.SetTransaction(&transaccion);
    qry.SetSQL(sql);
    qry.ParamByName(QStringLiteral("i_id")).SetAsInteger(id);
    qry.ExecSQL();
    if (qry.RowsAffected() != 1)
        throw Exception(falta);
}

} // namespace

void RecalcularTotalPedido(TIBDatabase& db, TIBTransaction& transaccion, int idPedido)
{
    actualizar(db, transaccion,
               QStringLiteral(
                   "update pedido pd set pd.total_final = cast("
                   " (select coalesce(sum(cast(pa.cantidad as double precision) * pa.precio_final"
                   "   * (1 - coalesce(pa.descuento, 0) / 100.0)), 0)"
                   "  from pedido_articulo pa where pa.id_pedido = pd.id_pedido)"
                   " * (1 - coalesce(pd.descuento, 0) / 100.0) as numeric(18, 4))"
                   " where (pd.id_pedido = :i_id) and (pd.estado = 'A')"),
               idPedido, QStringLiteral("El pedido ya no existe o se encuentra cerrado."));
}

void RecalcularTotalPresupuesto(TIBDatabase& db, TIBTransaction& transaccion, int idPresupuesto)
{
    actualizar(db, transaccion,
               QStringLiteral(
                   "update presupuesto pr set pr.total_final ="
                   " (select coalesce(sum(cast(pa.cantidad as double precision) * pa.precio_final), 0)"
                   "  from presupuesto_articulo pa where pa.id_presupuesto = pr.id_presupuesto)"
                   " where (pr.id_presupuesto = :i_id) and (pr.estado = 'A')"),
               idPresupuesto, QStringLiteral("El presupuesto ya no existe o se encuentra cerrado."));
}
