/*
 * Reads a stored order or quote and writes back its TOTAL_FINAL. The total is computed by
 * TImportesComprobante, so stored totals follow the editors' arithmetic and limits. Table and
 * column names are built from the word "pedido" or "presupuesto": the header table, its _ARTICULO
 * line table and the id_<word> keys. The recalculations run on the caller's transaction and throw
 * when the total is out of range or the document is no longer open.
 */
#include "TotalComprobante.h"

#include "Exception.h"
#include "IBQuery.h"

namespace {

// Sets :i_id and lets `total` set :i_total, then raises `falta` unless exactly one row changed. A
// document that is missing or whose estado is not 'A' changes none.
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

bool esPedido(const QString& palabra)
{
    // Case-insensitive, so "Pedido" and "PEDIDO" count as orders too.
    return palabra.compare(QLatin1String("pedido"), Qt::CaseInsensitive) == 0;
}

} // namespace

TLimitesComprobante LeerLimitesComprobante(TIBDatabase& db, TIBTransaction& transaccion, const QString& palabra)
{
    // Example: "pedido" reads CANTIDAD and DESCUENTO of PEDIDO_ARTICULO and DESCUENTO and
    // TOTAL_FINAL of PEDIDO.
    const QString cabecera = palabra.toUpper();
    const QString lineas = cabecera + QStringLiteral("_ARTICULO");
    TLimitesComprobante l;
    l.Cantidad = ReadColumnLimit(db, transaccion, lineas, QStringLiteral("CANTIDAD"));
    l.Descuento = ReadColumnLimit(db, transaccion, lineas, QStringLiteral("DESCUENTO"));
    l.DescuentoCabecera = ReadColumnLimit(db, transaccion, cabecera, QStringLiteral("DESCUENTO"));
    l.Total = ReadColumnLimit(db, transaccion, cabecera, QStringLiteral("TOTAL_FINAL"));
    return l;
}

TImportesComprobante ImportesComprobante(TIBDatabase& db, TIBTransaction& transaccion, const QString& palabra)
{
    return TImportesComprobante(palabra.toLower(), LeerLimitesComprobante(db, transaccion, palabra));
}

TComprobanteGuardado LeerComprobante(TIBDatabase& db, TIBTransaction& transaccion, const QString& palabra, int id)
{
    const bool pedido = esPedido(palabra);
    TComprobanteGuardado c;
    TIBQuery qry;
    qry.SetDatabase(&db);
    qry.SetTransaction(&transaccion);
    // Quote lines have no discount column, so it is selected only for orders and quote lines get
    // 0. Rows come in line-key order, so IdLineas and Lineas stay aligned by index.
    qry.SetSQL(QStringLiteral("select id_%1_articulo, cantidad, precio_final%2 from %1_articulo "
                              "where id_%1 = :i_id order by id_%1_articulo")
                   .arg(palabra.toLower(), pedido ? QStringLiteral(", descuento") : QString()));
    qry.ParamByName(QStringLiteral("i_id")).SetAsInteger(id);
    qry.Open();
    for (; !qry.Eof(); qry.Next()) {
        c.IdLineas << qry.Fields(0).AsInteger();
        c.Lineas.push_back({qry.Fields(1).AsFloat(), qry.Fields(2).AsFloat(), pedido ? qry.Fields(3).AsFloat() : 0});
    }
    qry.Close();
    if (pedido) {
        qry.SetSQL(QStringLiteral("select descuento from pedido where id_pedido = :i_id"));
        qry.ParamByName(QStringLiteral("i_id")).SetAsInteger(id);
        qry.Open();
        // An order row that is not found leaves c.Descuento as it was.
        if (!qry.IsEmpty())
            c.Descuento = qry.Fields(0).AsFloat();
    }
    return c;
}

void RecalcularTotalPedido(TIBDatabase& db, TIBTransaction& transaccion, int idPedido)
{
    // The same arithmetic and limits as the order editor's.
    const TComprobanteGuardado c = LeerComprobante(db, transaccion, QStringLiteral("pedido"), idPedido);
    // The total arrives scaled by 10^4 and is passed with SetAsScaled(total, 4): 135.0000 travels
    // as 1350000, with no further double rounding.
    const qint64 total = ImportesComprobante(db, transaccion, QStringLiteral("pedido")).TotalPedido(c.Lineas, c.Descuento);
    actualizar(db, transaccion,
               QStringLiteral("update pedido set total_final = :i_total where (id_pedido = :i_id) and (estado = 'A')"),
               idPedido, [total](TParam& p) { p.SetAsScaled(total, 4); },
               QStringLiteral("El pedido ya no existe o se encuentra cerrado."));
}

void RecalcularTotalPresupuesto(TIBDatabase& db, TIBTransaction& transaccion, int idPresupuesto)
{
    const TComprobanteGuardado c = LeerComprobante(db, transaccion, QStringLiteral("presupuesto"), idPresupuesto);
    // A quote's total is an unrounded double and goes through SetAsFloat.
    const double total = ImportesComprobante(db, transaccion, QStringLiteral("presupuesto")).TotalPresupuesto(c.Lineas);
    actualizar(db, transaccion,
               QStringLiteral("update presupuesto set total_final = :i_total "
                              "where (id_presupuesto = :i_id) and (estado = 'A')"),
               idPresupuesto, [total](TParam& p) { p.SetAsFloat(total); },
               QStringLiteral("El presupuesto ya no existe o se encuentra cerrado."));
}
