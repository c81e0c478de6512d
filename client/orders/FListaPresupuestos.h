#pragma once

#include "FListaComprobantes.h"

// "Listado de Presupuestos": the customer's quotes with five optional filters
// (number, issue date, state, name, customer), closed quotes painted light
// green. From here the user opens the quote editor, closes a quote, deletes
// several quotes at once (their lines go with them) and prints a quote
// through the template "Presupuesto.rep".
class TfrmListadoPresupuestos : public TfrmListadoComprobantes {
    Q_OBJECT
public:
    explicit TfrmListadoPresupuestos(QWidget* AOwner = nullptr);
    ~TfrmListadoPresupuestos() override;

    virtual void dxchbClienteChange(QObject* Sender);
    // Closes the current quote after asking; a closed quote only gets
    // "El presupuesto se encuentra cerrado.". Errors of the close are rolled
    // back without a message; the list is refreshed.
    virtual void acCerrarPresupuestoExecute(QObject* Sender);

protected:
    void ArmarWhere() override;
    void ArmarWhereAdicional() override;

    QCheckBox* dxchbCliente = nullptr;
    QLineEdit* dxeCliente = nullptr;
    QAction* acCerrarPresupuesto = nullptr;
};
