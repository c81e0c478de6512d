// Orders on a catalog that a Firebird server holds (host/port:path): a save
// that meets a restarted or stalled server says so, commits nothing half
// done, and the order can be accepted again once the server answers.

#include "ABMPedidoCompleto.h"

#include "Application.h"
#include "Clock.h"
#include "FirebirdTestServer.h"
#include "EditorComprobantePasos.h"
#include "FListaPedidos.h"
#include "ListaAbierta.h"
#include "ModalResult.h"
#include "OrdersFixture.h"
#include "VentanasPedidos.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

static void PrintTo(const QStringList& texts, std::ostream* os) { *os << '[' << texts.join('|').toStdString() << ']'; }

namespace {

const QString kPerdida = QStringLiteral("Se perdió la conexión con el servidor de la base de datos. La operación no "
                                        "se completó; la próxima operación volverá a conectarse.");
const QString kSinRespuesta = QStringLiteral("El servidor de la base de datos no respondió en 2 segundos. La "
                                             "operación se canceló; la próxima operación volverá a conectarse.");

class ComprobantesServidorTest : public ::testing::Test {
protected:
    ComprobantesServidorTest()
    {
        servidor.Start();
        db = std::make_unique<OrdersFixture>(QByteArray(), &servidor);
        dmprincipal->BaseDeDatos().SetServerWaitLimit(2s);
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
        // The article pickers read in the read transaction their caller keeps.
        dmlectura->IBTRead.StartTransaction();
        RegistrarVentanasPedidos();
    }
    ~ComprobantesServidorTest() override
    {
        LiberarPendientes();
        Application().SetOnException({});
        servidor.Resume();
        if (dmlectura->IBTRead.InTransaction())
            dmlectura->IBTRead.Rollback();
        db.reset();
    }

    int nuevoPedido(const std::function<void(TfrmABMPedidoCompleto*)>& pasos)
    {
        CuandoSeAbra<TfrmABMPedidoCompleto>(pasos);
        return TfrmZaqDlgABMDSForm::Agregar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                   QStringLiteral("Id_Pedido"));
    }

    FixedClock reloj{QDateTime(QDate(2024, 3, 7), QTime(10, 0))};
    FirebirdTestServer servidor;
    std::unique_ptr<OrdersFixture> db;
    QStringList errores;
};

} // namespace

// The server goes away while the order is being written: the user is told
// once, the dialog stays with what was typed, and accepting again once the
// server is back stores the order once, with its lines.
TEST_F(ComprobantesServidorTest, AnOrderSavedAcrossALostConnectionIsStoredOnceWhenAcceptedAgain)
{
    struct Caso {
        const char* que;
        std::function<void(FirebirdTestServer&)> antes, despues;
        QString mensaje;
    };
    const std::vector<Caso> casos = {
        {"restarted", [](FirebirdTestServer& s) { s.Restart(); }, [](FirebirdTestServer&) {}, kPerdida},
        {"stalled", [](FirebirdTestServer& s) { s.Pause(); }, [](FirebirdTestServer& s) { s.Resume(); },
         kSinRespuesta},
    };
    int pedidos = 3;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        errores.clear();
        bool abiertoTrasElFallo = false, sinLimite = false;
        QStringList erroresDelFallo;
        const int id = nuevoPedido([&](TfrmABMPedidoCompleto* d) {
            AgregarPorCodigo(d, "A1");
            AgregarPorCodigo(d, "B2");
            c.antes(servidor);
            {
                const ServerWakeUp despertador(servidor);
                Aceptar(d);
                Procesar();
                sinLimite = despertador.Woke();
            }
            abiertoTrasElFallo = d->EnEjecucionModal();
            erroresDelFallo = errores;
            c.despues(servidor);
            Aceptar(d);
        });
        // The test's own connection met the loss too: it attaches anew.
        db->catalog().ConnectAs(db->catalog().db().DatabaseName());
        EXPECT_FALSE(sinLimite) << "the save waited on the stalled server without a limit";
        EXPECT_TRUE(abiertoTrasElFallo);
        EXPECT_EQ(erroresDelFallo, QStringList{c.mensaje});
        EXPECT_EQ(errores, erroresDelFallo);
        ASSERT_GT(id, 3);
        ++pedidos;
        EXPECT_EQ(db->cuenta(QStringLiteral("select count(*) from pedido")), pedidos);
        EXPECT_EQ(db->cuenta(QStringLiteral("select count(*) from pedido_articulo where id_pedido = %1").arg(id)), 2);
        EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
    }
}

// "Sí" to closing an order while the server is away: the user is told, in
// Spanish, and once the server is back the next try closes it.
TEST_F(ComprobantesServidorTest, ClosingAnOrderOnALostConnectionSaysSoAndTheNextTryClosesIt)
{
    const QString pregunta = QStringLiteral("Está por cerrar el pedido. ¿Desea continuar?");
    struct Caso {
        const ServerLoss& perdida;
        QString mensaje;
    };
    const std::vector<Caso> casos = {{kServerRestarted, kPerdida}, {kServerDown, kPerdida},
                                     {kServerStalled, kSinRespuesta}};
    // Orders 1, 2 and 3 are the list's rows 0, 1 and 2.
    int fila = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.perdida.what);
        const int id = fila + 1;
        errores.clear();
        db->messages().Clear();
        TListaAbierta<TfrmListadoPedidos> lista;
        lista.irA(fila);
        c.perdida.away(servidor);
        db->messages().Answer(mrYes);
        bool sinLimite = false;
        {
            const ServerWakeUp despertador(servidor);
            lista.accion("acCerrarPedido").trigger();
            sinLimite = despertador.Woke();
        }
        QStringList dicho = db->messages().Texts();
        EXPECT_EQ(dicho.value(0), pregunta);
        dicho = dicho.mid(1) + errores;
        EXPECT_FALSE(sinLimite) << "the close waited on the stalled server without a limit";
        EXPECT_EQ(dicho, QStringList{c.mensaje});
        EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());

        c.perdida.back(servidor);
        errores.clear();
        db->messages().Clear();
        lista.accion("acRefrescar").trigger();
        lista.irA(fila);
        ASSERT_EQ(lista.qry().FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger(), id);
        db->messages().Answer(mrYes);
        lista.accion("acCerrarPedido").trigger();
        EXPECT_EQ(db->messages().Texts(), QStringList{pregunta});
        EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('|')).toStdString();
        db->catalog().ConnectAs(db->catalog().db().DatabaseName());
        EXPECT_EQ(db->pedido(id, "ESTADO"), QStringLiteral("C"));
        ++fila;
    }
}
