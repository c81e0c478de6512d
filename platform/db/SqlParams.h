#pragma once

#include <QString>
#include <QStringList>

// A statement with ":name" parameters turned into the engine's "?" markers.
// Names are matched case-insensitively; a name may appear more than once.
struct TranslatedSql {
    QString sql;          // the text with every :name replaced by ?
    QStringList markers;  // the name of each ? in order (repeats kept, as written)
};

// Replaces each ":name" (a letter or '_' then letters, digits, '_' or '$';
// or a double-quoted name after the colon) by "?". Text inside string
// literals, double-quoted identifiers and comments (-- and /* */) is left
// as it is.
TranslatedSql TranslateParams(const QString& sql);

// The marker of a text parameter typed to the text's own length,
// "cast(:name as varchar(N))". Without the cast the engine types the marker
// after the column it is compared with, and a longer text is refused as a
// truncation instead of simply finding nothing.
QString TextParamOfLength(const QString& name, const QString& value);
