#pragma once

#include "Field.h"

#include <QString>

class TIBDatabase;
class TIBTransaction;

// What one column of a table can hold, as the database declares it, so that
// a window can refuse a value before the engine does.
//
// Exact columns (NUMERIC, DECIMAL, the integers) hold what their storage
// integer holds at their scale: NUMERIC(18,8) up to 92233720368.54775807,
// NUMERIC(9,4) up to 214748.3647. Floating-point columns hold any finite
// value of their width. Text columns hold Length characters.
struct TColumnLimit {
    // False when the table has no such column: every finite value fits then.
    bool Known = false;
    // ftString for text, ftBCD for an exact column with decimals,
    // ftSmallint/ftInteger/ftLargeint without, ftFloat for float and double.
    TFieldType DataType = TFieldType::ftUnknown;
    int Scale = 0;          // decimals of an exact column
    int Length = 0;         // characters of a text column
    qint64 MaxScaled = 0;   // exact: the largest |value| x 10^Scale stored
    double MaxFloat = 0;    // floating point: the largest magnitude stored

    bool Exact() const;
    // True when the column can store `v` (after the rounding to its scale a
    // value goes through on its way to an exact column).
    bool Fits(double v) const;
    // `v` as an exact column stores it: rounded to its scale, halves to
    // even, as a bound parameter is; unchanged for other columns. For values
    // that fit.
    double Round(double v) const;
    // The largest magnitude, cut (never rounded up) to `decimals` decimals
    // and scaled by 10^decimals, for messages.
    qint64 MaxScaledAt(int decimals) const;
};

// Reads the declared type of `table`.`column` (names as stored, upper case)
// from the system tables, in an active `transaction`.
TColumnLimit ReadColumnLimit(TIBDatabase& db, TIBTransaction& transaction, const QString& table,
                             const QString& column);
