#pragma once

#include "Exception.h"

#include <QByteArray>
#include <QString>

class TNotaPedido;

// A web-service call that did not give an answer: a SOAP fault, an HTTP error
// status, a reply that is no readable SOAP response, or no reply at all. The
// message is the fault string or a description of what went wrong.
class ESoapError : public Exception {
public:
    explicit ESoapError(QString message, QString faultCode = {}, int httpStatus = 0)
        : Exception(std::move(message)), m_faultCode(std::move(faultCode)), m_httpStatus(httpStatus) {}

    // The fault's faultcode, empty when the error is no SOAP fault.
    const QString& FaultCode() const { return m_faultCode; }
    // The HTTP status of the reply, 0 when none came.
    int HttpStatus() const { return m_httpStatus; }

private:
    QString m_faultCode;
    int m_httpStatus;
};

// SOAP 1.1 envelopes in RPC style with SOAP encoding: the request element is
// named after the operation, in the interface's namespace, with one child
// named after the parameter; every value carries its xsi:type. Complex values
// are written inline.
namespace SoapEnvelope {

inline const QString EnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString EncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString XsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString XsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Limits on an answer: its size in bytes (bodies beyond it are not read) and
// the depth of its elements. A real answer is a few elements and a short text.
inline constexpr qint64 MaxAnswerBytes = 1024 * 1024;
inline constexpr int MaxAnswerDepth = 64;

// A request with one xsd:int parameter, as utf-8. Texts travel with a
// carriage return as "&#13;"; control characters that XML cannot carry
// (below U+0020 except tab, line feed and carriage return) as blanks.
QByteArray IntRequest(const QString& ns, const QString& operation, const QString& parameter, int value);
// A request whose parameter is an order note (type TNotaPedido of
// notaNs, its lines an encoded array of TItemsNotaPedido).
QByteArray NotaPedidoRequest(const QString& ns, const QString& operation, const QString& parameter,
    const TNotaPedido& nota, const QString& notaNs);

// The text of the response's return value: the first child of the first
// element of the body, or the element its href points at; a nil value gives
// "". Elements are matched by namespace URI, never by prefix. Throws
// ESoapError with the fault string for a SOAP fault, and with a description
// for anything that is not a readable response (elements nested deeper than
// MaxAnswerDepth included).
QString ReturnText(const QByteArray& body);

} // namespace SoapEnvelope
