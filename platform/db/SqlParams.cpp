/*
 * Rewrites a statement's :name parameters as ? markers in one left-to-right pass, copying quoted
 * text and comments unchanged so that a colon inside them is never taken for a parameter.
 */
#include "SqlParams.h"

#include <algorithm>

static bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
static bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

TranslatedSql TranslateParams(const QString& sql) {
    TranslatedSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Appends sql[i, end) unchanged and moves i to end.
    auto copyUntil = [&](qsizetype end) {
        out.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quotes double themselves inside a literal or identifier.
            qsizetype j = i + 1;
            // A doubled quote stays inside: in 'it''s' the pair is skipped; an unclosed quote runs
            // to the end.
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) { j += 2; continue; }
                    ++j;
                    break;
                }
                ++j;
            }
            copyUntil(j);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // Stops before the newline, which the final branch then copies.
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql.at(i + 1))) {
            // For ":id$2 = 1" the marker is "id$2" and the text becomes "? = 1"; a lone ':' or
            // ":1" falls through and is copied.
            qsizetype j = i + 2;
            while (j < n && isNameChar(sql.at(j))) ++j;
            out.markers.append(sql.mid(i + 1, j - i - 1));
            out.sql += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char(':') && i + 2 < n && sql.at(i + 1) == QLatin1Char('"')) {
            // The marker is the name without its quotes; with no closing quote the rest is copied
            // unchanged.
            const qsizetype close = sql.indexOf(QLatin1Char('"'), i + 2);
            if (close < 0) { copyUntil(n); continue; }
            out.markers.append(sql.mid(i + 2, close - i - 2));
            out.sql += QLatin1Char('?');
            i = close + 1;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

QString TextParamOfLength(const QString& name, const QString& value) {
    // Counts UTF-16 units: "abc" gives varchar(3), and an empty value still gets varchar(1).
    return QStringLiteral("cast(:%1 as varchar(%2))").arg(name).arg(std::max<qsizetype>(value.size(), 1));
}
