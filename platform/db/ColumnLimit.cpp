/*
 * Reads a column's declared type from the database's system tables into a TColumnLimit, then
 * checks and rounds double values against it. Exact columns are checked as a scaled integer
 * against their storage bound, floating-point columns by magnitude, and text or unknown columns
 * accept any finite value.
 */
#include "ColumnLimit.h"

#include "IBQuery.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

// RDB$FIELDS.RDB$FIELD_TYPE
enum : int {
    kSmallint = 7, kInteger = 8, kFloat = 10, kChar = 14, kDouble = 27, kBigint = 16, kVarchar = 37,
};

} // namespace

// Exact columns are the ones whose values are kept as a scaled integer: BCD with decimals, or one
// of the three integer widths.
bool TColumnLimit::Exact() const
{
    return DataType == TFieldType::ftBCD || DataType == TFieldType::ftSmallint || DataType == TFieldType::ftInteger
        || DataType == TFieldType::ftLargeint;
}

bool TColumnLimit::Fits(double v) const
{
    // NaN and infinities are refused even for a column that was not found.
    if (!std::isfinite(v))
        return false;
    if (!Known)
        return true;
    if (Exact()) {
        // The value is scaled to the column's decimals and its magnitude compared with the storage
        // bound. With NUMERIC(9,4), 214748.3647 scales to 2147483647 and fits, but 214748.3648
        // does not. An empty optional means the value could not be scaled, so it does not fit.
        const std::optional<qint64> escalado = TryScaledFromDouble(v, Scale);
        return escalado && std::llabs(*escalado) <= MaxScaled;
    }
    if (DataType == TFieldType::ftFloat)
        return std::fabs(v) <= MaxFloat;
    return true;
}

double TColumnLimit::Round(double v) const
{
    // Only known exact values that fit are rounded, so ScaledFromDouble is never given a value out
    // of range.
    if (!Known || !Exact() || !Fits(v))
        return v;
    return DoubleFromScaled(ScaledFromDouble(v, Scale), Scale);
}

qint64 TColumnLimit::MaxScaledAt(int decimals) const
{
    if (!Exact())
        return std::numeric_limits<qint64>::max();
    // Fewer decimals than the scale: the bound is cut by integer division. NUMERIC(9,4) at 2
    // decimals gives 2147483647 / 100 = 21474836.
    if (decimals <= Scale) {
        qint64 d = 1;
        for (int i = decimals; i < Scale; ++i)
            d *= 10;
        return MaxScaled / d;
    }
    // More decimals than the scale: the bound is multiplied by ten per extra decimal. NUMERIC(9,4)
    // at 6 decimals gives 214748364700.
    qint64 r = MaxScaled;
    for (int i = Scale; i < decimals; ++i) {
        // The result saturates at the qint64 maximum instead of overflowing.
        if (r > std::numeric_limits<qint64>::max() / 10)
            return std::numeric_limits<qint64>::max();
        r *= 10;
    }
    return r;
}

TColumnLimit ReadColumnLimit(TIBDatabase& db, TIBTransaction& transaction, const QString& table,
                             const QString& column)
{
    TIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&transaction);
    q.SetSQL(QStringLiteral("select f.rdb$field_type, f.rdb$field_scale, f.rdb$character_length "
                            "from rdb$relation_fields rf "
                            "join rdb$fields f on (f.rdb$field_name = rf.rdb$field_source) "
                            "where (rf.rdb$relation_name = :tabla) and (rf.rdb$field_name = :columna)"));
    q.ParamByName(QStringLiteral("tabla")).SetAsString(table);
    q.ParamByName(QStringLiteral("columna")).SetAsString(column);
    q.Open();
    TColumnLimit l;
    // No such column: the limit stays unknown, and every finite value fits.
    if (q.IsEmpty())
        return l;
    l.Known = true;
    const int tipo = q.Fields(0).AsInteger();
    // The stored scale is negated, so a stored -2 becomes 2 decimals. A non-negative stored scale
    // is clamped to 0 below.
    const int escala = -q.Fields(1).AsInteger();
    switch (tipo) {
    case kSmallint:
    case kInteger:
    case kBigint:
        l.Scale = escala > 0 ? escala : 0;
        // The bound is the storage integer's maximum, whatever the declared precision, so
        // NUMERIC(9,4) in a 32-bit integer gets 2147483647.
        l.MaxScaled = tipo == kSmallint  ? std::numeric_limits<qint16>::max()
                      : tipo == kInteger ? std::numeric_limits<qint32>::max()
                                         : std::numeric_limits<qint64>::max();
        // Any decimals make the column BCD; otherwise it is typed by its integer width.
        l.DataType = l.Scale > 0             ? TFieldType::ftBCD
                     : tipo == kSmallint     ? TFieldType::ftSmallint
                     : tipo == kInteger      ? TFieldType::ftInteger
                                             : TFieldType::ftLargeint;
        break;
    case kFloat:
        l.DataType = TFieldType::ftFloat;
        l.MaxFloat = FLT_MAX;
        break;
    case kDouble:
        l.DataType = TFieldType::ftFloat;
        l.MaxFloat = DBL_MAX;
        break;
    case kChar:
    case kVarchar:
        l.DataType = TFieldType::ftString;
        l.Length = q.Fields(2).AsInteger();
        break;
    default:
        // Dates, blobs and the like: no limit a number or text can break here.
        l.Known = false;
        break;
    }
    return l;
}
