#pragma once

#include "PedidoPresupuesto.h"

class QComboBox;

// "ABM - Presupuesto - Nuevo": a new open quote with its header only
// (number, name, description, issue date, price list, customer, address,
// telephone). ExecuteModal answers the new ID_PRESUPUESTO, or -1 when the
// user cancels or the save fails.
class TfrmABMPresupuesto : public TfrmPedidoPresupuesto {
    Q_OBJECT
public:
    explicit TfrmABMPresupuesto(QWidget* AOwner = nullptr);

protected:
    void InicializarForm() override;
    // Name, customer, the selected price list's name and the issue date must
    // not be empty.
    void ValidarDialogo() override;
    void AsignarColumnas(TIBDataSet& ds) override;
    TIBDataSet& DataSetDocumento() override;
    QString CampoClave() const override { return QStringLiteral("ID_PRESUPUESTO"); }
    QString MensajeError() const override { return QStringLiteral("No se pudo guardar el presupuesto."); }

    QComboBox* dxpeListaPrecios = nullptr;
    QLineEdit* dxeCliente = nullptr;
    QLineEdit* dxeDireccion = nullptr;
    QLineEdit* dxeTelefono = nullptr;
};
