#pragma once

#include "Application.h"
#include "Guarded.h"

#include <QString>

class QObject;
class TfrmZaqForm;

// The few application services the framework windows lean on.
namespace zaq {

inline QString TituloAplicacion()
{
    return Application().Title();
}

// Runs a handler at a Qt event boundary: whatever it throws goes to the
// application's exception handling (the silent abort is dropped). Answers
// whether the handler ran to its end.
template <class Fn>
bool Protegido(QObject*, Fn&& fn) noexcept
{
    bool completo = false;
    RunGuarded([&] {
        fn();
        completo = true;
    });
    return completo;
}

// The application's main window: closing it ends the program.
bool EsVentanaPrincipal(const TfrmZaqForm* ventana);
void EstablecerVentanaPrincipal(TfrmZaqForm* ventana);
TfrmZaqForm* VentanaPrincipal();

} // namespace zaq
