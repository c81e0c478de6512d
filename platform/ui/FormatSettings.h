#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The number and date formats in force for the whole application, as one
// object that any step may change (the web-service calls put the separators
// back afterwards). Every helper below reads it at the time of the call.
struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    // In these patterns '/' and ':' stand for the separators above.
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
};

// The application-wide settings.
TFormatSettings& FormatSettings();

// Numbers by a pattern: '0' a digit always shown, '#' a digit shown when
// significant, '.' the decimal separator's place, ',' anywhere before it asks
// for thousands separators, text in quotes and other characters are copied
// (before the digits as a prefix, after them as a suffix). Up to three
// sections split by ';': positive, negative (its own sign, no '-' is added),
// zero. An empty pattern gives FloatToStr.
//
// Rounding is half away from zero on the decimal value of the number, the
// shortest decimal that reads back as the same double: 2.675 shows as 2.68 and
// 1.005 as 1.01 with two decimals, whatever their binary representation.
// Never passes a double through printf.
QString FormatFloat(const QString& format, double value);
// The same for an exact value stored as a scaled integer: `scaled` is the
// value times 10^scale (an exact money column read with scale 4).
QString FormatScaled(const QString& format, qint64 scaled, int scale);

// The pattern of every amount of money the program shows, in grids and
// edits alike: "$ 11.098,08", "-$ 11.098,08".
QString MoneyFormat();
// The pattern of every percentage (discounts, margins, VAT): their columns keep
// four decimals and it shows each one kept, at least two, so no figure shown
// differs from the one used: "% 12,50", "% 33,3333", "-% 5,125".
QString PercentFormat();

// Up to 15 significant digits, scientific ("1,5E20", "1E-6") for values of 16
// integer digits or more and below 0.00001.
QString FloatToStr(double value);
// A number written with the decimal separator (no thousands separators), an
// optional sign and exponent, blanks around allowed. EConvertError otherwise.
double StrToFloat(const QString& text);
bool TryStrToFloat(const QString& text, double& value);

// Dates and times by a pattern: d dd ddd dddd, m mm mmm mmmm (minutes right
// after an hour), yy yyyy, h hh, n nn, s ss, zzz, '/' and ':' for the
// separators, text in quotes copied; Spanish day and month names.
QString FormatDateTime(const QString& format, const QDateTime& value);
QString DateToStr(const QDate& date);         // ShortDateFormat
QString TimeToStr(const QTime& time);         // LongTimeFormat
QString DateTimeToStr(const QDateTime& value); // date, and the time when it is not midnight
// A date in the order of ShortDateFormat, with DateSeparator; the year may be
// left out (this year) or written with two digits (2000 to 2049, 1950 to
// 1999). EConvertError when it is no valid date.
QDate StrToDate(const QString& text);
