#pragma once

// Closes order idPedido in the write transaction under the transaction rule:
// ESTADO 'C', and ENVIADO 'S' as well when it went to the distributor.
// Committed here when started here. On any error the edit is cancelled, what
// was started here is rolled back and the error passes on; an order that no
// longer exists throws Exception "El pedido ya no existe.".
void CerrarPedidoEnBase(int idPedido, bool enviado);
