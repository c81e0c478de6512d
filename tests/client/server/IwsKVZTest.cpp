#include "IwsKVZ.h"

#include "ClasesNotaPedido.h"
#include "ClientFixture.h"
#include "DistributorStandIn.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"
#include "TempDir.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString kXsd = QStringLiteral("{http://www.w3.org/2001/XMLSchema}");
const QString kNota = QStringLiteral("{urn:ClasesNotaPedido}");

// Each call builds a new transport bound to the given address, so no state carries over between
// clients; the timeouts stay at their default unless a test passes its own.
std::shared_ptr<IwsKVZ> clienteEn(const QString& url, HttpTimeouts limites = {})
{
    auto rio = std::make_shared<THTTPRIO>();
    rio->URL = url;
    rio->Timeouts = limites;
    return AsIwsKVZ(rio);
}

// Names and xsi:types of a decoded struct's members, in wire order.
QStringList miembros(const QJsonArray& valor)
{
    QStringList out;
    // Each entry is "name type" joined by one space, so comparing two lists checks names, types
    // and order at once.
    for (const QJsonValue& m : valor)
        out << m[QStringLiteral("name")].toString() + QLatin1Char(' ') + m[QStringLiteral("type")].toString();
    return out;
}

// The first member with that name wins; a missing member gives Undefined, so a caller's toInt(-1)
// reads -1 rather than a misleading 0.
QJsonValue miembro(const QJsonArray& valor, const QString& nombre)
{
    for (const QJsonValue& m : valor)
        if (m[QStringLiteral("name")].toString() == nombre)
            return m[QStringLiteral("value")];
    return QJsonValue(QJsonValue::Undefined);
}

class IwsKVZWireTest : public ::testing::Test {
protected:
    TempDir carpeta;
    DistributorStandIn distribuidor{carpeta.path(), {QStringLiteral("--no-ftp"), QStringLiteral("--packages"), QStringLiteral("3,4,12")}};
};

