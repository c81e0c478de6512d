/*
 * Offers pending update packages from the server timer and registers how the update window opens.
 * A check opens nothing while an update is already running or when no package is pending.
 */
#include "ControlActualizaciones.h"

#include "ActualizacionEnCurso.h"
#include "Clases.h"
#include "FActualizar.h"
#include "LibreriaSync.h"
#include "VentanasCliente.h"

#include "MessageDlg.h"

QString TextoActualizacionesDisponibles(int n)
{
    // Singular wording for exactly one package. Every other count, including zero, gets the plural
    // text.
    if (n == 1)
        return QStringLiteral("Se encuentra 1 actualización disponible, por favor descárguela para actualizar el sistema");
    return QStringLiteral("Se encuentran ") + QString::number(n)
           + QStringLiteral(" actualizaciones disponibles, por favor descárguelas para actualizar el sistema");
}

void VerificarActualizacionesPendientes()
{
    if (ActualizacionEnCurso())
        return;
    const int n = ContarActualizacionesPendientes(configuracionServer->Numero_Ult_Actualizacion());
    if (n <= 0)
        return;
    // Only Yes opens the window. No, or closing the box, leaves the packages for the next check.
    if (MessageDlg(TextoActualizacionesDisponibles(n), mtInformation, mbYes | mbNo) == mrYes)
        AbrirVentana(TVentanaCliente::Actualizar, nullptr, {}, QStringLiteral("Actualización"));
}

void RegistrarVentanasActualizacion()
{
    RegistrarVentana(TVentanaCliente::Actualizar, [](QWidget* owner, const QVariant&) {
        AbrirActualizacion(owner);
        return QVariant();
    });
    TconfiguracionServer::SetVerificacionActualizaciones(VerificarActualizacionesPendientes);
}
