/*
 * Formats and parses numbers and dates against the single shared TFormatSettings object returned
 * by FormatSettings(). A number is first turned into an exact Decimal of digit strings, taken from
 * the shortest round-trip text of a double or from a scaled integer. It is then rounded half away
 * from zero on those digits and laid out by a pattern split into positive, negative and zero
 * sections. Dates are written by scanning the pattern for runs of one letter, and read back in the
 * day, month and year order that the short date format writes. Every routine reads the separators
 * at the time of the call.
 */
#include "FormatSettings.h"

#include "Clock.h"
#include "Exception.h"

#include <QLocale>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

TFormatSettings& FormatSettings()
{
    // A function-local static, built on the first call; every caller gets the same object, so a
    // change made through the reference is seen by all later calls.
    static TFormatSettings settings;
    return settings;
}

namespace {

// An exact decimal: the digits of the integer part (no leading zeros, empty for
// zero) and of the fraction.
struct Decimal {
    bool negative = false;
    std::string integer;
    std::string fraction;

    bool isZero() const
    {
        // Empty strings count as zero, so a default-constructed Decimal is zero.
        return integer.find_first_not_of('0') == std::string::npos
            && fraction.find_first_not_of('0') == std::string::npos;
    }
};

// Digits and the position of the decimal point within them (may lie outside).
Decimal fromDigits(bool negative, const std::string& digits, long point)
{
    // The point counts digits from the left. For digits "123": point 1 gives 1.23, point -2 gives
    // fraction "00123" (0.00123), and point 5 gives integer "12300".
    Decimal d;
    d.negative = negative;
    const long n = long(digits.size());
    if (point <= 0) {
        d.fraction = std::string(size_t(-point), '0') + digits;
    } else if (point >= n) {
        d.integer = digits + std::string(size_t(point - n), '0');
    } else {
        d.integer = digits.substr(0, size_t(point));
        d.fraction = digits.substr(size_t(point));
    }
    // Leading zeros are stripped so that a zero integer part is the empty string, as isZero and
    // formatWith expect; fraction zeros are kept.
    const size_t first = d.integer.find_first_not_of('0');
    d.integer = first == std::string::npos ? std::string() : d.integer.substr(first);
    return d;
}

// The shortest decimal that reads back as the same double.
Decimal fromDouble(double value)
{
    // Without a format, to_chars writes the shortest text that reads back as the same double, in
    // fixed or scientific form. "2.675" gives digits "2675" with point 1, and "1.5e-07" gives
    // digits "15" with point 1 - 7 = -6, which is 0.00000015.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    const std::string text(buf, res.ptr);
    bool negative = false;
    std::string digits;
    long point = 0;
    long exponent = 0;
    bool seenPoint = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            seenPoint = true;
        } else if (c == 'e' || c == 'E') {
            // The exponent text after 'e' carries its own sign.
            exponent = std::stol(text.substr(i + 1));
            break;
        } else {
            digits += c;
            if (!seenPoint)
                ++point;
        }
    }
    return fromDigits(negative, digits, point + exponent);
}

Decimal fromScaled(qint64 scaled, int scale)
{
    const bool negative = scaled < 0;
    // The magnitude is negated in unsigned arithmetic, so even the most negative qint64 gets its
    // digits. For example, 110980800 at scale 4 has 9 digits and point 5, giving 11098.0800.
    const quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    const std::string digits = std::to_string(magnitude);
    return fromDigits(negative, digits, long(digits.size()) - scale);
}

// Half away from zero at `decimals` fraction digits.
Decimal rounded(Decimal d, int decimals)
{
    // Values with no more digits than asked are returned unchanged. Otherwise the first dropped
    // digit decides the rounding; the sign is kept apart, so rounding up moves away from zero.
    if (int(d.fraction.size()) <= decimals)
        return d;
    const bool up = d.fraction[size_t(decimals)] >= '5';
    d.fraction.resize(size_t(decimals));
    if (!up)
        return d;
    // The carry runs through the integer and fraction together. For example, 9.995 at two decimals
    // keeps "99", so all is "999", which carries to "1000" and splits into "10" and "00".
    std::string all = d.integer + d.fraction;
    int i = int(all.size()) - 1;
    while (i >= 0 && all[size_t(i)] == '9')
        all[size_t(i--)] = '0';
    if (i >= 0)
        ++all[size_t(i)];
    else
        all.insert(all.begin(), '1');
    // The integer length is taken as what remains after the fraction, so a carry that adds a digit
    // lands in the integer part. For example, 0.5 at zero decimals becomes integer "1".
    const size_t intLen = all.size() - d.fraction.size();
    d.integer = all.substr(0, intLen);
    d.fraction = all.substr(intLen);
    return d;
}

