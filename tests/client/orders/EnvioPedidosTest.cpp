#include "EnvioPedidos.h"

#include "ActualizacionEnCurso.h"
#include "DistributorStandIn.h"
#include "IBQuery.h"
#include "IwsKVZ.h"
#include "LoopbackHttpServer.h"
#include "ModalResult.h"
#include "OrdersFixture.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Used by every service built here, so the call to the silent peer in the first test fails quickly
// instead of stalling the test.
const HttpTimeouts kRapido{std::chrono::milliseconds(1000), std::chrono::milliseconds(1500)};

// Linear search for the first entry whose "name" matches; on no match Undefined comes back, which
// reads as empty text or 0, so a missing member fails the comparison instead of crashing.
QJsonValue miembro(const QJsonArray& valor, const QString& nombre)
{
    for (const QJsonValue& m : valor)
        if (m[QStringLiteral("name")].toString() == nombre)
            return m[QStringLiteral("value")];
    return QJsonValue(QJsonValue::Undefined);
}

// The members of the order note of one recorded request.
QJsonArray nota(const QJsonObject& recibido)
{
    // Takes the value of the first parameter; if the request has none, indexing yields Undefined
    // and the result is an empty array.
    return recibido[QStringLiteral("params")].toArray()[0][QStringLiteral("value")].toArray();
}

// The description identifies which order a request carried, since each order in the fixture has a
// distinct one.
QString descripcion(const QJsonObject& recibido)
{
    return miembro(nota(recibido), QStringLiteral("Descripcion")).toString();
}

class EnvioPedidosTest : public ::testing::Test {
protected:
    EnvioPedidosTest()
    {
        db.exec(QStringLiteral("UPDATE CONFIGURACION SET WS_URL = '%1', WS_WSDL = '%2';")
                    .arg(distribuidor.SoapUrl(), distribuidor.WsdlUrl())
                    .toUtf8());
        // The list query is bound to this transaction, so it must be started before Open.
        dmlectura->TransLectura().StartTransaction();
        qry.SetDatabase(&dmprincipal->BaseDeDatos());
        qry.SetTransaction(&dmlectura->TransLectura());
        qry.SetSQL(QStringLiteral(" Select * From pedido pd Order by pd.fecha_emision, pd.nombre "));
        qry.Open();
        // Reopening here lets tests check both how often a run refreshes and that it restores the
        // row position afterwards.
        envio.Refrescar = [this] {
            ++refrescos;
            qry.Close();
            qry.Open();
        };
        // Every call goes to the configured address, with short time-outs.
        envio.SetServicio([] {
            auto rio = std::make_shared<THTTPRIO>();
            rio->Timeouts = kRapido;
            return GetIwsKVZ(false, QString(), rio);
        });
    }
    // The rollback is guarded because a test may already have ended the read transaction itself.
    ~EnvioPedidosTest() override
    {
        qry.Close();
        if (dmlectura->TransLectura().InTransaction())
            dmlectura->TransLectura().Rollback();
    }

    TempDir carpeta;
    DistributorStandIn distribuidor{carpeta.path(), {QStringLiteral("--no-ftp"), QStringLiteral("--packages"), QString()}};
    OrdersFixture db;
    TIBQuery qry;
    TEnvioPedidos envio{qry};
    int refrescos = 0;
};

