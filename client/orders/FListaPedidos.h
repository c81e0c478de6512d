#pragma once

#include "FListaComprobantes.h"

// "Listado de Pedidos": the customer's orders with four optional filters
// (number, name, issue date, state), closed orders painted light green. From
// here the user opens the order editor, closes an order, deletes several
// orders at once (their lines go with them), prints the order note through
// the template "Pedido.rep" and sends the selected orders to the distributor
// (TEnvioPedidos).
//
// Opened with ExecuteModal. While orders are being sent the window takes no
// other action and does not close.
class TfrmListadoPedidos : public TfrmListadoComprobantes {
    Q_OBJECT
public:
    explicit TfrmListadoPedidos(QWidget* AOwner = nullptr);
    ~TfrmListadoPedidos() override;

    // Closes the current order after asking; a closed order only gets
    // "El pedido se encuentra cerrado.". Errors of the close are rolled back
    // without a message; the list is refreshed.
    virtual void acCerrarPedidoExecute(QObject* Sender);
    // Sends the selected orders (EnviarPedidos).
    virtual void AcEnviarPedidosExecute(QObject* Sender);

    void FormClose(QObject* Sender, TCloseAction& Action) override;

    // The whole sending run for the grid's selection; the list is refreshed
    // and comes back to its row afterwards.
    void EnviarPedidos();

protected:
    // ESTADO := 'C' on the order; a failure is rolled back and passes on.
    void CerrarComprobante(int idPedido) override;

    QAction* acCerrarPedido = nullptr;
    QAction* AcEnviarPedidos = nullptr;
};