// One ';'-separated section of a number pattern, as laid out by formatWith.
struct Section {
    QString prefix;
    QString suffix;
    int intZeros = 0;   // '0' before the point
    int decZeros = 0;   // decimals always shown
    int decMax = 0;     // decimals at most
    bool thousands = false;
    bool hasDigits = false;
};

// Literal text goes to the prefix until the first '0', '#', '.' or ',' and to the suffix
// afterwards. Once literal text follows a digit, later pattern characters are copied as text. "%
// ,0.00##" gives prefix "% ", thousands, one integer zero, two fixed decimals and at most four.
Section parseSection(const QString& text)
{
    Section s;
    bool afterPoint = false;
    bool digitsEnded = false;
    QString* literal = &s.prefix;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // An unclosed quote runs to the end of the section; the quote characters themselves
            // are not copied.
            const qsizetype close = text.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            *literal += text.mid(i + 1, end - i - 1);
            i = end;
            if (s.hasDigits)
                digitsEnded = true;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (placeholder || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (!digitsEnded) {
                s.hasDigits = s.hasDigits || placeholder;
                literal = &s.suffix;
                if (c == QLatin1Char('.'))
                    afterPoint = true;
                else if (c == QLatin1Char(','))
                    s.thousands = s.thousands || !afterPoint;
                else if (afterPoint) {
                    ++s.decMax;
                    // decZeros follows the last '0' after the point, so "0.#0" always shows two
                    // decimals.
                    if (c == QLatin1Char('0'))
                        s.decZeros = s.decMax;
                } else if (c == QLatin1Char('0')) {
                    ++s.intZeros;
                }
                continue;
            }
        }
        if (s.hasDigits)
            digitsEnded = true;
        *literal += c;
    }
    return s;
}

QString formatWith(const Section& s, Decimal d, bool withSign)
{
    const TFormatSettings& fs = FormatSettings();
    // Rounding goes to decMax, the fraction is padded with zeros up to decZeros, and trailing
    // zeros past decZeros are dropped. With "0.00##", 12.5 becomes "12,50" and 33.33333 becomes
    // "33,3333".
    d = rounded(d, s.decMax);
    if (int(d.fraction.size()) < s.decZeros)
        d.fraction.append(size_t(s.decZeros) - d.fraction.size(), '0');
    while (int(d.fraction.size()) > s.decZeros && !d.fraction.empty() && d.fraction.back() == '0')
        d.fraction.pop_back();
    std::string integer = d.integer;
    if (int(integer.size()) < s.intZeros)
        integer.insert(0, size_t(s.intZeros) - integer.size(), '0');

    QString out;
    // No '-' is written for a value that rounds to zero.
    if (withSign && d.negative && !d.isZero())
        out += QLatin1Char('-');
    out += s.prefix;
    for (size_t i = 0; i < integer.size(); ++i) {
        // The separator goes before each digit with a multiple of three digits after it. For
        // example, "11098" becomes "11.098". With no '0' before the point, values below one show
        // nothing before the decimal separator.
        if (s.thousands && i > 0 && (integer.size() - i) % 3 == 0)
            out += fs.ThousandSeparator;
        out += QLatin1Char(integer[i]);
    }
    if (!d.fraction.empty()) {
        out += fs.DecimalSeparator;
        out += QString::fromLatin1(d.fraction.c_str());
    }
    out += s.suffix;
    return out;
}

// Splits on ';' outside quotes, keeping the quotes for parseSection. The result always has at
// least one section.
QStringList splitSections(const QString& format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

QString formatDecimal(const QString& format, const Decimal& value)
{
    const QStringList sections = splitSections(format);
    const Section positive = parseSection(sections.at(0));
    // The zero test uses the positive section's decimals for every value. A value that rounds to
    // zero there takes the third section when it is non-empty, or the positive one, and is never
    // signed.
    if (rounded(value, positive.decMax).isZero()) {
        if (sections.size() > 2 && !sections.at(2).isEmpty())
            return formatWith(parseSection(sections.at(2)), Decimal(), false);
        return formatWith(positive, Decimal(), false);
    }
    // A non-empty negative section writes the magnitude with its own text, so MoneyFormat turns
    // -11098.08 into "-$ 11.098,08". Otherwise the positive section is used with a leading '-'.
    if (value.negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
        Decimal magnitude = value;
        magnitude.negative = false;
        return formatWith(parseSection(sections.at(1)), magnitude, false);
    }
    return formatWith(positive, value, true);
}

[[noreturn]] void notAFloat(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' no es un valor numérico válido").arg(text));
}

} // namespace

