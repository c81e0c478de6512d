#include "TotalComprobante.h"

#include "Exception.h"
#include "FuncionesCalculo.h"
#include "IBQuery.h"

namespace {

void consultar(TIBDatabase& db, TIBTransaction& transaccion, const QString& sql, int id,
               const std::function<void(TIBQuery&)>& porFila)
{
    TIBQuery qry;
    qry.SetDatabase(&db);
    qry.SetTransaction(&transaccion);
    qry.SetSQL(sql);
    qry.ParamByName(QStringLiteral("i_id")).SetAsInteger(id);
    qry.Open();
    for (; !qry.Eof(); qry.Next())
        porFila(qry);
}

void actualizar(TIBDatabase& db, TIBTransaction& transaccion, const QString& sql, int id,
                const std::function<void(TParam&)>& total, const QString& falta)
{
    TIBQuery qry;
    qry.SetDatabase(&db);
    qry.SetTransaction(&transaccion);
    qry.SetSQL(sql);
    qry.ParamByName(QStringLiteral("i_id")).SetAsInteger(id);
    total(qry.ParamByName(QStringLiteral("i_total")));
    qry.ExecSQL();
    if (qry.RowsAffected() != 1)
        throw Exception(falta);
}

} // namespace

void RecalcularTotalPedido(TIBDatabase& db, TIBTransaction& transaccion, int idPedido)
{
    // The same arithmetic as the order editor's.
    std::vector<TCalculoPedido::Linea> lineas;
    consultar(db, transaccion,
              QStringLiteral("select cantidad, precio_final, descuento from pedido_articulo where id_pedido = :i_id"),
              idPedido, [&lineas](TIBQuery& q) {
                  lineas.push_back({q.Fields(0).AsFloat(), q.Fields(1).AsFloat(), q.Fields(2).AsFloat()});
              });
    double descuento = 0;
    consultar(db, transaccion, QStringLiteral("select descuento from pedido where id_pedido = :i_id"), idPedido,
              [&descuento](TIBQuery& q) { descuento = q.Fields(0).AsFloat(); });
    const qint64 total = TCalculoPedido::TotalFinal(lineas, descuento);
    actualizar(db, transaccion,
               QStringLiteral("update pedido set total_final = :i_total where (id_pedido = :i_id) and (estado = 'A')"),
               idPedido, [total](TParam& p) { p.SetAsScaled(total, 4); },
               QStringLiteral("El pedido ya no existe o se encuentra cerrado."));
}

void RecalcularTotalPresupuesto(TIBDatabase& db, TIBTransaction& transaccion, int idPresupuesto)
{
    double total = 0;
    consultar(db, transaccion,
              QStringLiteral("select cantidad, precio_final from presupuesto_articulo where id_presupuesto = :i_id"),
              idPresupuesto, [&total](TIBQuery& q) { total += q.Fields(0).AsFloat() * q.Fields(1).AsFloat(); });
    actualizar(db, transaccion,
               QStringLiteral("update presupuesto set total_final = :i_total "
                              "where (id_presupuesto = :i_id) and (estado = 'A')"),
               idPresupuesto, [total](TParam& p) { p.SetAsFloat(total); },
               QStringLiteral("El presupuesto ya no existe o se encuentra cerrado."));
}
