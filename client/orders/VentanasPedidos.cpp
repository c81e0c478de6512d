#include "VentanasPedidos.h"

#include "FListaPedidos.h"
#include "VentanasCliente.h"

void RegistrarVentanasPedidos()
{
    RegistrarVentana(TVentanaCliente::ListadoPedidos, [](QWidget* owner, const QVariant&) {
        TfrmZaqForm::ExecuteModal<TfrmListadoPedidos>(owner);
        return QVariant();
    });
}
