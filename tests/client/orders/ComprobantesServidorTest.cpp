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
#include "FListaPresupuestos.h"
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
// A commit sent to the server whose answer never came: it may have gone in.
const QString kConfirmacionCortada = QStringLiteral(
    "Se perdió la conexión con el servidor de la base de datos mientras se confirmaba la operación, y no se sabe "
    "si llegó a completarse. Presione Aceptar para completarla cuando el servidor responda.");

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

// While it lives, the program reaches the server through `relevo` (which can
// lose answers).
class PorRelevo {
public:
    explicit PorRelevo(const TcpRelay& relevo) : m_directa(dmprincipal->BaseDeDatos().DatabaseName())
    {
        conectar(QStringLiteral("127.0.0.1/%1:%2").arg(relevo.Port()).arg(m_directa.section(QLatin1Char(':'), 1)));
    }
    ~PorRelevo() { conectar(m_directa); }
    PorRelevo(const PorRelevo&) = delete;
    PorRelevo& operator=(const PorRelevo&) = delete;

private:
    static void conectar(const QString& nombre)
    {
        TIBDatabase& base = dmprincipal->BaseDeDatos();
        if (dmlectura->IBTRead.InTransaction())
            dmlectura->IBTRead.Rollback();
        base.Close();
        base.SetDatabaseName(nombre);
        base.Open();
        dmlectura->IBTRead.StartTransaction();
    }
    const QString m_directa;
};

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
// back (lost on the way), and the save stops waiting at the limit. The
// document is found stored, new or edited (its header, or only its lines):
// once, nothing said of a failure, and the dialog closes as after any save.
TEST_F(ComprobantesServidorTest, ACommitWhoseAnswerIsLostIsOneSavedDocument)
{
    TcpRelay relevo(servidor.Port());
    const PorRelevo conexion(relevo);

    struct Caso {
        const char* que;
        int existente;
        bool renombrar;
        const char* articulo;
    };
    const std::vector<Caso> casos = {
        {"a new order", 0, true, "A1"},
        {"order 2 renamed, a line more", 2, true, "A1"},
        {"order 3, only a line more", 3, false, "B2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        errores.clear();
        const int pedidos = db->cuenta(QStringLiteral("select count(*) from pedido"));
        const int lineas = c.existente
            ? db->cuenta(QStringLiteral("select count(*) from pedido_articulo where id_pedido = %1").arg(c.existente)) + 1
            : 1;
        const QString nombre = c.existente ? db->pedido(c.existente, "NOMBRE") : QString();
        bool cerrado = false, cerradoAlFallar = false;
        const auto pasos = [&](TfrmABMComprobanteCompleto* d) {
            if (c.renombrar)
                Teclear(Hijo<QLineEdit>(d, "dxdbeNombre"), QStringLiteral("Sin respuesta"));
            AgregarPorCodigo(d, c.articulo);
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
        const int id = Editar<TfrmABMPedidoCompleto>(dmescritura->ibPedido, "Id_Pedido", c.existente, pasos);
        db->catalog().ConnectAs(db->catalog().db().DatabaseName());
        EXPECT_TRUE(cerradoAlFallar) << "a saved document is not said to have failed";
        EXPECT_TRUE(cerrado);
        EXPECT_EQ(errores, QStringList{});
        if (c.existente)
            EXPECT_EQ(id, c.existente);
        else
            EXPECT_GT(id, 3);
        EXPECT_EQ(db->cuenta(QStringLiteral("select count(*) from pedido")), pedidos + (c.existente ? 0 : 1));
        EXPECT_EQ(db->pedido(id, "NOMBRE"), c.renombrar ? QStringLiteral("Sin respuesta") : nombre);
        EXPECT_EQ(db->cuenta(QStringLiteral("select count(*) from pedido_articulo where id_pedido = %1").arg(id)),
                  lineas);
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
        // A commit cut while the server is away may have gone in or not.
        {"new order, commit, server down", false, 0, nullptr, AlConfirmar, kServerDown, kConfirmacionCortada},
        {"new order, commit, server stalled", false, 0, nullptr, AlConfirmar, kServerStalled,
         kConfirmacionCortada},
        {"order 3, rows written, server down", false, 3, "B2", TrasLasPrimerasFilas, kServerDown, kPerdida},
        {"order 2, commit, server stalled", false, 2, "A1", AlConfirmar, kServerStalled, kConfirmacionCortada},
        {"new quote, rows written, server stalled", true, 0, nullptr, TrasLasPrimerasFilas, kServerStalled,
         kSinRespuesta},
        // Back at once: the quote is found not stored, as the message says.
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

namespace {

// "Eliminar" of list L on the document `id`, its editor F run through
// `pasos`; answers the keys the list shows afterwards.
template <class L, class F>
QList<int> EliminarDesdeLista(int id, const std::function<void(TfrmABMComprobanteCompleto*)>& pasos)
{
    TListaAbierta<L> lista;
    lista.irA(static_cast<int>(lista.ids().indexOf(id)));
    CuandoSeAbra<F>([pasos](F* d) { pasos(d); });
    lista.accion("acEliminar").trigger();
    return lista.ids();
}

} // namespace

// "Eliminar" in the editor, and the server carries out the delete's commit
// but its answer is lost on the way, or a stalled server holds it past the
// limit and carries it out once it goes on. The document is gone, as the
// user asked: the dialog ends as a delete that succeeded (at once when the
// server answers, by the next "Aceptar" otherwise), the list is read again
// without it, and nothing says that the document no longer exists.
TEST_F(ComprobantesServidorTest, ADeleteWhoseCommitWentInEndsAsADelete)
{
    db->exec(R"(
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, FECHA_EMISION)
  VALUES (5, '00000005', 'Presupuesto Nº 00000005', 'Juan', 'A', CURRENT_DATE);
INSERT INTO PRESUPUESTO_ARTICULO (ID_PRESUPUESTO, ID_ARTICULO, NOMBRE_ARTICULO, CANTIDAD, PRECIO_NETO, PRECIO_FINAL)
  VALUES (5, 1, 'Filtro', 1, 10, 10);
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, FECHA_EMISION)
  VALUES (6, '00000006', 'Presupuesto Nº 00000006', 'Ana', 'A', CURRENT_DATE);
)");
    const QString pregunta = QStringLiteral("¿Desea eliminar el registro?.");
    TcpRelay relevo(servidor.Port());
    const PorRelevo conexion(relevo);
    struct Caso {
        const char* que;
        bool presupuesto;
        int id;
        bool estancado;  // otherwise the answer is lost
        QList<int> quedan;
    };
    const std::vector<Caso> casos = {
        {"order 2, answer lost", false, 2, false, {1, 3}},
        {"quote 5, answer lost", true, 5, false, {6}},
        {"order 3, server stalled", false, 3, true, {1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        errores.clear();
        db->messages().Clear();
        bool cerradoAlFallar = false, cerrado = false, sinLimite = false;
        QStringList erroresDelFallo;
        const auto pasos = [&](TfrmABMComprobanteCompleto* d) {
            // "Sí" to the question, also when the next "Aceptar" asks again
            // (a stalled server may have dropped the delete after all).
            db->messages().Answer(mrYes);
            db->messages().Answer(mrYes);
            {
                const AlTerminarTransaccion alConfirmar(dmescritura->IBTWrite, [&] {
                    if (c.estancado)
                        servidor.Pause();
                    else
                        relevo.LoseAnswers();
                });
                const ServerWakeUp despertador(servidor);
                Aceptar(d);
                Procesar();
                sinLimite = despertador.Woke();
            }
            cerradoAlFallar = !d->EnEjecucionModal();
            erroresDelFallo = errores;
            servidor.Resume();
            if (!cerradoAlFallar) {
                Aceptar(d);
                Procesar();
            }
            cerrado = !d->EnEjecucionModal();
        };
        const QList<int> listados = c.presupuesto
            ? EliminarDesdeLista<TfrmListadoPresupuestos, TfrmABMPresupuestoCompleto>(c.id, pasos)
            : EliminarDesdeLista<TfrmListadoPedidos, TfrmABMPedidoCompleto>(c.id, pasos);
        db->catalog().ConnectAs(db->catalog().db().DatabaseName());

        EXPECT_FALSE(sinLimite) << "the delete waited on the stalled server without a limit";
        EXPECT_EQ(cerradoAlFallar, !c.estancado);
        EXPECT_EQ(erroresDelFallo, c.estancado ? QStringList{kConfirmacionCortada} : QStringList{});
        EXPECT_TRUE(cerrado) << "the dialog can only be cancelled";
        EXPECT_EQ(errores, erroresDelFallo);
        const QStringList mensajes = db->messages().Texts();
        EXPECT_FALSE(mensajes.isEmpty());
        for (const QString& m : mensajes)
            EXPECT_EQ(m, pregunta);
        EXPECT_EQ(listados, c.quedan);
        const QString tabla = c.presupuesto ? QStringLiteral("presupuesto") : QStringLiteral("pedido");
        EXPECT_EQ(db->cuenta(QStringLiteral("select count(*) from %1 where id_%1 = %2").arg(tabla).arg(c.id)), 0);
        EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
    }
}
