// Orders on a catalog that a Firebird server holds (host/port:path): a save
// that meets a restarted or stalled server says so, commits nothing half
// done, and the order can be accepted again once the server answers.

#include "ABMPedidoCompleto.h"
#include "ABMPresupuestoCompleto.h"
#include "AlTerminarTransaccion.h"

#include "Application.h"
#include "Clock.h"
#include "FirebirdTestServer.h"
#include "EditorComprobantePasos.h"
#include "FListaPedidos.h"
#include "IBDataSet.h"
#include "IBQuery.h"
#include "ListaAbierta.h"
#include "MemoryData.h"
#include "ModalResult.h"
#include "OrdersFixture.h"
#include "TcpRelay.h"
#include "VentanasPedidos.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QScopeGuard>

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
        db->exec(R"(
UPDATE ARTICULO SET PV_NETO1 = 10 WHERE ID_ARTICULO = 1;
UPDATE ARTICULO SET PV_NETO1 = 4 WHERE ID_ARTICULO = 2;
UPDATE CONFIGURACION SET LISTA_PRECIO_1 = 'Publico', LISTA_PRECIO_2 = 'Gremio', LISTA_PRECIO_3 = 'Mayorista',
  LISTA_PRECIO_4 = 'Especial';
SET GENERATOR GEN_ID_PRESUPUESTO TO 10;
)");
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

// A save refused while another save holds the numbering leaves the editor's
// transaction with work it undid; the server then restarts while the window
// waits. The loss is said once, and the next "Aceptar" saves the order.
TEST_F(ComprobantesServidorTest, AnEditorWaitingAfterARefusedSaveSavesOnceTheServerIsBack)
{
    QStringList erroresAntes;
    bool cerrado = false;
    const int id = nuevoPedido([&](TfrmABMPedidoCompleto* d) {
        AgregarPorCodigo(d, "A1");
        {
            TIBDatabase& otra = db->catalog().db();
            TIBTransaction numerando(&otra);
            numerando.StartTransaction();
            TIBQuery bloqueo;
            bloqueo.SetDatabase(&otra);
            bloqueo.SetTransaction(&numerando);
            bloqueo.SetSQL(QStringLiteral("update or insert into numeracion (id_tabla) values (1) matching (id_tabla)"));
            bloqueo.ExecSQL();
            Aceptar(d);
            Procesar();
            numerando.Rollback();
        }
        servidor.Restart();
        Aceptar(d);
        Procesar();
        erroresAntes = errores;
        Aceptar(d);
        Procesar();
        cerrado = !d->EnEjecucionModal();
    });
    db->catalog().ConnectAs(db->catalog().db().DatabaseName());
    ASSERT_EQ(erroresAntes.size(), 2) << erroresAntes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(erroresAntes[0].startsWith(QStringLiteral("Otro comprobante se está guardando"))) << erroresAntes[0].toStdString();
    EXPECT_EQ(erroresAntes[1], kPerdida);
    EXPECT_TRUE(cerrado) << "the next Aceptar did not save";
    EXPECT_EQ(errores, erroresAntes);
    ASSERT_GT(id, 3);
    EXPECT_EQ(db->cuenta(QStringLiteral("select count(*) from pedido")), 4);
    EXPECT_EQ(db->cuenta(QStringLiteral("select count(*) from pedido_articulo where id_pedido = %1").arg(id)), 1);
    EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
}

namespace {

// What the user sees of a document's header.
QStringList Cabecera(QWidget* d, bool presupuesto)
{
    QStringList textos;
    for (const char* nombre : {"dxdbeNumero", "dxdbeNombre"})
        textos << Hijo<QLineEdit>(d, nombre)->text();
    textos << Hijo<QDateEdit>(d, "dxdbdeFechaEmision")->text();
    if (presupuesto)
        textos << Hijo<QLineEdit>(d, "dxdbeCliente")->text();
    else
        textos << Hijo<QDateEdit>(d, "dxdbdeFechaSolicitud")->text();
    return textos;
}

// Opens the editor of class F on `ds` (new, or editing `id`) and runs `pasos` in it.
template <class F>
int Editar(TIBDataSet& ds, const char* clave, int id, const std::function<void(TfrmABMComprobanteCompleto*)>& pasos)
{
    CuandoSeAbra<F>([pasos](F* d) { pasos(d); });
    const QString campo = QString::fromLatin1(clave);
    return id == 0 ? TfrmZaqDlgABMDSForm::Agregar<F>(nullptr, &ds, campo)
                   : TfrmZaqDlgABMDSForm::Modificar<F>(nullptr, &ds, campo, id);
}

} // namespace