TEST_F(EnvioPedidosTest, BatchWithRefusalAndTimeoutMarksOnlyTheAcceptedOrder)
{
    db.exec("UPDATE PEDIDO SET DESCRIPCION = 'RECHAZAR:Sin stock para el pedido.' WHERE ID_PEDIDO = 2;");
    qry.Close();
    qry.Open();
    // Leaves the list on order 3, which the run must restore after its refresh.
    qry.Last();  // the position the run must come back to

    // The third order goes to a peer that never answers.
    SilentTcpServer mudo;
    // The third service built goes to the silent peer. The flag stays true only if an update check
    // was blocked at every build.
    int llamadas = 0;
    bool actualizacionBloqueada = true;
    envio.SetServicio([&] {
        auto rio = std::make_shared<THTTPRIO>();
        rio->Timeouts = kRapido;
        ++llamadas;
        actualizacionBloqueada = actualizacionBloqueada && ActualizacionEnCurso();
        return llamadas < 3 ? GetIwsKVZ(false, QString(), rio)
                            : GetIwsKVZ(false, QStringLiteral("http://127.0.0.1:%1/soap/IwsKVZ").arg(mudo.Port()), rio);
    });

    // Given the list's ordering, positions 0, 1 and 2 are orders 1, 2 and 3.
    envio.EnviarPedidos({0, 1, 2});

    const auto recibidos = distribuidor.Received();
    // Only two requests are recorded because the third went to the silent peer.
    ASSERT_EQ(recibidos.size(), 2u);
    EXPECT_EQ(recibidos[0][QStringLiteral("answer")].toString(), QStringLiteral("S"));
    EXPECT_EQ(recibidos[1][QStringLiteral("answer")].toString(), QStringLiteral("Sin stock para el pedido."));

    // The first note as it was built from the header and its lines.
    const QJsonArray n = nota(recibidos[0]);
    EXPECT_EQ(miembro(n, QStringLiteral("CodigoCliente")).toString(), QStringLiteral("C-0042"));
    EXPECT_EQ(miembro(n, QStringLiteral("FechaEmision")).toString(), QStringLiteral("05/03/24"));
    EXPECT_EQ(miembro(n, QStringLiteral("FechaSolic")).toString(), QStringLiteral("30/12/99"));
    EXPECT_EQ(miembro(n, QStringLiteral("Descuento")).toString(), QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(miembro(n, QStringLiteral("TotalFinal")).toDouble(), 1234.5678);
    EXPECT_EQ(miembro(n, QStringLiteral("Descripcion")).toString(), QStringLiteral("Primero"));
    EXPECT_EQ(miembro(n, QStringLiteral("CantItems")).toInt(), 2);
    // 2 × 10 + 0.5 × 3.25 = 21.625.
    EXPECT_DOUBLE_EQ(miembro(n, QStringLiteral("TotalNeto")).toDouble(), 2 * 10 + 0.5 * 3.25);
    const QJsonArray items = miembro(n, QStringLiteral("Items")).toArray();
    ASSERT_EQ(items.size(), 2);
    QStringList lineas;
    for (const QJsonValue& item : items) {
        const QJsonArray m = item[QStringLiteral("value")].toArray();
        lineas << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                      .arg(miembro(m, QStringLiteral("IdArticulo")).toInt())
                      .arg(miembro(m, QStringLiteral("Cantidad")).toDouble())
                      .arg(miembro(m, QStringLiteral("Codigo")).toString(), miembro(m, QStringLiteral("Nombre")).toString())
                      .arg(miembro(m, QStringLiteral("Descuento")).toDouble())
                      .arg(miembro(m, QStringLiteral("PrecioNeto")).toDouble())
                      .arg(miembro(m, QStringLiteral("PrecioFinal")).toDouble())
                      .arg(miembro(m, QStringLiteral("Pjeiva")).toDouble());
    }
    // Sorting makes the check independent of the item order. For the VAT figures: 10 × 1.21 = 12.1
    // and 3.25 × 1.105 ≈ 3.59.
    lineas.sort();
    // The article's current code and name travel, not the line's stored name.
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("1 2 A1 Filtro de aceite largo 50 10 12.1 21"),
                                   QStringLiteral("2 0.5 B2 Junta de tapa 0 3.25 3.59 10.5")}));

    // Only the accepted order is marked, and it is committed.
    EXPECT_EQ(db.pedido(1, "ENVIADO"), QStringLiteral("S"));
    // The accepted order is both marked as sent and moved from state A to C.
    EXPECT_EQ(db.pedido(1, "ESTADO"), QStringLiteral("C"));
    for (int id : {2, 3}) {
        EXPECT_EQ(db.pedido(id, "ENVIADO"), QStringLiteral("N")) << id;
        EXPECT_EQ(db.pedido(id, "ESTADO"), QStringLiteral("A")) << id;
    }
    // Enviados holds the ids of the marked orders as text.
    EXPECT_EQ(envio.Enviados(), QStringList{QStringLiteral("1")});

    // Refusal and failed call, together in one plain box at the end.
    ASSERT_EQ(db.messages().Shown().size(), 1u);
    // One combined box: the refusal text first, then the connection failure, joined by a newline.
    EXPECT_EQ(db.messages().Last().kind, mtCustom);
    EXPECT_EQ(db.messages().Last().text,
              QStringLiteral("Sin stock para el pedido.\nOcurrió un problema al conectar con el webServices."));

    // Progress counts every order attempted, including the refused one and the one that failed.
    EXPECT_EQ(envio.Progreso(), 3);
    EXPECT_EQ(refrescos, 1);
    // The refresh did not leave the list on its first row; it went back to order 3.
    EXPECT_EQ(qry.FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger(), 3);
    EXPECT_FALSE(qry.ControlsDisabled());
    EXPECT_FALSE(TEnvioPedidos::EnvioEnCurso());
    // The update-check timer held back during the whole run, and only then.
    EXPECT_TRUE(actualizacionBloqueada);
    EXPECT_FALSE(ActualizacionEnCurso());
}

