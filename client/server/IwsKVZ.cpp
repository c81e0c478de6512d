/*
 * Implements the SOAP client and the web service interface over it. GetIwsKVZ sets up a THTTPRIO
 * with either a direct URL or a WSDL location plus service and port, and AsIwsKVZ wraps it in a
 * proxy. Each proxy operation builds an envelope with SoapEnvelope and passes it to Invoke under
 * its SOAP action. Invoke resolves the endpoint on first use and posts the envelope. It turns
 * transport errors, HTTP statuses and SOAP faults into ESoapError.
 */
#include "IwsKVZ.h"

#include "Clases.h"
#include "ClasesNotaPedido.h"

#include <QXmlStreamReader>

namespace {

class TwsKVZProxy : public IwsKVZ {
public:
    explicit TwsKVZProxy(std::shared_ptr<THTTPRIO> rio) : m_rio(std::move(rio)) {}

    QString ConsultarStock(int pIdArticulo) override
    {
        return call(QStringLiteral("ConsultarStock"),
            SoapEnvelope::IntRequest(wsKVZ::Namespace, QStringLiteral("ConsultarStock"),
                QStringLiteral("pIdArticulo"), pIdArticulo));
    }

    QString ConsultarActualizacion(int pNumero) override
    {
        return call(QStringLiteral("ConsultarActualizacion"),
            SoapEnvelope::IntRequest(wsKVZ::Namespace, QStringLiteral("ConsultarActualizacion"),
                QStringLiteral("pNumero"), pNumero));
    }

    QString GenerarNotaDePedido(const TNotaPedido& pNotaPedido) override
    {
        return call(QStringLiteral("GenerarNotaDePedido"),
            SoapEnvelope::NotaPedidoRequest(wsKVZ::Namespace, QStringLiteral("GenerarNotaDePedido"),
                QStringLiteral("pNotaPedido"), pNotaPedido, wsKVZ::NotaPedidoNamespace));
    }

private:
    // The action is the prefix followed by the operation name, e.g.
    // "urn:wsKVZIntf-IwsKVZ#ConsultarStock".
    QString call(const QString& operation, const QByteArray& envelope)
    {
        return m_rio->Invoke(wsKVZ::SoapActionPrefix + operation, envelope);
    }

    std::shared_ptr<THTTPRIO> m_rio;
};

// Fetches a WSDL document over HTTP(S), bounded by the same time-outs.
QByteArray fetchWsdl(const QString& location, const HttpTimeouts& timeouts, const HttpWait& wait)
{
    HttpResponse response;
    try {
        // The WSDL is capped at the same byte limit as a SOAP answer. ENetError becomes ESoapError
        // so that callers of Invoke see one error type.
        response = HttpClient::Get(location, {}, timeouts, SoapEnvelope::MaxAnswerBytes, wait);
    } catch (const ENetError& e) {
        throw ESoapError(QStringLiteral("No se pudo leer el WSDL %1: %2").arg(location, e.Message()));
    }
    // Only a 2xx status is accepted; any other status is kept in the error.
    if (response.status < 200 || response.status > 299)
        throw ESoapError(
            QStringLiteral("No se pudo leer el WSDL %1: estado HTTP %2").arg(location).arg(response.status),
            QString(), response.status);
    return response.body;
}

// The soap:address of a service's port in a WSDL document.
QString addressInWsdl(const QByteArray& wsdl, const QString& service, const QString& port)
{
    QXmlStreamReader reader(wsdl);
    bool inService = false;
    bool inPort = false;
    // The walk tracks whether it is inside the named service and then inside its named port. The
    // first address element inside both gives the location. Names compare by local name only, so
    // the address's namespace prefix does not matter. A missing service or port, or a malformed
    // document (which ends the reader), yields an empty string.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            const QStringView attrName = reader.attributes().value(QStringLiteral("name"));
            if (name == QLatin1String("service"))
                inService = attrName == service;
            else if (inService && name == QLatin1String("port"))
                inPort = attrName == port;
            else if (inService && inPort && name == QLatin1String("address"))
                return reader.attributes().value(QStringLiteral("location")).toString();
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("service"))
                inService = false;
            else if (reader.name() == QLatin1String("port"))
                inPort = false;
        }
    }
    return QString();
}

} // namespace

