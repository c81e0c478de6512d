#pragma once

#include "HttpClient.h"
#include "SoapEnvelope.h"

#include <QString>

#include <memory>

class TNotaPedido;

// The distributor's web service. Every operation is one blocking SOAP call
// on the calling thread; a transport failure, an HTTP error status, a SOAP
// fault or an unreadable reply throws ESoapError with its text.
class IwsKVZ {
public:
    virtual ~IwsKVZ() = default;

    // The stock state of an article (ARTICULO.ID_ARTICULO), as the service
    // words it.
    virtual QString ConsultarStock(int pIdArticulo) = 0;
    // The packages pending after pNumero: "" or numbers joined by "|".
    virtual QString ConsultarActualizacion(int pNumero) = 0;
    // "S" when the order was accepted, else the service's reason.
    virtual QString GenerarNotaDePedido(const TNotaPedido& pNotaPedido) = 0;
};

// Wire constants of the interface.
namespace wsKVZ {
inline const QString Namespace = QStringLiteral("urn:wsKVZIntf-IwsKVZ");
inline const QString SoapActionPrefix = QStringLiteral("urn:wsKVZIntf-IwsKVZ#");
inline const QString NotaPedidoNamespace = QStringLiteral("urn:ClasesNotaPedido");
inline const QString Service = QStringLiteral("IwsKVZservice");
inline const QString Port = QStringLiteral("IwsKVZPort");
} // namespace wsKVZ

// The SOAP HTTP client: posts envelopes to URL, or, when WSDLLocation is set
// and URL is empty, to the address that the WSDL document gives for Service
// and Port (read at the first call). Never uses a proxy; the time-outs bound
// every call, so a stalled server ends in an error.
class THTTPRIO {
public:
    QString URL;
    QString WSDLLocation;
    QString Service;
    QString Port;
    HttpTimeouts Timeouts;
    // Called while a call waits on the server (HttpWait): false ends the
    // call with EAbort. None: the call waits within Timeouts.
    HttpWait OnWait;

    // Posts one request with its SOAP action and returns the return value's
    // text (see SoapEnvelope::ReturnText). Throws ESoapError, or EAbort when
    // OnWait ended the call.
    QString Invoke(const QString& soapAction, const QByteArray& envelope);

private:
    QString endpoint();
};

// The interface over a client bound already; the interface shares it.
std::shared_ptr<IwsKVZ> AsIwsKVZ(std::shared_ptr<THTTPRIO> HTTPRIO);

// Binds a SOAP client to an address and hands back the interface; it never
// contacts the server. Reads WS_WSDL and then WS_URL of the system
// configuration on every call (a NULL column shows "Configuración de sistema
// incompleta." and aborts silently). An empty pAddr takes WS_WSDL in WSDL mode
// and WS_URL otherwise. A given client is shared by the interface; without one
// a new client with the default time-outs is made.
std::shared_ptr<IwsKVZ> GetIwsKVZ(bool UseWSDL = false, const QString& pAddr = QString(),
    std::shared_ptr<THTTPRIO> HTTPRIO = nullptr);