// NaN and infinities bypass the pattern.
QString FormatFloat(const QString& format, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (format.isEmpty())
        return FloatToStr(value);
    return formatDecimal(format, fromDouble(value));
}

QString MoneyFormat()
{
    return QStringLiteral("$ ,0.00;-$ ,0.00");
}

QString PercentFormat()
{
    return QStringLiteral("% ,0.00##;-% ,0.00##");
}

QString FormatScaled(const QString& format, qint64 scaled, int scale)
{
    // With no pattern, the value shows up to `scale` decimals with trailing zeros dropped. For
    // example, 125000 at scale 4 uses "0.####" and gives "12,5"; a scale of zero or less shows the
    // integer only.
    if (format.isEmpty())
        return formatDecimal(QStringLiteral("0.") + QString(qMax(scale, 0), QLatin1Char('#')),
                             fromScaled(scaled, scale));
    return formatDecimal(format, fromScaled(scaled, scale));
}

QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Zero, including -0, is written as "0" before the digit scan.
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    // Scientific form with 14 digits after the point gives 15 significant digits. Trailing zeros
    // are then trimmed, keeping at least one digit.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr); // [-]d.ddddddddddddddde[+-]xx
    const bool negative = text[0] == '-';
    const size_t e = text.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.')
            digits += text[i];
    const long exponent = std::stol(text.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const QChar sep = FormatSettings().DecimalSeparator;
    QString out = negative ? QStringLiteral("-") : QString();
    // An exponent of 15 or more means 16 or more integer digits. For example, 1.5e20 gives
    // "1,5E20" and 1e-6 gives "1E-6", while 0.00001 (exponent -5) stays as "0,00001".
    if (exponent >= 15 || exponent < -5) {
        out += QLatin1Char(digits[0]);
        if (digits.size() > 1)
            out += sep + QString::fromLatin1(digits.c_str() + 1);
        out += QLatin1Char('E') + QString::number(exponent);
        return out;
    }
    // The point sits after exponent + 1 digits, so "12345" with exponent 2 gives "123,45".
    const Decimal d = fromDigits(false, digits, exponent + 1);
    out += d.integer.empty() ? QStringLiteral("0") : QString::fromLatin1(d.integer.c_str());
    if (!d.fraction.empty())
        out += sep + QString::fromLatin1(d.fraction.c_str());
    return out;
}

bool TryStrToFloat(const QString& text, double& value)
{
    const QString t = text.trimmed();
    const QChar sep = FormatSettings().DecimalSeparator;
    std::string ascii;
    bool digits = false, point = false, exponent = false, expDigits = false;
    // Rebuilds the text as ASCII for from_chars. Digits are copied as they are. A sign is accepted
    // only first or right after e/E. The configured decimal separator is accepted once before any
    // exponent and becomes '.'. 'e' is accepted only after a digit. Anything else fails, including
    // thousands separators, so "1,5e3" reads as 1500.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            (exponent ? expDigits : digits) = true;
            ascii += char(c.unicode());
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-'))
                   && (i == 0 || (exponent && (t.at(i - 1) == QLatin1Char('e') || t.at(i - 1) == QLatin1Char('E'))))) {
            ascii += char(c.unicode());
        } else if (c == sep && !point && !exponent) {
            point = true;
            ascii += '.';
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digits && !exponent) {
            exponent = true;
            ascii += 'e';
        } else {
            return false;
        }
    }
    // The text must contain a mantissa digit and, when it has an exponent, an exponent digit. This
    // also guarantees that ascii is non-empty before its first character is read.
    if (!digits || (exponent && !expDigits))
        return false;
    // A leading '+' is skipped because from_chars does not take one.
    const char* begin = ascii.c_str() + (ascii[0] == '+' ? 1 : 0);
    const char* end = ascii.c_str() + ascii.size();
    double parsed = 0;
    const auto res = std::from_chars(begin, end, parsed);
    // Out-of-range values such as "1e400" fail here, and on any failure `value` is left as it was.
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

double StrToFloat(const QString& text)
{
    double value = 0;
    if (!TryStrToFloat(text, value))
        notAFloat(text);
    return value;
}

