/*
 * Builds SOAP requests in encoded style, where each value carries an xsi:type, and reads the
 * return value out of a reply. Writer wraps a QXmlStreamWriter: begin opens Envelope, Body and the
 * operation element, scalar writes one typed element, and end closes the three, so every request
 * is begin, parameters, end. A reply is parsed into a small Node tree under a depth limit.
 * ReturnText then turns a Fault into ESoapError, or returns the text of the response's first
 * child, following a local href.
 */
#include "SoapEnvelope.h"

#include "ClasesNotaPedido.h"

#include <QLocale>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <memory>
#include <vector>

namespace SoapEnvelope {

namespace {

const QString kEnvPrefix = QStringLiteral("SOAP-ENV");
const QString kEncPrefix = QStringLiteral("SOAP-ENC");

QString xsdDouble(double value)
{
    // XML Schema spells the special doubles NaN, INF and -INF. QString::number ignores the locale,
    // so 12.5 gives "12.5" even where the comma is the decimal mark.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // The shortest text that reads back as the same double, with a '.'.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

class Writer {
public:
    explicit Writer(QByteArray* out) : m_xml(out) {}

    void begin(const QString& ns, const QString& operation)
    {
        // The message is written on one line with no indentation whitespace between elements.
        m_xml.setAutoFormatting(false);
        m_xml.writeStartDocument();
        // The prefixes are fixed because xsi:type values such as "xsd:int" and "SOAP-ENC:Array"
        // are plain text. The writer cannot rewrite them, so each prefix must be declared under
        // exactly that name.
        m_xml.writeNamespace(EnvelopeNs, kEnvPrefix);
        m_xml.writeNamespace(XsdNs, QStringLiteral("xsd"));
        m_xml.writeNamespace(XsiNs, QStringLiteral("xsi"));
        m_xml.writeNamespace(EncodingNs, kEncPrefix);
        m_xml.writeStartElement(EnvelopeNs, QStringLiteral("Envelope"));
        m_xml.writeStartElement(EnvelopeNs, QStringLiteral("Body"));
        m_xml.writeAttribute(EnvelopeNs, QStringLiteral("encodingStyle"), EncodingNs);
        // NS1 binds the service namespace for the operation element.
        m_xml.writeNamespace(ns, QStringLiteral("NS1"));
        m_xml.writeStartElement(ns, operation);
    }

    void end()
    {
        m_xml.writeEndElement(); // operation
        m_xml.writeEndElement(); // Body
        m_xml.writeEndElement(); // Envelope
        m_xml.writeEndDocument();
    }

    void scalar(const QString& name, const QString& xsdType, const QString& text)
    {
        m_xml.writeStartElement(name);
        m_xml.writeAttribute(XsiNs, QStringLiteral("type"), QStringLiteral("xsd:") + xsdType);
        characters(text);
        m_xml.writeEndElement();
    }
    void integer(const QString& name, int value) { scalar(name, QStringLiteral("int"), QString::number(value)); }
    void real(const QString& name, double value) { scalar(name, QStringLiteral("double"), xsdDouble(value)); }
    void text(const QString& name, const QString& value) { scalar(name, QStringLiteral("string"), value); }

    QXmlStreamWriter& xml() { return m_xml; }

private:
    // A carriage return travels as a character reference: a parser turns a
    // literal CR LF into LF. Control characters that XML cannot carry become
    // a blank rather than making the message unwritable.
    void characters(const QString& text)
    {
        // Control characters other than tab, LF and CR become blanks, so "a\x01b" is written as "a
        // b".
        QString limpio = text;
        for (QChar& c : limpio)
            if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                c = QLatin1Char(' ');
        // "a\r\nb" splits into "a" and "\nb", written as a, &#13;, then the LF and b, so the CR
        // survives parsing.
        const QStringList partes = limpio.split(QLatin1Char('\r'));
        for (qsizetype i = 0; i < partes.size(); ++i) {
            if (i > 0)
                m_xml.writeEntityReference(QStringLiteral("#13"));
            // Empty parts are skipped, so a lone "\r" writes only the reference.
            if (!partes[i].isEmpty())
                m_xml.writeCharacters(partes[i]);
        }
    }

    QXmlStreamWriter m_xml;
};

// A small element tree: enough to follow hrefs and find values by namespace.
struct Node {
    QString ns;
    QString name;
    QXmlStreamAttributes attributes;
    // Only the element's own character data, appended in document order, including whitespace
    // between child elements.
    QString text;
    std::vector<std::unique_ptr<Node>> children;

    // Returns the first child with this exact namespace and local name, or nullptr.
    const Node* child(const QString& childNs, const QString& childName) const
    {
        for (const auto& c : children)
            if (c->ns == childNs && c->name == childName)
                return c.get();
        return nullptr;
    }
    // An unqualified child, or one in any namespace when none matches so.
    const Node* plainChild(const QString& childName) const
    {
        // Fault children are matched unqualified first, then by local name in any namespace.
        if (const Node* n = child(QString(), childName))
            return n;
        for (const auto& c : children)
            if (c->name == childName)
                return c.get();
        return nullptr;
    }
    // Depth-first search in document order, including this node, so the first element with that id
    // wins. The recursion is bounded by the parse depth limit.
    const Node* findId(const QString& id) const
    {
        if (attributes.value(QStringLiteral("id")) == id)
            return this;
        for (const auto& c : children)
            if (const Node* found = c->findId(id))
                return found;
        return nullptr;
    }
};

std::unique_ptr<Node> parse(const QByteArray& body)
{
    QXmlStreamReader reader(body);
    std::unique_ptr<Node> root;
    // Elements not yet closed, innermost last. These are raw pointers into the tree that root
    // owns.
    std::vector<Node*> open;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // The tree is walked and freed recursively: a hostile depth must
            // end here, not in a stack overflow.
            if (open.size() >= size_t(MaxAnswerDepth))
                throw ESoapError(QStringLiteral("La respuesta del servidor anida sus elementos a más de %1 niveles.")
                                     .arg(MaxAnswerDepth));
            auto node = std::make_unique<Node>();
            node->ns = reader.namespaceUri().toString();
            node->name = reader.name().toString();
            node->attributes = reader.attributes();
            Node* raw = node.get();
            if (open.empty())
                root = std::move(node);
            else
                open.back()->children.push_back(std::move(node));
            open.push_back(raw);
        } else if (reader.isEndElement()) {
            open.pop_back();
        } else if (reader.isCharacters() && !open.empty()) {
            // Text may arrive in several pieces (entity references, CDATA), so it is appended.
            // Whitespace between elements also lands here, which is why fault texts are trimmed.
            open.back()->text += reader.text();
        }
    }
    // No root means an empty body, reported as "vacía".
    if (reader.hasError() || !root)
        throw ESoapError(QStringLiteral("La respuesta del servidor no es un XML válido: %1")
                             .arg(reader.hasError() ? reader.errorString() : QStringLiteral("vacía")));
    return root;
}

bool isNil(const Node& node)
{
    // "true" and "1" are the two spellings of boolean true in XML Schema.
    const QStringView nil = node.attributes.value(XsiNs, QStringLiteral("nil"));
    return nil == QLatin1String("true") || nil == QLatin1String("1");
}

} // namespace