TEST_F(EnvioPedidosTest, ResendQuestionAnsweredNoSkipsTheOrder)
{
    // SQL's doubled quote stores the number as 0000'02. The expected question shows that quote
    // doubled again inside the surrounding quotes. Order 3 loses all its lines.
    db.exec("UPDATE PEDIDO SET ENVIADO = 'S', NUMERO = '0000''02' WHERE ID_PEDIDO = 2;"
            "DELETE FROM PEDIDO_ARTICULO WHERE ID_PEDIDO = 3;");
    qry.Close();
    qry.Open();
    // The answer No to the resend question makes the run skip order 2 and go on.
    db.messages().Answer(mrNo);

    envio.EnviarPedidos({0, 1, 2});

    ASSERT_GE(db.messages().Shown().size(), 1u);
    const MessageRequest& pregunta = db.messages().Shown()[0];
    EXPECT_EQ(pregunta.kind, mtInformation);
    EXPECT_EQ(pregunta.buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_EQ(pregunta.text, QStringLiteral("El pedido Nº:'0000''02' ya fue enviado.\n¿Desea reenviarlo?"));
    // On failure, every box text is printed, joined with bars.
    EXPECT_EQ(db.messages().Shown().size(), 1u) << db.messages().Texts().join(QLatin1Char('|')).toStdString();

    const auto recibidos = distribuidor.Received();
    ASSERT_EQ(recibidos.size(), 2u);
    EXPECT_EQ(descripcion(recibidos[0]), QStringLiteral("Primero"));
    EXPECT_EQ(descripcion(recibidos[1]), QStringLiteral("Tercero"));
    // An order without lines goes as a note without items.
    EXPECT_EQ(miembro(nota(recibidos[1]), QStringLiteral("CantItems")).toInt(), 0);
    EXPECT_EQ(envio.Enviados(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(envio.Progreso(), 3);
    // A skipped order keeps state A.
    EXPECT_EQ(db.pedido(2, "ESTADO"), QStringLiteral("A"));
}

TEST_F(EnvioPedidosTest, OrderWithAMissingArticleIsNotSent)
{
    // Order 2 gets a line for article 99. The test expects this to block the order.
    db.exec("INSERT INTO PEDIDO_ARTICULO (ID_PEDIDO_ARTICULO, ID_PEDIDO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,"
            " PRECIO_FINAL) VALUES (9, 2, 99, 1, 1, 1);");

    // Positions 1 and 2 are orders 2 and 3. Order 3 is still sent after order 2 fails.
    envio.EnviarPedidos({1, 2});

    const auto recibidos = distribuidor.Received();
    ASSERT_EQ(recibidos.size(), 1u);
    EXPECT_EQ(descripcion(recibidos[0]), QStringLiteral("Tercero"));
    EXPECT_EQ(db.pedido(2, "ENVIADO"), QStringLiteral("N"));
    EXPECT_EQ(db.pedido(3, "ENVIADO"), QStringLiteral("S"));
    ASSERT_EQ(envio.Errores().size(), 1);
    // The error names the incomplete order by its quoted number.
    EXPECT_TRUE(envio.Errores()[0].contains(QStringLiteral("'00000002'"))) << envio.Errores()[0].toStdString();
    EXPECT_EQ(db.messages().Last().text, envio.Errores()[0]);
}

// The notes' lines are read in the read transaction, started for them when
// idle and ended with them, also when an order turns out incomplete.
TEST_F(EnvioPedidosTest, TheLinesAreReadInATransactionEndedWithThem)
{
    db.exec("INSERT INTO PEDIDO_ARTICULO (ID_PEDIDO_ARTICULO, ID_PEDIDO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,"
            " PRECIO_FINAL) VALUES (9, 2, 99, 1, 1, 1);");
    // The list runs in its own transaction, while the read transaction is ended here so it is idle
    // when the run starts.
    TIBTransaction propia(&dmprincipal->BaseDeDatos());
    propia.StartTransaction();
    TIBQuery lista;
    lista.SetTransaction(&propia);
    lista.SetSQL(qry.SQL());
    lista.Open();
    qry.Close();
    dmlectura->TransLectura().Rollback();
    TEnvioPedidos otro{lista};
    otro.SetServicio([] {
        auto rio = std::make_shared<THTTPRIO>();
        rio->Timeouts = kRapido;
        return GetIwsKVZ(false, QString(), rio);
    });

    otro.EnviarPedidos({0, 1});

    EXPECT_EQ(otro.Enviados(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(otro.Errores().size(), 1);
    // The run started the read transaction for the lines and ended it, despite the incomplete
    // order.
    EXPECT_FALSE(dmlectura->TransLectura().InTransaction());
}

// An accepted order whose mark cannot be written is reported, not lost.
TEST_F(EnvioPedidosTest, FailedMarkIsReported)
{
    // This separate transaction holds an update on order 1's row, so the run's attempt to mark it
    // cannot be written.
    TIBTransaction otra(&db.catalog().db());
    otra.StartTransaction();
    TIBQuery bloqueo;
    bloqueo.SetTransaction(&otra);
    bloqueo.SetSQL(QStringLiteral("update pedido set nombre = nombre where id_pedido = 1"));
    bloqueo.ExecSQL();

    envio.EnviarPedidos({0});
    // The lock is released only after the run, so the mark fails during the run.
    otra.Rollback();

    EXPECT_EQ(distribuidor.Received().size(), 1u);
    EXPECT_TRUE(envio.Enviados().isEmpty());
    ASSERT_EQ(envio.Errores().size(), 1);
    EXPECT_TRUE(envio.Errores()[0].startsWith(
        QStringLiteral("El pedido Nº:'00000001' fue aceptado, pero no se pudo marcar como enviado")))
        << envio.Errores()[0].toStdString();
    EXPECT_EQ(db.pedido(1, "ENVIADO"), QStringLiteral("N"));
    // The failed mark leaves no write transaction open.
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
}

// A service that accepts the order and then empties the customer code, so
// that reading the next order's header fails.
class AceptaYRompe : public IwsKVZ {
public:
    // Wraps the real service and only overrides the note call; the other two calls answer empty.
    AceptaYRompe(std::shared_ptr<IwsKVZ> real, OrdersFixture& db) : m_real(std::move(real)), m_db(db) {}
    QString ConsultarStock(int) override { return {}; }
    QString ConsultarActualizacion(int) override { return {}; }
    QString GenerarNotaDePedido(const TNotaPedido& n) override
    {
        const QString r = m_real->GenerarNotaDePedido(n);
        m_db.exec("UPDATE CONFIGURACION SET CODIGO_CLIENTE = NULL;");
        return r;
    }

private:
    std::shared_ptr<IwsKVZ> m_real;
    OrdersFixture& m_db;
};

TEST_F(EnvioPedidosTest, OrderAcceptedBeforeTheRunStopsStaysMarked)
{
    // The default service is wrapped, so only the first order gets through.
    envio.SetServicio([this] { return std::make_shared<AceptaYRompe>(GetIwsKVZ(), db); });

    envio.EnviarPedidos({0, 1, 2});

    EXPECT_EQ(distribuidor.Received().size(), 1u);
    EXPECT_EQ(db.pedido(1, "ENVIADO"), QStringLiteral("S"));
    EXPECT_EQ(db.pedido(2, "ENVIADO"), QStringLiteral("N"));
    // The failure stops the run with a generic error box. The first order's mark stays, and the
    // list is still refreshed and re-enabled.
    EXPECT_EQ(db.messages().Last().kind, mtError);
    EXPECT_EQ(db.messages().Last().text, QStringLiteral("Se produjo un error al enviar el pedido."));
    EXPECT_EQ(refrescos, 1);
    EXPECT_FALSE(qry.ControlsDisabled());
}

TEST_F(EnvioPedidosTest, NoSelectionSendsNothingAndRefreshes)
{
    // Even an empty selection ends with one refresh and no boxes.
    envio.EnviarPedidos({});
    EXPECT_TRUE(distribuidor.Received().empty());
    EXPECT_TRUE(db.messages().Shown().empty());
    EXPECT_EQ(refrescos, 1);
}

} // namespace
