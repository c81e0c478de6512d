/*
 * Converts between QString and a connection's bytes: UTF-8 both ways, otherwise one byte per
 * UTF-16 unit, refusing any unit above 0xFF instead of substituting it.
 */
#include "TextCodec.h"

#include "IBError.h"

bool CanEncode(QChar c, TextEncoding enc) {
    return enc == TextEncoding::Utf8 || c.unicode() <= 0xFF;
}

QByteArray encodeText(const QString& text, TextEncoding enc, const QString& what) {
    if (enc == TextEncoding::Utf8) return text.toUtf8();
    // Sized to text.size() because each unit becomes exactly one byte.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!CanEncode(text.at(i), enc)) {
            throw EDatabaseError(
                QStringLiteral("El texto de '%1' contiene el carácter '%2' (U+%3), que no se puede "
                               "guardar con el juego de caracteres ISO8859_1.")
                    .arg(what, text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1))
                    .arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')));
        }
        // For example 'é' (U+00E9) becomes byte 0xE9.
        d[i] = static_cast<char>(c);
    }
    return out;
}

QString decodeText(const char* data, qsizetype size, TextEncoding enc) {
    return enc == TextEncoding::Utf8 ? QString::fromUtf8(data, size) : QString::fromLatin1(data, size);
}