QString FormatDateTime(const QString& format, const QDateTime& value)
{
    const TFormatSettings& fs = FormatSettings();
    const QLocale spanish(QLocale::Spanish);
    const QDate date = value.date();
    const QTime time = value.time();
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };

    QString out;
    bool lastWasHour = false;
    qsizetype i = 0;
    // Characters are grouped into runs of one letter regardless of case, and the run length picks
    // the form, such as "d" 5, "dd" 05, "ddd" short name, "dddd" long name.
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = format.indexOf(c, i + 1);
            // An unclosed quote copies the rest of the pattern.
            const qsizetype end = close < 0 ? format.size() : close;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == lower)
            ++run;
        bool hour = false;
        switch (lower.unicode()) {
        case 'd':
            if (run == 1) out += QString::number(date.day());
            else if (run == 2) out += two(date.day());
            else if (run == 3) out += spanish.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else out += spanish.dayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        case 'm':
            // An 'm' or "mm" right after an hour means minutes, and three or more 'm' is still the
            // month name. lastWasHour survives ':' and plain text but is cleared by any other
            // recognised letter or '/'. So "h:mm" and "h mm" show minutes, while "dd/mm" shows the
            // month.
            if (lastWasHour && run <= 2) out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            else if (run == 1) out += QString::number(date.month());
            else if (run == 2) out += two(date.month());
            else if (run == 3) out += spanish.monthName(date.month(), QLocale::ShortFormat);
            else out += spanish.monthName(date.month(), QLocale::LongFormat);
            break;
        case 'y':
            // One or two 'y' give the last two digits of the year; three or more give at least
            // four digits.
            out += run <= 2 ? two(date.year() % 100) : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        case 'h':
            out += run == 1 ? QString::number(time.hour()) : two(time.hour());
            hour = true;
            break;
        case 'n':
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            break;
        case 's':
            out += run == 1 ? QString::number(time.second()) : two(time.second());
            break;
        case 'z':
            // Three or more 'z' pad the milliseconds to three digits; fewer write them unpadded.
            out += run >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')) : QString::number(time.msec());
            break;
        case '/':
            out += QString(run, fs.DateSeparator);
            break;
        case ':':
            out += QString(run, fs.TimeSeparator);
            i += run;
            continue; // "h:mm" still means minutes
        default:
            out += format.mid(i, run);
            i += run;
            continue; // plain text keeps an hour pending for a following "mm"
        }
        lastWasHour = hour;
        i += run;
    }
    return out;
}

QString DateToStr(const QDate& date)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, QDateTime(date, QTime(0, 0)));
}

QString TimeToStr(const QTime& time)
{
    // The date only carries the time; date letters in LongTimeFormat would show 1 January 2000.
    return FormatDateTime(FormatSettings().LongTimeFormat, QDateTime(QDate(2000, 1, 1), time));
}

QString DateTimeToStr(const QDateTime& value)
{
    if (value.time() == QTime(0, 0))
        return DateToStr(value.date());
    return DateToStr(value.date()) + QLatin1Char(' ') + TimeToStr(value.time());
}

QDate StrToDate(const QString& text)
{
    const TFormatSettings& fs = FormatSettings();
    // The order of day, month and year as the short format writes them.
    QString order;
    // Takes the first occurrence of each of d, m and y; a format without all three falls back to
    // day, month, year.
    for (const QChar c : fs.ShortDateFormat.toLower())
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    if (order.size() != 3)
        order = QStringLiteral("dmy");

    const QStringList parts = text.trimmed().split(fs.DateSeparator);
    int day = 0, month = 0, year = Today().year();
    // Three parts are needed, or two when the year comes last, in which case this year is used.
    // For example, "5/3" becomes 5 March of the current year.
    bool valid = parts.size() == 3 || (parts.size() == 2 && order.indexOf(QLatin1Char('y')) == 2);
    // The loop stops at the first part that is not one to four ASCII digits.
    for (qsizetype i = 0; valid && i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        bool ok = !part.isEmpty() && part.size() <= 4;
        for (const QChar c : part)
            ok = ok && c.unicode() >= '0' && c.unicode() <= '9';
        const int n = ok ? part.toInt() : 0;
        valid = ok;
        switch (order.at(i).unicode()) {
        case 'd':
            day = n;
            break;
        case 'm':
            month = n;
            break;
        default:
            // A year of one or two digits maps below 50 to the 2000s and otherwise to the 1900s,
            // so 49 becomes 2049 and 50 becomes 1950. Three or four digits are taken as written.
            year = part.size() <= 2 ? (n < 50 ? 2000 + n : 1900 + n) : n;
        }
    }
    const QDate date(year, month, day);
    // Out-of-range fields such as 31/02 make the QDate invalid and throw.
    if (!valid || !date.isValid())
        throw EConvertError(QStringLiteral("'%1' no es una fecha válida").arg(text));
    return date;
}
