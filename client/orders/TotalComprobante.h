#pragma once

#include "FuncionesCalculo.h"

#include <QList>
#include <QString>

#include <vector>

class TIBDatabase;
class TIBTransaction;

// The columns of a document kind ("pedido" or "presupuesto": the header
// table and its _ARTICULO lines), read from the database's system tables in
// an active transaction, and the amounts checked against them.
TLimitesComprobante LeerLimitesComprobante(TIBDatabase& db, TIBTransaction& transaccion, const QString& palabra);
TImportesComprobante ImportesComprobante(TIBDatabase& db, TIBTransaction& transaccion, const QString& palabra);

// What a stored document's total is worked out from: its lines (with their
// keys, in key order) and, for an order, its header discount.
struct TComprobanteGuardado {
    std::vector<TCalculoPedido::Linea> Lineas;
    QList<int> IdLineas;
    double Descuento = 0;
};
TComprobanteGuardado LeerComprobante(TIBDatabase& db, TIBTransaction& transaccion, const QString& palabra, int id);

// The stored TOTAL_FINAL of a document worked out again from its stored
// lines, in the caller's transaction, so that the header always agrees with
// its lines whatever it held before:
// - an order: the sum of quantity x final price less the line discount, less
//   the header discount, at four decimals;
// - a quote: the sum of quantity x final price.
// Only an open document (ESTADO 'A') is touched; a document that is missing
// or no longer open, or whose total would not fit its column, throws
// Exception with a message for the user.
void RecalcularTotalPedido(TIBDatabase& db, TIBTransaction& transaccion, int idPedido);
void RecalcularTotalPresupuesto(TIBDatabase& db, TIBTransaction& transaccion, int idPresupuesto);