// For example, IntRequest(ns, "ConsultarStock", "pIdArticulo", 42) writes
// Envelope/Body/NS1:ConsultarStock/pIdArticulo with xsi:type "xsd:int" and text 42.
QByteArray IntRequest(const QString& ns, const QString& operation, const QString& parameter, int value)
{
    QByteArray out;
    Writer w(&out);
    w.begin(ns, operation);
    w.integer(parameter, value);
    w.end();
    return out;
}

QByteArray NotaPedidoRequest(const QString& ns, const QString& operation, const QString& parameter,
    const TNotaPedido& nota, const QString& notaNs)
{
    QByteArray out;
    Writer w(&out);
    w.begin(ns, operation);
    QXmlStreamWriter& xml = w.xml();
    // Declared before the parameter element so that the type values "NS2:TNotaPedido" and
    // "NS2:TItemsNotaPedido" resolve.
    xml.writeNamespace(notaNs, QStringLiteral("NS2"));
    xml.writeStartElement(parameter);
    xml.writeAttribute(XsiNs, QStringLiteral("type"), QStringLiteral("NS2:TNotaPedido"));
    w.integer(QStringLiteral("CantItems"), nota.CantItems());
    w.text(QStringLiteral("CodigoCliente"), nota.CodigoCliente());
    w.text(QStringLiteral("FechaEmision"), nota.FechaEmision());
    w.text(QStringLiteral("FechaSolic"), nota.FechaSolic());
    w.text(QStringLiteral("Descuento"), nota.Descuento());
    w.real(QStringLiteral("TotalFinal"), nota.TotalFinal());
    w.text(QStringLiteral("Descripcion"), nota.Descripcion());

    const auto& items = nota.Items();
    xml.writeStartElement(QStringLiteral("Items"));
    xml.writeAttribute(XsiNs, QStringLiteral("type"), kEncPrefix + QStringLiteral(":Array"));
    // The array size counts every slot, including unfilled ones, so it matches the number of item
    // elements, while CantItems counts only the filled ones. A note sized 3 with 2 lines gives
    // CantItems 2 and TItemsNotaPedido[3] with one nil item.
    xml.writeAttribute(EncodingNs, QStringLiteral("arrayType"),
        QStringLiteral("NS2:TItemsNotaPedido[%1]").arg(items.size()));
    for (const auto& item : items) {
        xml.writeStartElement(QStringLiteral("item"));
        // An unfilled slot is an empty item element marked nil, with no type.
        if (!item) {
            xml.writeAttribute(XsiNs, QStringLiteral("nil"), QStringLiteral("true"));
            xml.writeEndElement();
            continue;
        }
        xml.writeAttribute(XsiNs, QStringLiteral("type"), QStringLiteral("NS2:TItemsNotaPedido"));
        w.integer(QStringLiteral("IdArticulo"), item->IdArticulo);
        w.real(QStringLiteral("Cantidad"), item->Cantidad);
        w.text(QStringLiteral("Codigo"), item->Codigo);
        w.text(QStringLiteral("Nombre"), item->Nombre);
        w.real(QStringLiteral("Descuento"), item->Descuento);
        w.real(QStringLiteral("PrecioNeto"), item->PrecioNeto);
        w.real(QStringLiteral("PrecioFinal"), item->PrecioFinal);
        w.real(QStringLiteral("Pjeiva"), item->Pjeiva);
        xml.writeEndElement();
    }
    xml.writeEndElement(); // Items

    w.integer(QStringLiteral("IdNombrePrecio"), nota.IdNombrePrecio());
    // TotalNeto is worked out at write time from the filled lines, not stored in the note.
    w.real(QStringLiteral("TotalNeto"), nota.TotalNeto());
    w.integer(QStringLiteral("IdUsuarioWeb"), nota.IdUsuarioWeb());
    w.integer(QStringLiteral("IdLocalidad"), nota.IdLocalidad());
    xml.writeEndElement(); // parameter
    w.end();
    // The writer reports failure only through hasError, so it is checked once, after the whole
    // message.
    if (xml.hasError())
        throw ESoapError(QStringLiteral("No se pudo escribir la nota de pedido."));
    return out;
}

