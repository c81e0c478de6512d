#pragma once

#include <QString>

#include <functional>

class TIBDataSet;

// Closes the document `id` of the header data set `ds` (key parameter
// `campo`) in the write transaction under the transaction rule: ESTADO 'C',
// plus what `ademas` sets on the row being edited. Committed here when started
// here. On any error the edit is cancelled, what was started here is rolled
// back and the error passes on; a document that no longer exists throws
// Exception `noExiste`.
void CerrarComprobanteEnBase(TIBDataSet& ds, const QString& campo, int id, const QString& noExiste,
                             const std::function<void(TIBDataSet&)>& ademas = {});

// Closes order idPedido: ESTADO 'C', and ENVIADO 'S' as well when it went to
// the distributor; "El pedido ya no existe." when it is gone.
void CerrarPedidoEnBase(int idPedido, bool enviado);
