/*
 * Registers a modal opener with each of four client window kinds; each opener receives the owner
 * widget and a parameter, and answers a QVariant.
 */
#include "VentanasConfiguracion.h"

#include "FAutorizacionConf.h"
#include "FConfiguracionGeneral.h"
#include "FDescuento.h"
#include "FListaMargenesUtilidades.h"
#include "VentanasCliente.h"

void RegistrarVentanasConfiguracion()
{
    RegistrarVentana(TVentanaCliente::AutorizacionConf, [](QWidget* owner, const QVariant& parametro) {
        return TfrmAutorizacionConf::ExecuteModal(owner, parametro.toString());
    });
    RegistrarVentana(TVentanaCliente::LisMargenUtilidades, [](QWidget* owner, const QVariant& parametro) {
        const QString tipo = parametro.toString();
        // Only the first character of the parameter is passed on: "Marcas" gives 'M' (brands), and
        // an empty parameter gives 'R' (categories).
        TfrmLisMargenUtilidades::ExecuteModal(owner, tipo.isEmpty() ? QLatin1Char('R') : tipo.at(0));
        return QVariant();
    });
    RegistrarVentana(TVentanaCliente::ConfGeneral, [](QWidget* owner, const QVariant&) {
        return TfrmZaqDlgForm::ExecuteModal<TfrmConfGeneral>(owner);
    });
    RegistrarVentana(TVentanaCliente::Descuentos, [](QWidget* owner, const QVariant&) {
        TfrmZaqForm::ExecuteModal<TfrmDescuentos>(owner);
        // Neither this opener nor the margins one yields a result, so both answer an empty
        // QVariant.
        return QVariant();
    });
}
