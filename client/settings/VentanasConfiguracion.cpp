#include "VentanasConfiguracion.h"

#include "FAutorizacionConf.h"
#include "VentanasCliente.h"

void RegistrarVentanasConfiguracion()
{
    RegistrarVentana(TVentanaCliente::AutorizacionConf, [](QWidget* owner, const QVariant& parametro) {
        return TfrmAutorizacionConf::ExecuteModal(owner, parametro.toString());
    });
}