QString THTTPRIO::endpoint()
{
    // URL is filled from the WSDL only once, so later calls skip the fetch. A client given a URL
    // never reads the WSDL.
    if (URL.isEmpty() && !WSDLLocation.isEmpty()) {
        const QString address = addressInWsdl(fetchWsdl(WSDLLocation, Timeouts, OnWait), Service, Port);
        // Empty when the WSDL has no matching service and port, or its address has no location.
        if (address.isEmpty())
            throw ESoapError(QStringLiteral("El WSDL %1 no da la dirección del puerto %2 del servicio %3.")
                                 .arg(WSDLLocation, Port, Service));
        URL = address;
    }
    if (URL.isEmpty())
        throw ESoapError(QStringLiteral("No se indicó la dirección del servicio web."));
    return URL;
}

QString THTTPRIO::Invoke(const QString& soapAction, const QByteArray& envelope)
{
    const QString url = endpoint();
    HttpResponse response;
    try {
        response = HttpClient::Post(url, envelope,
            {{"Content-Type", "text/xml; charset=utf-8"},
                {"SOAPAction", '"' + soapAction.toUtf8() + '"'}},
            Timeouts, SoapEnvelope::MaxAnswerBytes, OnWait);
    } catch (const ENetError& e) {
        throw ESoapError(e.Message());
    }
    // The body is read even for an error status, because a SOAP fault comes with an error status
    // and its faultstring says more than the number.
    const bool ok = response.status >= 200 && response.status <= 299;
    try {
        const QString text = SoapEnvelope::ReturnText(response.body);
        if (!ok)
            throw ESoapError(QStringLiteral("El servidor respondió con el estado HTTP %1.").arg(response.status),
                QString(), response.status);
        return text;
    } catch (const ESoapError& e) {
        // The HTTP status is attached to every rethrown error. With a 2xx status the parse error
        // stands; with a fault, its text and code stand.
        if (ok || !e.FaultCode().isEmpty())
            throw ESoapError(e.Message(), e.FaultCode(), response.status);
        // An error status without a fault: the status says more than the body.
        throw ESoapError(QStringLiteral("El servidor respondió con el estado HTTP %1.").arg(response.status),
            QString(), response.status);
    }
}

std::shared_ptr<IwsKVZ> GetIwsKVZ(bool UseWSDL, const QString& pAddr, std::shared_ptr<THTTPRIO> HTTPRIO)
{
    const QString wsdl = configuracionServer->WS_WSDL();
    const QString url = configuracionServer->WS_URL();
    QString addr = pAddr;
    // An empty pAddr picks the configured address by mode.
    if (addr.isEmpty())
        addr = UseWSDL ? wsdl : url;
    if (!HTTPRIO)
        HTTPRIO = std::make_shared<THTTPRIO>();
    // In WSDL mode URL is left as it is. A given client whose URL is already set keeps posting to
    // that URL, since endpoint reads the WSDL only while URL is empty.
    if (UseWSDL) {
        HTTPRIO->WSDLLocation = addr;
        HTTPRIO->Service = wsKVZ::Service;
        HTTPRIO->Port = wsKVZ::Port;
    } else {
        HTTPRIO->URL = addr;
    }
    return AsIwsKVZ(std::move(HTTPRIO));
}

std::shared_ptr<IwsKVZ> AsIwsKVZ(std::shared_ptr<THTTPRIO> HTTPRIO)
{
    return std::make_shared<TwsKVZProxy>(std::move(HTTPRIO));
}
