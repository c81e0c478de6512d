#include "AplicacionPaquetes.h"

#include "CL_Update.h"
#include "ConexionActualizacion.h"

#include "Application.h"
#include "IBError.h"
#include "MessageDlg.h"

namespace {

// Runs the script and commits it; false when it failed, after the rollback.
bool aplicarScript(TConexionActualizacion& conexion, TPasosPaquete& pasos)
{
    try {
        if (pasos.EjecutarScriptActualizacion()) {
            // A commit that fails is a failed script, not a closing surprise.
            conexion.ConfirmarTransaccion();
            return true;
        }
        conexion.DeshacerTransaccion();
    } catch (const EIBConnectionLost& e) {
        // Nothing of it was kept: the server dropped it with the connection.
        conexion.DeshacerTransaccion();
        MessageDlg(QStringLiteral("Se produjo un error al actualizar los datos.") + QLatin1Char('\n') + e.Message(),
                   mtError, mbOK);
    } catch (const std::exception&) {
        conexion.DeshacerTransaccion();
        MessageDlg(QStringLiteral("Se produjo un error al actualizar los datos."), mtError, mbOK);
    }
    return false;
}

} // namespace

bool NumeroDePaqueteValido(const QString& n)
{
    if (n.isEmpty() || n.size() > 9)
        return false;
    for (const QChar c : n)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

TResultadoPaquetes AplicarPaquetes(TConexionActualizacion& conexion, const QStringList& paquetes, TPasosPaquete& pasos)
{
    TResultadoPaquetes resultado;
    for (const QString& n : paquetes) {
        pasos.Preparando(n);
        Application().ProcessMessages();
        if (!NumeroDePaqueteValido(n) || !pasos.DescargarPaquete(n)) {
            pasos.NoDisponible(n);
            Application().ProcessMessages();
            continue;
        }
        pasos.Descargado(n);
        Application().ProcessMessages();

        TArchivosExtraidos archivos;
        bool aplicado = false;
        try {
            pasos.Descomprimiendo(n);
            archivos = DescomprimirActualizacion(n);
            Application().ProcessMessages();
            conexion.ConectarBaseActualizacion();
            conexion.IniciarTransaccion();
            pasos.Aplicando(n);
            Application().ProcessMessages();
            aplicado = aplicarScript(conexion, pasos);
        } catch (...) {
            // The package's clean-up still runs; the first error is the one
            // the user needs to see.
            archivos.Deshacer();
            try {
                conexion.LimpiarPaquete(n, pasos.BorrarImagenesExcluidas());
            } catch (...) {
            }
            throw;
        }
        if (aplicado) {
            archivos.Confirmar();
            conexion.LimpiarPaquete(n, pasos.BorrarImagenesExcluidas());
        } else {
            archivos.Deshacer();
            try {
                conexion.LimpiarPaquete(n, pasos.BorrarImagenesExcluidas());
            } catch (const EIBConnectionLost&) {
                // The package's failure has been said, and the connection
                // went with it: not said twice.
            }
        }
        if (!aplicado) {
            resultado.Fallido = true;
            break;
        }
        ++resultado.Aplicados;
        pasos.Instalada(n);
    }
    return resultado;
}
