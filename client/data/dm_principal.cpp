/*
 * Creates the program's one database connection. It first waits for the database service and asks
 * it to start when the wait fails, then connects with the server ini's path and password.
 */
#include "dm_principal.h"

#include "Clases.h"
#include "IBError.h"
#include "ZaqUtilServicios.h"

Tdmprincipal* dmprincipal = nullptr;

namespace {
const QString kServicioFirebird = QStringLiteral("FirebirdServerDefaultInstance");
}

Tdmprincipal::Tdmprincipal()
{
    if (!EsperarServicio(kServicioFirebird, 15000))
        IniciarServicio(QStringLiteral("localhost"), kServicioFirebird);
    setPathBaseDeDatos();
}

void Tdmprincipal::setPathBaseDeDatos()
{
    // Kept so that a failed reconnect leaves the previous path in place for the next attempt.
    const QString anterior = IBD.DatabaseName();
    try {
        IBD.Close();
        // Cleared first so each call sets exactly these three parameters and earlier ones do not
        // pile up.
        IBD.Params().clear();
        IBD.SetDatabaseName(configuracionServer->FBaseDeDatos());
        IBD.Params() << QStringLiteral("lc_ctype=ISO8859_1")
                     << QStringLiteral("user_name=sysdba")
                     << QStringLiteral("password=") + configuracionServer->FPassBaseDeDatos();
        IBD.Open();
    } catch (const EDatabaseError&) {
        IBD.Close();
        IBD.SetDatabaseName(anterior);
        throw EExcepcionDBConexion();
    }
}
