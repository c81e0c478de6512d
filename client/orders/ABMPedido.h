#pragma once

#include "PedidoPresupuesto.h"

// "ABM - Pedido - Nuevo": a new open order with its header only (number,
// name, description, issue and requested dates). ExecuteModal answers the new
// ID_PEDIDO, or -1 when the user cancels or the save fails.
class TfrmABMPedido : public TfrmPedidoPresupuesto {
    Q_OBJECT
public:
    explicit TfrmABMPedido(QWidget* AOwner = nullptr);

protected:
    void InicializarForm() override;
    // The name must not be empty.
    void ValidarDialogo() override;
    void AsignarColumnas(TIBDataSet& ds) override;
    TIBDataSet& DataSetDocumento() override;
    QString CampoClave() const override { return QStringLiteral("ID_PEDIDO"); }
    QString MensajeError() const override { return QStringLiteral("No se pudo guardar el pedido."); }

    QDateEdit* dxdeFechaSolicitada = nullptr;
};