// The server carries out the commit of a save but its answer never comes
// back (lost on the way), and the save stops waiting at the limit. A new
// order is found stored: once, and the dialog closes as after any save. An
// edited order cannot be told from one whose commit was lost: the loss is
// said, and the next "Aceptar" saves it as the window shows it.
TEST_F(ComprobantesServidorTest, ACommitWhoseAnswerIsLostIsOneSavedDocument)
{
    // The program reaches the server through a relay that can lose answers.
    TcpRelay relevo(servidor.Port());
    TIBDatabase& base = dmprincipal->BaseDeDatos();
    const QString directa = base.DatabaseName();
    const auto conectar = [&](const QString& nombre) {
        if (dmlectura->IBTRead.InTransaction())
            dmlectura->IBTRead.Rollback();
        base.Close();
        base.SetDatabaseName(nombre);
        base.Open();
        dmlectura->IBTRead.StartTransaction();
    };
    conectar(QStringLiteral("127.0.0.1/%1:%2").arg(relevo.Port()).arg(directa.section(QLatin1Char(':'), 1)));
    const auto directo = qScopeGuard([&] { conectar(directa); });

    // A new order, and order 2 (one line) renamed with a line more.
    for (const int existente : {0, 2}) {
        SCOPED_TRACE(existente);
        errores.clear();
        const int pedidos = db->cuenta(QStringLiteral("select count(*) from pedido"));
        bool cerrado = false, cerradoAlFallar = false;
        const auto pasos = [&](TfrmABMComprobanteCompleto* d) {
            Teclear(Hijo<QLineEdit>(d, "dxdbeNombre"), QStringLiteral("Sin respuesta"));
            AgregarPorCodigo(d, "A1");
            {
                const AlTerminarTransaccion alConfirmar(dmescritura->IBTWrite, [&] { relevo.LoseAnswers(); });
                Aceptar(d);
                Procesar();
            }
            cerradoAlFallar = !d->EnEjecucionModal();
            if (!cerradoAlFallar) {
                Aceptar(d);
                Procesar();
            }
            cerrado = !d->EnEjecucionModal();
        };
        const int id = Editar<TfrmABMPedidoCompleto>(dmescritura->ibPedido, "Id_Pedido", existente, pasos);
        db->catalog().ConnectAs(db->catalog().db().DatabaseName());
        EXPECT_EQ(cerradoAlFallar, existente == 0);
        EXPECT_TRUE(cerrado);
        EXPECT_EQ(errores, existente ? QStringList{kSinRespuesta} : QStringList{});
        if (existente)
            EXPECT_EQ(id, existente);
        else
            EXPECT_GT(id, 3);
        EXPECT_EQ(db->cuenta(QStringLiteral("select count(*) from pedido")), pedidos + (existente ? 0 : 1));
        EXPECT_EQ(db->pedido(id, "NOMBRE"), QStringLiteral("Sin respuesta"));
        EXPECT_EQ(db->cuenta(QStringLiteral("select count(*) from pedido_articulo where id_pedido = %1").arg(id)),
                  existente ? 2 : 1);
        EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
    }
}

