/*
 * Thin QString wrappers; left and right return the whole text when n exceeds its length.
 */
#include "ZaqUtilStrings.h"

QString IIfStr(bool flag, const QString& whenTrue, const QString& whenFalse)
{
    return flag ? whenTrue : whenFalse;
}

QString LeftChars(const QString& text, quint16 n)
{
    return text.left(n);
}

QString RightChars(const QString& text, quint16 n)
{
    return text.right(n);
}
