/*
 * Implements column access and the exact-decimal arithmetic behind it. Each TField reads its value
 * by index through TDataSet::FieldValue and turns the canonical QVariant into the type a getter
 * asks for. Each setter first passes its argument through ToCanonical for the field's definition,
 * then hands it via set() to TDataSet::SetFieldValue, which is followed by OnChange. ftBCD values
 * travel as qlonglong scaled by 10^Scale. ScaledToString, ScaledFromString, Rescale and
 * ScaledFromDouble move them between text, doubles and other scales, rounding half to even and
 * throwing EConvertError when a result does not fit 64 bits.
 */
#include "Field.h"

#include "DataSet.h"
#include "IBError.h"

#include <cmath>
#include <limits>

const char* FieldTypeName(TFieldType t) {
    switch (t) {
    case TFieldType::ftString: return "String";
    case TFieldType::ftSmallint: return "Smallint";
    case TFieldType::ftInteger: return "Integer";
    case TFieldType::ftLargeint: return "Largeint";
    case TFieldType::ftBCD: return "BCD";
    case TFieldType::ftFloat: return "Float";
    case TFieldType::ftDate: return "Date";
    case TFieldType::ftTime: return "Time";
    case TFieldType::ftDateTime: return "DateTime";
    case TFieldType::ftBoolean: return "Boolean";
    case TFieldType::ftMemo: return "Memo";
    case TFieldType::ftBlob: return "Blob";
    // ftUnknown, and any value outside the listed kinds, reads as "Unknown".
    default: return "Unknown";
    }
}

// Returns 1 for n of zero or less, which lets callers pass a scale of 0 directly.
static qint64 pow10(int n) {
    qint64 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

QString ScaledToString(qint64 value, int scale) {
    if (scale <= 0) return QString::number(value);
    const bool neg = value < 0;
    // Work on the unsigned magnitude so that the minimum value survives.
    quint64 mag = neg ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    // The integer and fraction parts are split on the magnitude. For example, value -1205 at scale
    // 3 gives ip 1 and fp 205, which yields "-1.205".
    const quint64 p = static_cast<quint64>(pow10(scale));
    const quint64 ip = mag / p;
    quint64 fp = mag % p;
    int digits = scale;
    // Trailing zeros of the fraction are dropped: 12500 at scale 3 leaves fp 5 with one digit
    // ("12.5"), and 3000 at scale 3 runs digits down to 0 ("3").
    while (digits > 0 && fp % 10 == 0) { fp /= 10; --digits; }
    QString s = neg ? QStringLiteral("-") : QString();
    s += QString::number(ip);
    // The remaining digits are left-padded with zeros so that leading fraction zeros survive: 1005
    // at scale 3 gives fp 5 padded to "005", which yields "1.005".
    if (digits > 0) s += QLatin1Char('.') + QStringLiteral("%1").arg(fp, digits, 10, QLatin1Char('0'));
    return s;
}

// C++ division truncates toward zero and r takes the sign of v, so the tie test uses |r|. With d =
// 10: 25 gives 2 (q already even), 35 gives 4, and -35 gives -4. The divisor must be positive.
static qint64 divRoundHalfEven(qint64 v, qint64 d) {
    qint64 q = v / d;
    const qint64 r = v % d;
    const qint64 twice = (r < 0 ? -r : r) * 2;
    if (twice > d || (twice == d && (q % 2 != 0))) q += (v < 0 ? -1 : 1);
    return q;
}

qint64 Rescale(qint64 value, int fromScale, int toScale) {
    if (toScale == fromScale) return value;
    if (toScale > fromScale) {
        const qint64 m = pow10(toScale - fromScale);
        // The bounds are checked before multiplying, so an overflow throws instead of wrapping.
        // Rescale(125, 1, 3) gives 12500, while Rescale(125, 2, 1) divides by 10 and rounds 12.5
        // down to the even 12.
        if (value > std::numeric_limits<qint64>::max() / m || value < std::numeric_limits<qint64>::min() / m)
            throw EConvertError(QStringLiteral("Numeric value out of range"));
        return value * m;
    }
    return divRoundHalfEven(value, pow10(fromScale - toScale));
}

std::optional<qint64> TryScaledFromDouble(double v, int scale) {
    // The scaling is exact only when v*10^scale is representable; 0.125 at scale 2 gives exactly
    // 12.5, which rounds to 12.
    const double scaled = std::nearbyint(v * static_cast<double>(pow10(scale)));  // default rounding: half to even
    // 2^63 is the first double a 64-bit integer cannot hold.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9223372036854775808.0) return std::nullopt;
    return static_cast<qint64>(scaled);
}

qint64 ScaledFromDouble(double v, int scale) {
    const std::optional<qint64> scaled = TryScaledFromDouble(v, scale);
    if (!scaled) throw EConvertError(QStringLiteral("Numeric value out of range"));
    return *scaled;
}

double DoubleFromScaled(qint64 value, int scale) {
    // This is an approximation: values beyond 2^53 lose low digits.
    return static_cast<double>(value) / static_cast<double>(pow10(scale));
}

qint64 ScaledFromString(const QString& text, int scale) {
    // Digits are accumulated into one integer, ignoring the point, while fracDigits counts those
    // after the first '.' or ','. Rescale then moves the result to the requested scale: "12,345"
    // at scale 2 is 12345 with 3 fraction digits, and rounds half to even to 1234.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) neg = t[i++] == QLatin1Char('-');
    qint64 value = 0;
    int fracDigits = 0;
    bool seenPoint = false, anyDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit()) {
            anyDigit = true;
            // This bound guarantees that value*10 + 9 still fits, so overlong digit strings throw
            // rather than wrap.
            if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
                throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(text));
            value = value * 10 + c.digitValue();
            if (seenPoint) ++fracDigits;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !seenPoint) {
            seenPoint = true;
        } else {
            // A second separator, inner spaces, or any other character rejects the whole text.
            throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(text));
        }
    }
    // An empty string, a bare sign, or a lone separator has no digit and throws; "1." and ".5" are
    // accepted.
    if (!anyDigit) throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(text));
    const qint64 r = Rescale(value, fracDigits, scale);
    // The sign is applied after rescaling, so "-7" at scale 2 becomes 700 and then -700.
    return neg ? -r : r;
}

