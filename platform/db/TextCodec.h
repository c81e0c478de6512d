#pragma once

#include <QByteArray>
#include <QString>

// How text columns travel on a connection. ISO8859_1 (and NONE) carry one
// byte per character; text that Latin-1 cannot hold is refused, never
// replaced by '?'.
enum class TextEncoding { Latin1, Utf8 };

// True when a connection of `enc` carries the character.
bool CanEncode(QChar c, TextEncoding enc);

// Throws EDatabaseError naming `what` when a character has no Latin-1 byte.
QByteArray encodeText(const QString& text, TextEncoding enc, const QString& what);
QString decodeText(const char* data, qsizetype size, TextEncoding enc);
