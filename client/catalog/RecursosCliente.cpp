/*
 * Loads the shared resources (ZaqInicializarRecursos) and then the client's own, once per process.
 * It also registers with the window registry the about box and the digital catalog list, each
 * opened modally over the owner and answering an empty QVariant.
 */
#include "RecursosCliente.h"

#include "FListaCatalogosDigitales.h"
#include "Facercade.h"
#include "VentanasCliente.h"
#include "ZaqBitBtn.h"

#include <QtGlobal>

// Outside any namespace, as the resource initialiser requires.
static void inicializarRecursosCliente()
{
    Q_INIT_RESOURCE(client);
}

void ClienteInicializarRecursos()
{
    // A function-local static runs the lambda only on the first call, thread-safely, so later
    // calls do nothing.
    static const bool hecho = [] {
        ZaqInicializarRecursos();
        inicializarRecursosCliente();
        return true;
    }();
    (void)hecho;
}

void RegistrarVentanasCatalogo()
{
    RegistrarVentana(TVentanaCliente::AcercaDe, [](QWidget* owner, const QVariant&) {
        TfrmZaqForm::ExecuteModal<TfrmAcercaDe>(owner);
        return QVariant();
    });
    RegistrarVentana(TVentanaCliente::ListadoCatalogoDigital, [](QWidget* owner, const QVariant&) {
        TfrmZaqForm::ExecuteModal<TfrmListadoCatalogoDigital>(owner);
        return QVariant();
    });
}