TEST_F(IwsKVZWireTest, IntegerOperationsSendTheirActionNamespaceAndTypedParameter)
{
    auto ws = clienteEn(distribuidor.SoapUrl());
    // With packages 3, 4 and 12, asking after 3 returns the later ones joined by "|"; asking after
    // the last one, 12, returns an empty text.
    EXPECT_EQ(ws->ConsultarActualizacion(3), QStringLiteral("4|12"));
    EXPECT_EQ(ws->ConsultarActualizacion(12), QString());
    EXPECT_EQ(ws->ConsultarStock(10), QStringLiteral("Crítico"));

    const auto recibidos = distribuidor.Received();
    // One request per call, recorded in call order, which the table below follows.
    ASSERT_EQ(recibidos.size(), 3u);
    struct Esperado {
        const char* operacion;
        const char* parametro;
        int valor;
    };
    const Esperado esperados[] = {
        {"ConsultarActualizacion", "pNumero", 3},
        {"ConsultarActualizacion", "pNumero", 12},
        {"ConsultarStock", "pIdArticulo", 10},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject& r = recibidos[i];
        const QString operacion = QString::fromLatin1(esperados[i].operacion);
        EXPECT_EQ(r[QStringLiteral("fault")].toString(), QString());
        EXPECT_EQ(r[QStringLiteral("path")].toString(), QStringLiteral("/soap/IwsKVZ"));
        // The SOAPAction header is the quoted service URN, a "#", then the operation name.
        EXPECT_EQ(r[QStringLiteral("soapAction")].toString(), QStringLiteral("\"urn:wsKVZIntf-IwsKVZ#") + operacion + '"');
        EXPECT_EQ(r[QStringLiteral("contentType")].toString(), QStringLiteral("text/xml; charset=utf-8"));
        EXPECT_EQ(r[QStringLiteral("operation")].toString(), operacion);
        EXPECT_EQ(r[QStringLiteral("namespace")].toString(), QStringLiteral("urn:wsKVZIntf-IwsKVZ"));
        const QJsonArray params = r[QStringLiteral("params")].toArray();
        // Each of these operations sends exactly one parameter, typed xsd:int.
        ASSERT_EQ(params.size(), 1);
        EXPECT_EQ(params[0][QStringLiteral("name")].toString(), QString::fromLatin1(esperados[i].parametro));
        EXPECT_EQ(params[0][QStringLiteral("type")].toString(), kXsd + QStringLiteral("int"));
        EXPECT_EQ(params[0][QStringLiteral("value")].toInt(), esperados[i].valor);
        EXPECT_TRUE(r[QStringLiteral("body")].toString().startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    }
}

TEST_F(IwsKVZWireTest, OrderNoteTravelsWithItsElementsInOrder)
{
    TNotaPedido nota;
    nota.SetCodigoCliente(QStringLiteral("000123"));
    nota.SetFechaEmision(QStringLiteral("05/03/24"));
    nota.SetFechaSolic(QStringLiteral("30/12/99"));
    nota.SetDescuento(QStringLiteral("12,5"));
    nota.SetTotalFinal(1234.5678);
    nota.SetDescripcion(QStringLiteral("Pedido de prueba"));
    // The count is declared before the lines are added and is what the CantItems member then
    // carries.
    nota.DefinirCantItems(2);
    // Arguments go IdArticulo, Cantidad, Descuento, PrecioNeto, PrecioFinal, Pjeiva, Codigo,
    // Nombre, as the checks below read them back; the name carries "&" and "<" to exercise
    // escaping.
    nota.AddItem(7, 2, 50, 10, 12.1, 21, QStringLiteral("A-1"), QStringLiteral("Ñandú & <x>"));
    nota.AddItem(8, 0.1, 0, 3.3, 3.993, 10.5, QStringLiteral("B-2"), QStringLiteral("Junta"));

    EXPECT_EQ(clienteEn(distribuidor.SoapUrl())->GenerarNotaDePedido(nota), QStringLiteral("S"));

    const auto recibidos = distribuidor.Received();
    ASSERT_EQ(recibidos.size(), 1u);
    const QJsonObject& r = recibidos[0];
    EXPECT_EQ(r[QStringLiteral("soapAction")].toString(), QStringLiteral("\"urn:wsKVZIntf-IwsKVZ#GenerarNotaDePedido\""));
    const QJsonObject param = r[QStringLiteral("params")].toArray()[0].toObject();
    EXPECT_EQ(param[QStringLiteral("name")].toString(), QStringLiteral("pNotaPedido"));
    EXPECT_EQ(param[QStringLiteral("type")].toString(), kNota + QStringLiteral("TNotaPedido"));

    const QJsonArray campos = param[QStringLiteral("value")].toArray();
    // Wire order differs from the order the setters were called in: CantItems leads, Items follows
    // Descripcion, and four members the test never sets come last.
    const QStringList esperados = {
        QStringLiteral("CantItems ") + kXsd + QStringLiteral("int"),
        QStringLiteral("CodigoCliente ") + kXsd + QStringLiteral("string"),
        QStringLiteral("FechaEmision ") + kXsd + QStringLiteral("string"),
        QStringLiteral("FechaSolic ") + kXsd + QStringLiteral("string"),
        QStringLiteral("Descuento ") + kXsd + QStringLiteral("string"),
        QStringLiteral("TotalFinal ") + kXsd + QStringLiteral("double"),
        QStringLiteral("Descripcion ") + kXsd + QStringLiteral("string"),
        QStringLiteral("Items {http://schemas.xmlsoap.org/soap/encoding/}Array"),
        QStringLiteral("IdNombrePrecio ") + kXsd + QStringLiteral("int"),
        QStringLiteral("TotalNeto ") + kXsd + QStringLiteral("double"),
        QStringLiteral("IdUsuarioWeb ") + kXsd + QStringLiteral("int"),
        QStringLiteral("IdLocalidad ") + kXsd + QStringLiteral("int"),
    };
    EXPECT_EQ(miembros(campos), esperados);
    EXPECT_EQ(miembro(campos, QStringLiteral("CantItems")).toInt(), 2);
    EXPECT_EQ(miembro(campos, QStringLiteral("CodigoCliente")).toString(), QStringLiteral("000123"));
    EXPECT_EQ(miembro(campos, QStringLiteral("FechaEmision")).toString(), QStringLiteral("05/03/24"));
    EXPECT_EQ(miembro(campos, QStringLiteral("FechaSolic")).toString(), QStringLiteral("30/12/99"));
    EXPECT_EQ(miembro(campos, QStringLiteral("Descuento")).toString(), QStringLiteral("12,5"));
    EXPECT_EQ(miembro(campos, QStringLiteral("TotalFinal")).toDouble(), 1234.5678);
    // TotalNeto is the sum of Cantidad times PrecioNeto over the lines, ignoring line discounts: 2
    // × 10 + 0.1 × 3.3 = 20.33, even though the first line has a discount of 50.
    EXPECT_EQ(miembro(campos, QStringLiteral("TotalNeto")).toDouble(), 2 * 10 + 0.1 * 3.3);
    // Members never set still travel, as 0; the -1 default makes a missing member fail instead of
    // passing.
    for (const char* cero : {"IdNombrePrecio", "IdUsuarioWeb", "IdLocalidad"})
        EXPECT_EQ(miembro(campos, QString::fromLatin1(cero)).toInt(-1), 0) << cero;

    QJsonObject items;
    for (const QJsonValue& m : campos)
        if (m[QStringLiteral("name")].toString() == QLatin1String("Items"))
            items = m.toObject();
    // The array type names the element type and the count in brackets, matching the two lines
    // declared.
    EXPECT_EQ(items[QStringLiteral("arrayType")].toString(), kNota + QStringLiteral("TItemsNotaPedido[2]"));
    const QJsonArray lineas = items[QStringLiteral("value")].toArray();
    ASSERT_EQ(lineas.size(), 2);
    const QStringList camposLinea = {
        QStringLiteral("IdArticulo ") + kXsd + QStringLiteral("int"),
        QStringLiteral("Cantidad ") + kXsd + QStringLiteral("double"),
        QStringLiteral("Codigo ") + kXsd + QStringLiteral("string"),
        QStringLiteral("Nombre ") + kXsd + QStringLiteral("string"),
        QStringLiteral("Descuento ") + kXsd + QStringLiteral("double"),
        QStringLiteral("PrecioNeto ") + kXsd + QStringLiteral("double"),
        QStringLiteral("PrecioFinal ") + kXsd + QStringLiteral("double"),
        QStringLiteral("Pjeiva ") + kXsd + QStringLiteral("double"),
    };
    for (const QJsonValue& linea : lineas) {
        EXPECT_EQ(linea[QStringLiteral("type")].toString(), kNota + QStringLiteral("TItemsNotaPedido"));
        EXPECT_EQ(miembros(linea[QStringLiteral("value")].toArray()), camposLinea);
    }
    const QJsonArray primera = lineas[0][QStringLiteral("value")].toArray();
    const QJsonArray segunda = lineas[1][QStringLiteral("value")].toArray();
    EXPECT_EQ(miembro(primera, QStringLiteral("IdArticulo")).toInt(), 7);
    EXPECT_EQ(miembro(primera, QStringLiteral("Nombre")).toString(), QStringLiteral("Ñandú & <x>"));
    EXPECT_EQ(miembro(primera, QStringLiteral("Descuento")).toDouble(), 50);
    EXPECT_EQ(miembro(primera, QStringLiteral("PrecioFinal")).toDouble(), 12.1);
    // Doubles travel exactly: the shortest text that reads back the same.
    EXPECT_EQ(miembro(segunda, QStringLiteral("Cantidad")).toDouble(), 0.1);
    EXPECT_EQ(miembro(segunda, QStringLiteral("PrecioFinal")).toDouble(), 3.993);
    EXPECT_EQ(miembro(segunda, QStringLiteral("Pjeiva")).toDouble(), 10.5);
}

TEST_F(IwsKVZWireTest, OrderNoteTextsKeepTheirLineBreaksAndLoseUnwritableCharacters)
{
    struct Caso {
        const char* nombre;
        QString escrito;
        QString recibido;
    };
    // In the second case each of \x01, \x0b, \x0c, \x1f and the NUL becomes one space while tab
    // and LF stay, so "a\x01b" reads "a b"; the literals are split so "\x01" and "\x00" do not
    // absorb the following letter.
    const Caso casos[] = {
        {"CR LF", QStringLiteral("Línea 1\r\nLínea 2\rfin"), QStringLiteral("Línea 1\r\nLínea 2\rfin")},
        {"controles", QStringLiteral("a\x01" "b\x0b\x0c\x1f\tc\nd\x00" "e"), QStringLiteral("a b   \tc\nd e")},
    };
    auto ws = clienteEn(distribuidor.SoapUrl());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TNotaPedido nota;
        nota.SetCodigoCliente(QStringLiteral("000123"));
        nota.SetDescripcion(c.escrito);
        nota.DefinirCantItems(1);
        nota.AddItem(7, 1, 0, 1, 1, 21, QStringLiteral("A-1"), c.escrito);
        EXPECT_EQ(ws->GenerarNotaDePedido(nota), QStringLiteral("S"));
        const QJsonObject r = distribuidor.Received().back();
        const QJsonArray campos = r[QStringLiteral("params")].toArray()[0][QStringLiteral("value")].toArray();
        EXPECT_EQ(miembro(campos, QStringLiteral("Descripcion")).toString(), c.recibido);
        QJsonArray lineas;
        for (const QJsonValue& m : campos)
            if (m[QStringLiteral("name")].toString() == QLatin1String("Items"))
                lineas = m[QStringLiteral("value")].toArray();
        ASSERT_EQ(lineas.size(), 1);
        EXPECT_EQ(miembro(lineas[0][QStringLiteral("value")].toArray(), QStringLiteral("Nombre")).toString(), c.recibido);
        // A literal CR in XML text would be read back as LF, so the body must carry carriage
        // returns in another form for the CR LF case to survive.
        EXPECT_FALSE(r[QStringLiteral("body")].toString().contains(QLatin1Char('\r')));
    }
}