TField::TField(TDataSet* dataSet, int index, TFieldDef def)
    : m_dataSet(dataSet), m_index(index), m_def(std::move(def)) {}

QVariant TField::Value() const { return m_dataSet->FieldValue(m_index); }

// NULL is held as an invalid QVariant, so validity alone decides.
bool TField::IsNull() const { return !Value().isValid(); }

// The same dd/MM/yyyy pattern is used when parsing text in ToCanonical and AsDateTime, so a date
// written by AsString reads back.
static QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QString TField::AsString() const {
    const QVariant v = Value();
    if (!v.isValid()) return QString();
    switch (m_def.DataType) {
    // An ftBCD value of 12345 with Scale 2 reads as "123.45".
    case TFieldType::ftBCD: return ScaledToString(v.toLongLong(), m_def.Scale);
    case TFieldType::ftFloat: return QString::number(v.toDouble(), 'g', 15);
    case TFieldType::ftDate: return dateText(v.toDate());
    case TFieldType::ftTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case TFieldType::ftDateTime: {
        const QDateTime dt = v.toDateTime();
        return dateText(dt.date()) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case TFieldType::ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Blob bytes are read as Latin-1, one character per byte.
    case TFieldType::ftBlob: return QString::fromLatin1(v.toByteArray());
    default: return v.toString();
    }
}

qint64 TField::AsInt64() const {
    const QVariant v = Value();
    if (!v.isValid()) return 0;
    switch (m_def.DataType) {
    // Scaling down to 0 rounds half to even, so 250 at Scale 2 gives 2 and 350 gives 4.
    case TFieldType::ftBCD: return Rescale(v.toLongLong(), m_def.Scale, 0);
    // llround rounds halves away from zero (2.5 gives 3), which differs from the ftBCD path above.
    case TFieldType::ftFloat: return static_cast<qint64>(std::llround(v.toDouble()));
    case TFieldType::ftString:
    case TFieldType::ftMemo: {
        bool ok = false;
        // Only whole-number text parses: "12.0" or "1,5" throws.
        const qint64 r = v.toString().trimmed().toLongLong(&ok);
        if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return r;
    }
    case TFieldType::ftBoolean: return v.toBool() ? 1 : 0;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: return v.toLongLong();
    default:
        throw EConvertError(QStringLiteral("Field '%1' cannot be read as a number").arg(m_def.Name));
    }
}

// The value is read at 64 bits first, then rejected if it lies outside int.
int TField::AsInteger() const {
    const qint64 v = AsInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EConvertError(QStringLiteral("Value of field '%1' is out of the integer range").arg(m_def.Name));
    return static_cast<int>(v);
}

double TField::AsFloat() const {
    const QVariant v = Value();
    if (!v.isValid()) return 0.0;
    switch (m_def.DataType) {
    case TFieldType::ftBCD: return DoubleFromScaled(v.toLongLong(), m_def.Scale);
    case TFieldType::ftString:
    case TFieldType::ftMemo: {
        QString s = v.toString().trimmed();
        // A comma is turned into a point, so both "1,5" and "1.5" read as 1.5.
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double r = s.toDouble(&ok);
        if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return r;
    }
    case TFieldType::ftFloat:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: return v.toDouble();
    default:
        throw EConvertError(QStringLiteral("Field '%1' cannot be read as a number").arg(m_def.Name));
    }
}

qint64 TField::AsScaled(int scale) const {
    const QVariant v = Value();
    if (!v.isValid()) return 0;
    switch (m_def.DataType) {
    // The exact path: 12345 at Scale 2, asked for at scale 4, gives 1234500.
    case TFieldType::ftBCD: return Rescale(v.toLongLong(), m_def.Scale, scale);
    case TFieldType::ftFloat: return ScaledFromDouble(v.toDouble(), scale);
    case TFieldType::ftString:
    case TFieldType::ftMemo: return ScaledFromString(v.toString(), scale);
    // Every other kind goes through AsInt64, so booleans give 0 or 10^scale and dates throw.
    default: return Rescale(AsInt64(), 0, scale);
    }
}

bool TField::AsBoolean() const {
    const QVariant v = Value();
    if (!v.isValid()) return false;
    if (m_def.DataType == TFieldType::ftString || m_def.DataType == TFieldType::ftMemo) {
        const QString s = v.toString().trimmed().toUpper();
        // Only these words read as true; any other text, including "FALSE" or garbage, is false
        // and never throws.
        return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("S") ||
               s == QLatin1String("Y") || s == QLatin1String("1");
    }
    // Numeric kinds go through AsInt64's rounding, so an ftBCD 0.40 (40 at Scale 2) rounds to 0
    // and reads false; dates throw.
    return m_def.DataType == TFieldType::ftBoolean ? v.toBool() : AsInt64() != 0;
}

QDateTime TField::AsDateTime() const {
    const QVariant v = Value();
    if (!v.isValid()) return QDateTime();
    switch (m_def.DataType) {
    case TFieldType::ftDateTime: return v.toDateTime();
    case TFieldType::ftDate: return QDateTime(v.toDate(), QTime(0, 0));
    // A time alone gets the fixed date 30 December 1899.
    case TFieldType::ftTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    case TFieldType::ftString: {
        const QString s = v.toString().trimmed();
        // Three forms are tried in turn: date with time, date alone at midnight, then ISO 8601.
        // ftMemo is not parsed here and falls through to the default throw.
        QDateTime dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!dt.isValid()) dt = QDateTime(QDate::fromString(s, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
        if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid()) throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
        return dt;
    }
    default:
        throw EConvertError(QStringLiteral("Field '%1' cannot be read as a date").arg(m_def.Name));
    }
}

// The value is checked for NULL first, then taken through AsDateTime, so string fields parse the
// same way there.
QDate TField::AsDate() const { return IsNull() ? QDate() : AsDateTime().date(); }

QTime TField::AsTime() const { return IsNull() ? QTime() : AsDateTime().time(); }

QByteArray TField::AsBytes() const {
    const QVariant v = Value();
    if (!v.isValid()) return QByteArray();
    // Byte arrays pass unchanged; every other kind is rendered by AsString and encoded as UTF-8.
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return AsString().toUtf8();
}

QVariant TField::ToCanonical(const TFieldDef& def, const QVariant& v) {
    // Both invalid and null variants become NULL.
    if (!v.isValid() || v.isNull()) return QVariant();
    const int t = v.typeId();
    const bool isText = t == QMetaType::QString;
    // Shared by the integer, largeint and ftBCD branches: text must be a whole number, doubles
    // round half away from zero, and anything QVariant cannot turn into a number throws.
    auto asInt64 = [&]() -> qint64 {
        if (isText) {
            bool ok = false;
            const qint64 r = v.toString().trimmed().toLongLong(&ok);
            if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
            return r;
        }
        if (t == QMetaType::Double || t == QMetaType::Float) return std::llround(v.toDouble());
        bool ok = false;
        const qint64 r = v.toLongLong(&ok);
        if (!ok) throw EConvertError(QStringLiteral("Invalid value for field '%1'").arg(def.Name));
        return r;
    };
    switch (def.DataType) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        // Doubles (15 significant digits) and dates (dd/MM/yyyy) are written in the same formats
        // AsString produces; anything else uses QVariant::toString.
        if (t == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
        if (t == QMetaType::QDate) return dateText(v.toDate());
        return v.toString();
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: {
        const qint64 r = asInt64();
        // Smallint and integer share the same int range check.
        if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
            throw EConvertError(QStringLiteral("Value out of range for field '%1'").arg(def.Name));
        return static_cast<int>(r);
    }
    case TFieldType::ftLargeint: return static_cast<qlonglong>(asInt64());
    case TFieldType::ftBCD:
        // Text is parsed exactly and doubles round half to even at the field's scale; other values
        // are taken as whole numbers and scaled up, so the integer 3 at Scale 2 is stored as 300.
        if (isText) return static_cast<qlonglong>(ScaledFromString(v.toString(), def.Scale));
        if (t == QMetaType::Double || t == QMetaType::Float)
            return static_cast<qlonglong>(ScaledFromDouble(v.toDouble(), def.Scale));
        return static_cast<qlonglong>(Rescale(asInt64(), 0, def.Scale));
    case TFieldType::ftFloat:
        if (isText) {
            QString s = v.toString().trimmed();
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
            return d;
        }
        return v.toDouble();
    case TFieldType::ftDate:
        if (t == QMetaType::QDateTime) return v.toDateTime().date();
        if (isText) {
            // Date text must be dd/MM/yyyy; unlike AsDateTime, ISO text is not tried.
            const QDate d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(v.toString()));
            return d;
        }
        return v.toDate();
    case TFieldType::ftTime:
        if (t == QMetaType::QDateTime) return v.toDateTime().time();
        return v.toTime();
    case TFieldType::ftDateTime:
        if (t == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        if (isText) {
            QDateTime dt = QDateTime::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            // Date-time text falls back to a date alone at midnight, but not to ISO.
            if (!dt.isValid()) dt = QDateTime(QDate::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
            if (!dt.isValid()) throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(v.toString()));
            return dt;
        }
        return v.toDateTime();
    case TFieldType::ftBoolean:
        if (isText) {
            const QString s = v.toString().trimmed().toUpper();
            // TRUE, T, S and 1 store true; any other text, including Y, stores false.
            return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("S") || s == QLatin1String("1");
        }
        return v.toBool();
    case TFieldType::ftBlob:
        // Text destined for a blob is stored as its UTF-8 bytes.
        if (isText) return v.toString().toUtf8();
        return v.toByteArray();
    default:
        // Values of an unknown kind are stored unchanged.
        return v;
    }
}

void TField::set(QVariant canonical) {
    // OnChange runs only after SetFieldValue returns, so a throwing store never fires it.
    m_dataSet->SetFieldValue(m_index, std::move(canonical));
    if (OnChange) OnChange(*this);
}

void TField::SetValue(const QVariant& v) { set(ToCanonical(m_def, v)); }
void TField::SetAsString(const QString& v) { set(ToCanonical(m_def, QVariant(v))); }
void TField::SetAsInteger(int v) { set(ToCanonical(m_def, QVariant(v))); }
void TField::SetAsInt64(qint64 v) { set(ToCanonical(m_def, QVariant(static_cast<qlonglong>(v)))); }
void TField::SetAsFloat(double v) { set(ToCanonical(m_def, QVariant(v))); }
void TField::SetAsBoolean(bool v) { set(ToCanonical(m_def, QVariant(v))); }
// An invalid date, time or date-time is stored as NULL instead of being converted.
void TField::SetAsDate(const QDate& v) { set(v.isValid() ? ToCanonical(m_def, QVariant(v)) : QVariant()); }
void TField::SetAsTime(const QTime& v) { set(v.isValid() ? ToCanonical(m_def, QVariant(v)) : QVariant()); }
void TField::SetAsDateTime(const QDateTime& v) { set(v.isValid() ? ToCanonical(m_def, QVariant(v)) : QVariant()); }
void TField::SetAsBytes(const QByteArray& v) { set(ToCanonical(m_def, QVariant(v))); }
// Clear bypasses ToCanonical and stores NULL directly.
void TField::Clear() { set(QVariant()); }

void TField::SetAsScaled(qint64 value, int scale) {
    switch (m_def.DataType) {
    // Exact rescaling: 12345 at scale 3 into a Scale 2 field gives 12.345, which rounds half to
    // even to 1234.
    case TFieldType::ftBCD: set(static_cast<qlonglong>(Rescale(value, scale, m_def.Scale))); break;
    // Floats get the approximate quotient.
    case TFieldType::ftFloat: set(static_cast<double>(value) / static_cast<double>(pow10(scale))); break;
    case TFieldType::ftString:
    // Strings receive the exact text: 12345 at scale 3 becomes "12.345".
    case TFieldType::ftMemo: set(ScaledToString(value, scale)); break;
    // Other kinds take the value rounded half to even to a whole number, then converted to the
    // field's type.
    default: set(ToCanonical(m_def, QVariant(static_cast<qlonglong>(Rescale(value, scale, 0)))));
    }
}
