#pragma once

#include "ZaqAccesoVentana.h"

#include <QString>

// What the list windows and edit dialogs ask of an attached access object
// besides its form id: the six list permissions of the window and the
// security log. The access model's access object implements it. A window
// whose attached object does not implement it makes no checks and writes no
// log, as a window without an access object.
class IAccesoPermisos : public IAccesoVentana {
public:
    // Each read may end the user action with a message and a silent abort
    // (the window is not configured for the user).
    virtual bool Puede_Insertar() = 0;
    virtual bool Puede_Eliminar() = 0;
    virtual bool Puede_Modificar() = 0;
    virtual bool Puede_Visualizar() = 0;
    virtual bool Puede_Imprimir() = 0;
    virtual bool Puede_Refrescar() = 0;
    // Must the window's actions be written to the security log.
    virtual bool Hacer_Log_Seg() = 0;
    // Writes one security-log entry for the session user; false when it could
    // not be written (the failure was reported to the user).
    virtual bool Registrar_Seg_Log_Usuario(int pAccion, const QString& pDescripcion) = 0;
};