TEST_F(IwsKVZWireTest, RefusalTextsComeBackAsTheyAre)
{
    auto ws = clienteEn(distribuidor.SoapUrl());
    struct Caso {
        QString descripcion;
        QString cliente;
        QString respuesta;
    };
    const Caso casos[] = {
        {QStringLiteral("RECHAZAR:Ñandú & <x>"), QStringLiteral("1"), QStringLiteral("Ñandú & <x>")},
        {QStringLiteral("RECHAZAR:Sin stock\nLlame al vendedor"), QStringLiteral("1"),
            QStringLiteral("Sin stock\nLlame al vendedor")},
        {QStringLiteral("normal"), QString(), QStringLiteral("Cliente desconocido.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.respuesta.toStdString());
        TNotaPedido nota;
        nota.SetDescripcion(c.descripcion);
        nota.SetCodigoCliente(c.cliente);
        EXPECT_EQ(ws->GenerarNotaDePedido(nota), c.respuesta);
    }
}

TEST_F(IwsKVZWireTest, StockAnswersIncludingEmptyAndNil)
{
    // Article 2 answers an empty string and article 3 a nil value; the client returns an empty
    // QString for both.
    distribuidor.SetStock({{QStringLiteral("1"), QStringLiteral("Disponible")},
        {QStringLiteral("2"), QString()}, {QStringLiteral("3"), QJsonValue(QJsonValue::Null)}});
    auto ws = clienteEn(distribuidor.SoapUrl());
    EXPECT_EQ(ws->ConsultarStock(1), QStringLiteral("Disponible"));
    EXPECT_EQ(ws->ConsultarStock(2), QString());
    EXPECT_EQ(ws->ConsultarStock(3), QString());

    // The service's own fault for an unknown article arrives with its text.
    try {
        ws->ConsultarStock(0);
        ADD_FAILURE() << "no error";
    } catch (const ESoapError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Artículo inexistente"));
        // The service's fault comes with HTTP status 500, which the error keeps next to the text.
        EXPECT_EQ(e.HttpStatus(), 500);
    }
}

TEST(IwsKVZReferencesTest, AnswersGivenByReferenceAreFollowed)
{
    TempDir carpeta;
    DistributorStandIn distribuidor(carpeta.path(), {QStringLiteral("--no-ftp"), QStringLiteral("--multiref")});
    distribuidor.SetStock({{QStringLiteral("1"), QStringLiteral("Disponible")}});
    auto ws = clienteEn(distribuidor.SoapUrl());
    EXPECT_EQ(ws->ConsultarStock(1), QStringLiteral("Disponible"));
    EXPECT_EQ(ws->ConsultarActualizacion(2), QStringLiteral("3|4"));
}

TEST(IwsKVZErrorTest, EveryFailureThrowsWithItsText)
{
    const QByteArray falla =
        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
        "<s:Fault><faultcode>s:Server</faultcode><faultstring>Base de datos ocupada</faultstring></s:Fault>"
        "</s:Body></s:Envelope>";
    // The response element is present but empty, so there is no return value to read.
    const QByteArray sinRetorno =
        "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
        "<r:ConsultarStockResponse xmlns:r=\"urn:wsKVZIntf-IwsKVZ\"/></e:Body></e:Envelope>";
    struct Caso {
        const char* nombre;
        int estado;
        QByteArray cuerpo;
        QString mensaje; // empty: any text
    };
    // A fault's text wins whether the status is 200 or 500; a non-200 answer without a fault gets
    // the status message; malformed 200 answers need only some non-empty text; HttpStatus is
    // always the status served.
    const Caso casos[] = {
        {"fault 500", 500, falla, QStringLiteral("Base de datos ocupada")},
        {"fault 200", 200, falla, QStringLiteral("Base de datos ocupada")},
        {"404", 404, "<html>Not Found</html>", QStringLiteral("El servidor respondió con el estado HTTP 404.")},
        {"500 without fault", 500, "oops", QStringLiteral("El servidor respondió con el estado HTTP 500.")},
        {"garbage", 200, "\x01\x02 no es xml", QString()},
        {"not an envelope", 200, "<html><body>hola</body></html>", QString()},
        {"no return value", 200, sinRetorno, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new server per case, so each call meets exactly the one reply queued for it.
        LoopbackHttpServer servidor;
        servidor.Enqueue({c.estado, c.cuerpo, {{"Content-Type", "text/xml; charset=utf-8"}}});
        try {
            clienteEn(servidor.Url(QStringLiteral("/soap/IwsKVZ")))->ConsultarStock(1);
            ADD_FAILURE() << "no error";
        } catch (const ESoapError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
            if (!c.mensaje.isEmpty())
                EXPECT_EQ(e.Message(), c.mensaje);
            EXPECT_EQ(e.HttpStatus(), c.estado);
        }
    }
}

// A document of `niveles` nested elements inside a SOAP body.
QByteArray anidado(int niveles)
{
    QByteArray cuerpo = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>";
    // Each level adds "<a>" and "</a>", 7 bytes, plus room for the envelope, so the loops never
    // grow the buffer again.
    cuerpo.reserve(cuerpo.size() + niveles * 7 + 100);
    for (int i = 0; i < niveles; ++i)
        cuerpo += "<a>";
    for (int i = 0; i < niveles; ++i)
        cuerpo += "</a>";
    return cuerpo + "</e:Body></e:Envelope>";
}

TEST(IwsKVZHostileTest, DeepOrLargeAnswersEndInAClearError)
{
    // The parser alone: 2 MB nested 300,000 levels deep.
    const QByteArray profundo = anidado(300000);
    // 300,000 levels give about 2.1 MB, above the 1048576-byte limit the HTTP cases meet.
    ASSERT_GT(profundo.size(), 2000000);
    try {
        // Parsing directly has no size check, so here the 64-level depth limit is what stops it.
        SoapEnvelope::ReturnText(profundo);
        ADD_FAILURE() << "no error";
    } catch (const ESoapError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La respuesta del servidor anida sus elementos a más de 64 niveles."));
    }

    struct Caso {
        const char* nombre;
        QByteArray cuerpo;
        QString mensaje;
    };
    LoopbackHttpServer servidor;
    const QString url = servidor.Url(QStringLiteral("/soap/IwsKVZ"));
    // The size message names the address the answer came from.
    const QString demasiado =
        QStringLiteral("La respuesta de %1 supera el tamaño máximo de 1048576 bytes.").arg(url);
    // Over HTTP the size check comes before parsing: the 2 MB nested body reports its size, not
    // its depth, while 100,000 levels, about 700,000 bytes, stay under the limit and reach the
    // depth check.
    const Caso casos[] = {
        {"2 MB anidados", profundo, demasiado},
        {"bajo el limite pero profundo", anidado(100000),
            QStringLiteral("La respuesta del servidor anida sus elementos a más de 64 niveles.")},
        {"texto enorme", QByteArray(3 * 1024 * 1024, 'x'), demasiado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        servidor.Enqueue({200, c.cuerpo, {{"Content-Type", "text/xml; charset=utf-8"}}});
        try {
            clienteEn(url)->ConsultarActualizacion(1);
            ADD_FAILURE() << "no error";
        } catch (const ESoapError& e) {
            EXPECT_EQ(e.Message(), c.mensaje);
        }
    }
}

TEST(IwsKVZErrorTest, NoAnswerEndsInAnErrorWithinTheTimeouts)
{
    // Short limits keep both cases to a couple of seconds instead of the default wait.
    const HttpTimeouts rapido{std::chrono::milliseconds(1000), std::chrono::milliseconds(1500)};
    {
        SCOPED_TRACE("refused");
        // Nothing listens on an unused port, so the connection is refused and must still surface
        // as ESoapError.
        EXPECT_THROW(clienteEn(QStringLiteral("http://127.0.0.1:%1/").arg(UnusedLoopbackPort()), rapido)
                         ->ConsultarActualizacion(1),
            ESoapError);
    }
    {
        SCOPED_TRACE("stalled");
        LoopbackHttpServer servidor;
        LoopbackHttpServer::Reply colgado;
        // A stalled reply leaves the request unanswered, so only a timeout can end the call.
        colgado.stall = true;
        servidor.Enqueue(colgado);
        EXPECT_THROW(clienteEn(servidor.Url(), rapido)->ConsultarActualizacion(1), ESoapError);
    }
}

// GetIwsKVZ binds each new client to the configured addresses.
class GetIwsKVZTest : public ::testing::Test {
protected:
    // The client installation supplies the configuration table that GetIwsKVZ reads its addresses
    // from.
    ClientFixture cliente;
    TempDir carpeta;
    DistributorStandIn distribuidor{carpeta.path(), {QStringLiteral("--no-ftp")}};
};

TEST_F(GetIwsKVZTest, UrlAndWsdlModesUseTheConfiguration)
{
    cliente.catalog().exec(QStringLiteral("update configuracion set ws_url = '%1', ws_wsdl = '%2';")
                               .arg(distribuidor.SoapUrl(), distribuidor.WsdlUrl())
                               .toUtf8());
    EXPECT_EQ(GetIwsKVZ()->ConsultarActualizacion(1), QStringLiteral("2|3|4"));
    EXPECT_EQ(GetIwsKVZ(true)->ConsultarActualizacion(3), QStringLiteral("4"));
    // An address given wins over the configured one.
    EXPECT_THROW(GetIwsKVZ(false, QStringLiteral("http://127.0.0.1:%1/").arg(UnusedLoopbackPort()))
                     ->ConsultarActualizacion(1),
        ESoapError);
    EXPECT_EQ(distribuidor.Received().size(), 2u);
    // None of these calls shows the user a message.
    EXPECT_TRUE(cliente.messages().Shown().empty());
}

TEST_F(GetIwsKVZTest, NullWsdlStopsEvenInUrlMode)
{
    cliente.catalog().exec(QStringLiteral("update configuracion set ws_url = '%1', ws_wsdl = null;")
                               .arg(distribuidor.SoapUrl())
                               .toUtf8());
    // A null WSDL stops GetIwsKVZ with EAbort and one message before any request, even though URL
    // mode would not read the WSDL.
    EXPECT_THROW(GetIwsKVZ(), EAbort);
    EXPECT_EQ(cliente.messages().Texts(), QStringList{QStringLiteral("Configuración de sistema incompleta.")});
    EXPECT_TRUE(distribuidor.Received().empty());
}

} // namespace
