/*
 * Checks the number and date text conversions against the shared format settings. By default these
 * use a comma for decimals, a dot for thousands and day/month/year dates. FormatFloat,
 * FormatScaled and FormatDateTime take an explicit format string. FloatToStr, DateToStr and the
 * parsers read their separators from FormatSettings() directly, so any test that changes it keeps
 * a SettingsGuard alive until it ends.
 */
#include "Clock.h"
#include "Exception.h"
#include "FormatSettings.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Restores the application-wide settings a test changed.
class SettingsGuard {
public:
    // Copies the shared settings object on construction and assigns the copy back on destruction,
    // so every change made after the guard exists is undone when the test leaves scope, even after
    // a failed assertion.
    SettingsGuard() : m_saved(FormatSettings()) {}
    ~SettingsGuard() { FormatSettings() = m_saved; }

private:
    TFormatSettings m_saved;
};

TEST(FormatFloat, RoundsHalfUpOnTheDecimalValue)
{
    struct Case { const char* format; double value; const char* expected; };
    // Rounding is half up on the decimal value the double stands for, so 1.005 gives 1,01 and 0.1
    // + 0.2 gives 0,30. Sections split by ';' are positive, negative and zero: -0.125 picks the
    // negative section, whose own '-' is the only sign shown, and 0.001 rounds to 0,00 so the
    // third section prints cero. An empty format gives general output.
    const Case cases[] = {
        {"0.00", 2.675, "2,68"},  // binary 2.67499999... still shows 2,68
        {"0.00", 1.005, "1,01"},
        {"0.00", 0.005, "0,01"},
        {"0.00", 0.1 + 0.2, "0,30"},
        {"0.00", -2.675, "-2,68"},
        {"0.00", -0.004, "0,00"}, // no sign on a value that rounds to zero
        {"0.00", 0.0, "0,00"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", 9.995, "10,00"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 999.999, "1.000,00"},
        {"#,##0.00", 123456789012345.67, "123.456.789.012.345,67"},
        {"#,##0.00", 1e20, "100.000.000.000.000.000.000,00"},
        {"#,##0", 0.4, "0"},
        {"0.0000;-0.0000", -3.14159, "-3,1416"},
        {"0.00;-0.00", -0.125, "-0,13"},
        {"0.00;(0.00);cero", -1.5, "(1,50)"},
        {"0.00;(0.00);cero", 0.001, "cero"},
        {"#.##", 0.5, ",5"},
        {"0.##", 1.10, "1,1"},
        {"000", 7, "007"},
        {"$ #,##0.00", 9.999, "$ 10,00"},
        {"0.00 'kg'", 3.0, "3,00 kg"},
        {"", 2.5, "2,5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " " << c.value;
}

TEST(FormatFloat, ExactScaledValuesAndOtherSeparators)
{
    struct Case { const char* format; qint64 scaled; int scale; const char* expected; };
    // scaled is the value times ten to the power scale, so the digits are exact: 26750 at scale 4
    // is 2.6750, exactly half, giving 2,68, while 26749 gives 2,67. The qint64 extremes,
    // -922337203685477.5808 and 922337203685477.5807, must format without overflow, both ending
    // ,58; 15 at scale 1 is 1.5, giving 2.
    const Case cases[] = {
        {"#,##0.00", 26750, 4, "2,68"},
        {"#,##0.00", -26750, 4, "-2,68"},
        {"#,##0.00", 26749, 4, "2,67"},
        {"0.0000", 123, 4, "0,0123"},
        {"#,##0.00", std::numeric_limits<qint64>::min(), 4, "-922.337.203.685.477,58"},
        {"#,##0.00", std::numeric_limits<qint64>::max(), 4, "922.337.203.685.477,58"},
        {"0", 15, 1, "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatScaled(QString::fromUtf8(c.format), c.scaled, c.scale), QString::fromUtf8(c.expected))
            << c.format << " " << c.scaled;

    // The guard is built only after the default-separator checks, so the swapped separators apply
    // to the five lines below and are restored when the test ends.
    SettingsGuard guard;
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    FormatSettings().ThousandSeparator = QLatin1Char(',');
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1,234.50"));
    EXPECT_EQ(FloatToStr(0.25), QStringLiteral("0.25"));
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1.5")), 1.5);
    // With '.' as the decimal separator a comma is refused, not read as a thousands mark.
    EXPECT_THROW(StrToFloat(QStringLiteral("1,5")), EConvertError);
}

TEST(FloatText, GeneralFormatAndStrictParsing)
{
    struct Out { double value; const char* expected; };
    // General output keeps up to 15 significant digits, as 1/3 shows, and switches to an exponent
    // with a capital E for 1e20 and 1.5e-7, but not for 0.00001 or a fifteen-digit integer.
    const Out outs[] = {
        {0.1, "0,1"}, {1.0 / 3, "0,333333333333333"}, {-2.5, "-2,5"}, {0.0, "0"},
        {123456789012345.0, "123456789012345"}, {1e20, "1E20"}, {1.5e-7, "1,5E-7"}, {0.00001, "0,00001"},
    };
    for (const Out& o : outs)
        EXPECT_EQ(FloatToStr(o.value), QString::fromUtf8(o.expected)) << o.value;

    struct In { const char* text; bool ok; double value; };
    // Parsing trims spaces and accepts a leading sign, an exponent and a bare leading comma. It
    // refuses the dot, thousands marks, a trailing separator, a doubled sign, an empty exponent
    // and a value past the double range.
    const In ins[] = {
        {"1,5", true, 1.5}, {" -2,25 ", true, -2.25}, {"+3", true, 3}, {"1e3", true, 1000}, {",5", true, 0.5},
        {"1.5", false, 0}, {"1.000,5", false, 0}, {"", false, 0}, {"abc", false, 0}, {",", false, 0},
        {"1e", false, 0}, {"1,5,", false, 0}, {"--1", false, 0}, {"1e999", false, 0},
    };
    for (const In& i : ins) {
        // v starts at a value no expected result has. It is compared only for texts that should
        // parse, so what a failed parse leaves in it goes unchecked.
        double v = -99;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(i.text), v), i.ok) << i.text;
        if (i.ok) {
            EXPECT_DOUBLE_EQ(v, i.value) << i.text;
        }
    }
    EXPECT_THROW(StrToFloat(QStringLiteral("12a")), EConvertError);
}

TEST(DateText, ShortDateFormatBothWays)
{
    // 45 milliseconds must show as 045 under zzz; the one-digit day, month and hour tell padded
    // tokens from unpadded ones.
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9, 45));
    EXPECT_EQ(DateToStr(t.date()), QStringLiteral("05/03/2024"));
    EXPECT_EQ(TimeToStr(t.time()), QStringLiteral("07:08:09"));
    EXPECT_EQ(DateTimeToStr(t), QStringLiteral("05/03/2024 07:08:09"));
    // At exactly midnight DateTimeToStr leaves the time out.
    EXPECT_EQ(DateTimeToStr(QDateTime(t.date(), QTime(0, 0))), QStringLiteral("05/03/2024"));
    // mm right after h reads as minutes (08), while in yyyymmdd it is the month; nn is also
    // minutes, and quoted text is copied as is.
    EXPECT_EQ(FormatDateTime(QStringLiteral("d/m/yy h:mm 'hs'"), t), QStringLiteral("5/3/24 7:08 hs"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd_hhnnss.zzz"), t), QStringLiteral("20240305_070809.045"));

    // The fixed clock supplies the year for '5/3', giving 2025, and stays in force until the test
    // ends.
    FixedClock clock(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    struct Case { const char* text; QDate expected; };
    // A day or month out of range, 29 February in a non-leap year, the wrong separator, empty text
    // and a letter must all throw EConvertError; the two-digit years 24 and 75 must read as 2024
    // and 1975.
    const Case cases[] = {
        {"05/03/2024", QDate(2024, 3, 5)}, {"5/3/2024", QDate(2024, 3, 5)}, {"5/3/24", QDate(2024, 3, 5)},
        {"1/1/75", QDate(1975, 1, 1)},     {"5/3", QDate(2025, 3, 5)},       {"29/02/2024", QDate(2024, 2, 29)},
        {"29/02/2023", QDate()},           {"05-03-2024", QDate()},          {"", QDate()},
        {"5/13/2024", QDate()},            {"a/3/2024", QDate()},
    };
    for (const Case& c : cases) {
        if (c.expected.isValid())
            EXPECT_EQ(StrToDate(QString::fromUtf8(c.text)), c.expected) << c.text;
        else
            EXPECT_THROW(StrToDate(QString::fromUtf8(c.text)), EConvertError) << c.text;
    }

    SettingsGuard guard;
    // Changing only the date separator affects both output and parsing, so '05-03-2024', refused
    // above, now reads back.
    FormatSettings().DateSeparator = QLatin1Char('-');
    EXPECT_EQ(DateToStr(t.date()), QStringLiteral("05-03-2024"));
    EXPECT_EQ(StrToDate(QStringLiteral("05-03-2024")), QDate(2024, 3, 5));
}

} // namespace