// The server goes away in the middle of a save, after the save has written
// rows or as it commits: the user is told once, in Spanish; the window keeps
// showing what was typed, header and lines; and once the server is back the
// next "Aceptar" saves it whole, once: the header, its lines and a total that
// agrees with them, a new document under the next number.
TEST_F(ComprobantesServidorTest, ADocumentWhoseSaveLostTheServerIsSavedWholeByTheNextAccept)
{
    enum Momento { TrasLasPrimerasFilas, AlConfirmar };
    struct Caso {
        const char* que;
        bool presupuesto;
        int id;  // 0: a new one, with the lines A1 and B2
        const char* agregado;  // the line added to an existing one
        Momento momento;
        const ServerLoss& perdida;
        QString mensaje;
    };
    QStringList numeros;
    const std::vector<Caso> casos = {
        {"new order, rows written, server restarted", false, 0, nullptr, TrasLasPrimerasFilas, kServerRestarted,
         kPerdida},
        {"new order, commit, server down", false, 0, nullptr, AlConfirmar, kServerDown, kPerdida},
        {"new order, commit, server stalled", false, 0, nullptr, AlConfirmar, kServerStalled, kSinRespuesta},
        {"order 3, rows written, server down", false, 3, "B2", TrasLasPrimerasFilas, kServerDown, kPerdida},
        {"order 2, commit, server stalled", false, 2, "A1", AlConfirmar, kServerStalled, kSinRespuesta},
        {"new quote, rows written, server stalled", true, 0, nullptr, TrasLasPrimerasFilas, kServerStalled,
         kSinRespuesta},
        {"new quote, commit, server restarted", true, 0, nullptr, AlConfirmar, kServerRestarted, kPerdida},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        errores.clear();
        db->messages().Clear();
        const QString tabla = c.presupuesto ? QStringLiteral("presupuesto") : QStringLiteral("pedido");
        const int documentos = db->cuenta(QStringLiteral("select count(*) from ") + tabla);
        TIBDataSet& lineas = c.presupuesto ? dmescritura->ibPresupuestoArticulo : dmescritura->ibPedidoArticulo;
        bool abiertoTrasElFallo = false, cerrado = false, sinLimite = false;
        QStringList erroresDelFallo, antes, despues, mensajes;
        int filasAntes = 0, filasDespues = 0;
        const QString nombre = c.id ? QStringLiteral("Renombrado") : QStringLiteral("Taller Oeste");
        const auto pasos = [&](TfrmABMComprobanteCompleto* d) {
            Teclear(Hijo<QLineEdit>(d, "dxdbeNombre"), nombre);
            if (c.presupuesto)
                Teclear(Hijo<QLineEdit>(d, "dxdbeCliente"), QStringLiteral("Juan"));
            if (c.id == 0) {
                AgregarPorCodigo(d, "A1");
                AgregarPorCodigo(d, "B2");
            } else {
                AgregarPorCodigo(d, c.agregado);
            }
            antes = Cabecera(d, c.presupuesto);
            filasAntes = d->Lineas().RecordCount();
            bool armado = true;
            lineas.AfterPost = [&](TDataSet&) {
                if (c.momento == TrasLasPrimerasFilas && std::exchange(armado, false))
                    c.perdida.away(servidor);
            };
            const AlTerminarTransaccion alConfirmar(dmescritura->IBTWrite, [&] {
                if (c.momento == AlConfirmar)
                    c.perdida.away(servidor);
            });
            {
                const ServerWakeUp despertador(servidor);
                Aceptar(d);
                Procesar();
                sinLimite = despertador.Woke();
            }
            lineas.AfterPost = {};
            abiertoTrasElFallo = d->EnEjecucionModal();
            erroresDelFallo = errores;
            despues = Cabecera(d, c.presupuesto);
            filasDespues = d->Lineas().RecordCount();
            c.perdida.back(servidor);
            Aceptar(d);
            Procesar();
            cerrado = !d->EnEjecucionModal();
        };
        const int id = c.presupuesto
            ? Editar<TfrmABMPresupuestoCompleto>(dmescritura->ibPresupuesto, "Id_Presupuesto", c.id, pasos)
            : Editar<TfrmABMPedidoCompleto>(dmescritura->ibPedido, "Id_Pedido", c.id, pasos);
        mensajes = db->messages().Texts();
        // The test's own connection met the loss too: it attaches anew.
        db->catalog().ConnectAs(db->catalog().db().DatabaseName());

        EXPECT_FALSE(sinLimite) << "the save waited on the stalled server without a limit";
        EXPECT_TRUE(abiertoTrasElFallo);
        EXPECT_EQ(erroresDelFallo, QStringList{c.mensaje});
        EXPECT_EQ(despues, antes);
        EXPECT_EQ(filasDespues, filasAntes);
        EXPECT_TRUE(cerrado) << "the next Aceptar did not save";
        EXPECT_EQ(errores, erroresDelFallo);
        EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
        if (c.id == 0)
            EXPECT_GT(id, 10);
        else
            EXPECT_EQ(id, c.id);
        EXPECT_EQ(db->cuenta(QStringLiteral("select count(*) from ") + tabla), documentos + (c.id == 0 ? 1 : 0));
        const QString donde = QStringLiteral(" where id_%1 = %2").arg(tabla).arg(id);
        if (c.id == 0)
            numeros << tabla + QLatin1Char(' ')
                    + db->catalog().value(QStringLiteral("select numero from ") + tabla + donde).toString();
        EXPECT_EQ(db->catalog().value(QStringLiteral("select nombre from ") + tabla + donde).toString(), nombre);
        EXPECT_EQ(db->catalog().value(QStringLiteral("select numero from ") + tabla + donde).toString(),
                  antes.value(0));
        EXPECT_EQ(db->cuenta(QStringLiteral("select count(*) from %1_articulo").arg(tabla) + donde), filasAntes);
        const QString suma = c.presupuesto
            ? QStringLiteral("select sum(l.cantidad * l.precio_final) from presupuesto_articulo l")
            : QStringLiteral("select sum(l.cantidad * l.precio_final * (1 - coalesce(l.descuento, 0) / 100)) "
                             "from pedido_articulo l");
        EXPECT_NEAR(db->catalog()
                        .value(QStringLiteral("select cast(total_final as double precision) from ") + tabla + donde)
                        .toDouble(),
                    db->catalog().value(suma + QStringLiteral(" where l.id_%1 = %2").arg(tabla).arg(id)).toDouble(),
                    1e-4);
    }
    // Each new document took one number, the one it showed: none twice, none lost.
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("pedido 00000001"), QStringLiteral("pedido 00000002"),
                                    QStringLiteral("pedido 00000003"), QStringLiteral("presupuesto 00000001"),
                                    QStringLiteral("presupuesto 00000002")}));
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
