/*
 * Checks IIfStr's choice between two texts, and LeftChars and RightChars, which take a quint16
 * count and cut at most the whole text.
 */
#include "ZaqUtilStrings.h"

#include <gtest/gtest.h>

namespace {

TEST(ZaqUtilStrings, ChoiceAndEnds)
{
    EXPECT_EQ(IIfStr(true, "S", "N"), "S");
    EXPECT_EQ(IIfStr(false, "S", "N"), "N");

    struct Case { const char* text; int n; const char* left; const char* right; };
    const Case cases[] = {
        {"abcdef", 2, "ab", "ef"},
        {"abcdef", 10, "abcdef", "abcdef"},
        {"abcdef", 0, "", ""},
        {"ayuda.chm", 3, "ayu", "chm"},
        {"ab", 3, "ab", "ab"},
        {"", 5, "", ""},
        {"abcdef", -1, "abcdef", "abcdef"},   // arrives as 65535
        {"abcdef", 65536 + 2, "ab", "ef"},    // taken modulo 65536
    };
    for (const Case& c : cases) {
        // Counts pass through quint16, so -1 arrives as 65535 and 65538 as 2.
        const auto n = static_cast<quint16>(c.n);
        EXPECT_EQ(LeftChars(QString::fromUtf8(c.text), n), QString::fromUtf8(c.left)) << c.text << " " << c.n;
        EXPECT_EQ(RightChars(QString::fromUtf8(c.text), n), QString::fromUtf8(c.right)) << c.text << " " << c.n;
    }
    const QString longText(70000, QLatin1Char('x'));
    // 65535 is the largest count a quint16 can carry, so a longer text is cut there.
    EXPECT_EQ(LeftChars(longText, 65535).size(), 65535);
}

} // namespace
