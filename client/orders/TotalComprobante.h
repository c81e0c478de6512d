#pragma once

class TIBDatabase;
class TIBTransaction;

// The stored TOTAL_FINAL of a document worked out again from its stored
// lines, in the caller's transaction, so that the header always agrees with
// its lines whatever it held before:
// - an order: the sum of quantity x final price less the line discount, less
//   the header discount, at four decimals;
// - a quote: the sum of quantity x final price.
// Only an open document (ESTADO 'A') is touched; a document that is missing
// or no longer open throws Exception with a message for the user.
void RecalcularTotalPedido(TIBDatabase& db, TIBTransaction& transaccion, int idPedido);
void RecalcularTotalPresupuesto(TIBDatabase& db, TIBTransaction& transaccion, int idPresupuesto);
