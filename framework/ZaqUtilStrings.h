#pragma once

#include <QString>

// Text helpers shared by both programs. Counts are unsigned 16-bit: a negative
// count given by a caller arrives modulo 65536, as a large one.

// The first text when the flag is set, otherwise the second.
QString IIfStr(bool flag, const QString& whenTrue, const QString& whenFalse);

// The first n characters; the whole text when it is shorter; empty for 0.
QString LeftChars(const QString& text, quint16 n);

// The last n characters; the whole text when it is shorter; empty for 0.
QString RightChars(const QString& text, quint16 n);