QString ReturnText(const QByteArray& body)
{
    // parse throws for text that is not XML. The root is then checked by namespace and local name,
    // not by prefix.
    const std::unique_ptr<Node> envelope = parse(body);
    if (envelope->ns != EnvelopeNs || envelope->name != QLatin1String("Envelope"))
        throw ESoapError(QStringLiteral("La respuesta del servidor no es un sobre SOAP."));
    const Node* soapBody = envelope->child(EnvelopeNs, QStringLiteral("Body"));
    if (!soapBody || soapBody->children.empty())
        throw ESoapError(QStringLiteral("La respuesta del servidor no trae contenido."));

    // Only the first Body child is read: either a Fault or the operation's response element.
    const Node& first = *soapBody->children.front();
    if (first.ns == EnvelopeNs && first.name == QLatin1String("Fault")) {
        const Node* code = first.plainChild(QStringLiteral("faultcode"));
        const Node* text = first.plainChild(QStringLiteral("faultstring"));
        QString message = text ? text->text.trimmed() : QString();
        if (message.isEmpty())
            message = QStringLiteral("El servidor respondió con un error SOAP sin descripción.");
        // The fault code is kept so that Invoke can tell a SOAP fault from other reply errors when
        // the status is an error.
        throw ESoapError(message, code ? code->text.trimmed() : QString());
    }
    if (first.children.empty())
        throw ESoapError(QStringLiteral("La respuesta del servidor no trae el valor de retorno."));

    // The response's first child is the return value. It may be an empty element with href="#id"
    // whose value sits elsewhere in Body under that id: return href="#1" with an element id="1"
    // holding S gives "S".
    const Node* value = first.children.front().get();
    const QString href = value->attributes.value(QStringLiteral("href")).toString();
    if (!href.isEmpty()) {
        // Only references within this reply are followed.
        if (!href.startsWith(QLatin1Char('#')))
            throw ESoapError(QStringLiteral("La respuesta del servidor remite a un valor externo."));
        // The search starts at Body, so the target may lie outside the response element.
        value = soapBody->findId(href.mid(1));
        if (!value)
            throw ESoapError(QStringLiteral("La respuesta del servidor remite a un valor que no trae."));
    }
    // A nil value reads the same as an empty one.
    if (isNil(*value))
        return QString();
    // Returned untrimmed, unlike fault texts.
    return value->text;
}

} // namespace SoapEnvelope
