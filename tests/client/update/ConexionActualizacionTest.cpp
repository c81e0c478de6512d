#include "ConexionActualizacion.h"

#include "InstalacionActualizable.h"

#include <gtest/gtest.h>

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

} // namespace
