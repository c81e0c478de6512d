#pragma once

#include "IBDataSet.h"
#include "IBQuery.h"
#include "IBStoredProc.h"
#include "IBTransaction.h"

// The write transaction with the shared datasets of orders, quotes, categories
// and brands and the stored-procedure calls of margins, prices and numbering.
class Tdmescritura {
public:
    // On the principal connection, or on `base` (not owned; it must outlive
    // this module): the same components on another connection.
    explicit Tdmescritura(TIBDatabase* base = nullptr);

    TIBTransaction& TransEscritura() { return IBTWrite; }

    // Deletes every ACTUALIZACION row of that package number (all tipos).
    void EliminarRegistroActualizacion(int pNumero);

    TIBTransaction IBTWrite;
    TIBQuery QryGeneral;
    TIBDataSet ibPedido;
    TIBDataSet ibPedidoArticulo;
    TIBDataSet ibPresupuesto;
    TIBDataSet ibPresupuestoArticulo;
    TIBDataSet Rubro;
    TIBDataSet Marca;
    TIBStoredProc spMargenes;
    TIBStoredProc spActualizarPreciosArticulos;
    TIBStoredProc Set_NroComprobante;
    TIBStoredProc spEliminarMargen;
    TIBStoredProc spActualizarPrecios;
};

extern Tdmescritura* dmescritura;
