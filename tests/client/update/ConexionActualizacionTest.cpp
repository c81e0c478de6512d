#include "ConexionActualizacion.h"

#include "FirebirdTestServer.h"
#include "IBScript.h"
#include "InstalacionActualizable.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Closing the update connection with its transaction still active keeps
// nothing of it: only an explicit commit does.
TEST(ConexionActualizacionTest, ClosingWithAnActiveTransactionRollsBack)
{
    InstalacionActualizable inst;
    for (const bool confirmar : {false, true}) {
        SCOPED_TRACE(confirmar ? "committed" : "left active");
        TConexionActualizacion conexion;
        conexion.ConectarBaseActualizacion();
        conexion.IniciarTransaccion();
        conexion.IBScript.SetScript(QByteArrayLiteral(
            "INSERT INTO ACTUALIZACION (NUMERO, FECHA, HORA, TIPO) VALUES (9, '2024-05-01', '09:00:00', 'D');"));
        conexion.EjecutarScript();
        if (confirmar)
            conexion.ConfirmarTransaccion();
        conexion.DesconectarBaseActualizacion();
        EXPECT_EQ(inst.Aplicados(), confirmar ? QList<int>({9}) : QList<int>());
    }
}

// A package's script on a catalog held by a server that stops answering: the
// script fails once the connection's bound has passed instead of waiting for
// ever, nothing of it is kept, and the program's own connection goes on.
TEST(ConexionActualizacionTest, AStalledServerEndsTheScriptAtItsBound)
{
    FirebirdTestServer servidor;
    servidor.Start();
    ClientFixture cliente({}, &servidor);
    TConexionActualizacion conexion;
    conexion.ConectarBaseActualizacion();
    EXPECT_EQ(conexion.IBDActualizacion.ServerWaitLimit(), TConexionActualizacion::kEsperaMaximaScript);
    conexion.IBDActualizacion.SetServerWaitLimit(2s);
    conexion.IniciarTransaccion();
    conexion.IBScript.SetScript(QByteArrayLiteral(
        "INSERT INTO ACTUALIZACION (NUMERO, FECHA, HORA, TIPO) VALUES (9, '2024-05-01', '09:00:00', 'D');"));

    servidor.Pause();
    bool sinLimite = false;
    QString error;
    {
        const ServerWakeUp despertador(servidor);
        try {
            conexion.EjecutarScript();
        } catch (const EIBScriptError& e) {
            error = e.Message();
        }
        sinLimite = despertador.Woke();
    }
    servidor.Resume();
    conexion.DeshacerTransaccion();
    conexion.DesconectarBaseActualizacion();

    EXPECT_FALSE(sinLimite) << "the script waited on the stalled server without a limit";
    EXPECT_EQ(error, QStringLiteral("El servidor de la base de datos no respondió en 2 segundos. La operación se "
                                    "canceló; la próxima operación volverá a conectarse."));
    EXPECT_FALSE(conexion.IBTActualizacion.InTransaction());
    EXPECT_EQ(cliente.catalog().value(QStringLiteral("select count(*) from actualizacion where numero = 9")).toInt(), 0);
}

} // namespace
