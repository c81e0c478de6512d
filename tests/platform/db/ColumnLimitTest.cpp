// What a column can hold, read from the system tables, against what the
// engine itself accepts.

#include "ColumnLimit.h"

#include "IBError.h"
#include "IBQuery.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class ColumnLimitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Numeric columns of several precisions and scales, next to integer, double, strings and a
        // date.
        tdb.exec("create table limites (id integer not null primary key, total numeric(18,8), descuento numeric(9,4), "
                 "cantidad numeric(18,2), chico numeric(4,1), entero integer, doble double precision, "
                 "texto varchar(100), letra char(3), fecha date)");
        tr.SetDefaultDatabase(&tdb.db());
        // Set before the transaction starts; every probe insert below runs inside it.
        tr.Params() = QStringList{"read_committed", "rec_version", "nowait"};
        tr.StartTransaction();
    }

    TColumnLimit limit(const char* column)
    {
        // The table name is given in capitals.
        return ReadColumnLimit(tdb.db(), tr, QStringLiteral("LIMITES"), QString::fromLatin1(column));
    }

    // Whether the engine stores `v` in `column`, bound as the programs bind a
    // number.
    bool engineStores(const char* column, double v)
    {
        TIBQuery q;
        q.SetTransaction(&tr);
        // Each probe uses the next id, so rows never clash and stay readable in the same
        // transaction.
        q.SetSQL(QStringLiteral("insert into limites (id, %1) values (%2, :v)").arg(QLatin1String(column)).arg(++id));
        q.ParamByName(QStringLiteral("v")).SetAsFloat(v);
        try {
            q.ExecSQL();
            return true;
        } catch (const EDatabaseError&) {
            return false;
        }
    }

    TestDatabase tdb;
    TIBTransaction tr;
    int id = 0;
};

} // namespace

TEST_F(ColumnLimitTest, TypesScalesAndLengthsAreTheDeclaredOnes)
{
    struct Case {
        const char* column;
        TFieldType type;
        int scale, length;
        qint64 maxAt2;
    };
    // maxAt2 is the storage integer's maximum rescaled from the column's scale to 2, e.g. TOTAL at
    // scale 8 loses six digits of the 64-bit maximum, CHICO at scale 1 gains one over the 16-bit
    // one.
    const Case cases[] = {
        {"TOTAL", TFieldType::ftBCD, 8, 0, 9223372036854},
        {"DESCUENTO", TFieldType::ftBCD, 4, 0, 21474836},
        {"CANTIDAD", TFieldType::ftBCD, 2, 0, 9223372036854775807},
        {"CHICO", TFieldType::ftBCD, 1, 0, 327670},
        {"ENTERO", TFieldType::ftInteger, 0, 0, 214748364700},
        {"TEXTO", TFieldType::ftString, 0, 100, 0},
        {"LETRA", TFieldType::ftString, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const TColumnLimit l = limit(c.column);
        EXPECT_TRUE(l.Known);
        EXPECT_EQ(l.DataType, c.type);
        EXPECT_EQ(l.Scale, c.scale);
        EXPECT_EQ(l.Length, c.length);
        // Only exact types have an integer maximum to compare.
        if (l.Exact())
            EXPECT_EQ(l.MaxScaledAt(2), c.maxAt2);
    }
    EXPECT_EQ(limit("DOBLE").DataType, TFieldType::ftFloat);
    // Dates and missing columns limit nothing.
    EXPECT_FALSE(limit("FECHA").Known);
    EXPECT_FALSE(limit("NO_EXISTE").Known);
    // An unknown column accepts any finite value.
    EXPECT_TRUE(limit("NO_EXISTE").Fits(1e300));
}

TEST_F(ColumnLimitTest, WhatFitsIsWhatTheEngineStores)
{
    struct Case {
        const char* column;
        double value;
        bool fits;
    };
    // Edges sit at the storage maximum: TOTAL holds 92233720368.5 either sign but not .6, CHICO
    // holds 3276.7 but not 3276.8.
    const Case cases[] = {
        {"TOTAL", 92233720368.5, true},
        {"TOTAL", -92233720368.5, true},
        {"TOTAL", 92233720368.6, false},
        {"TOTAL", 1e11, false},
        {"DESCUENTO", 214748.3647, true},
        {"DESCUENTO", 214748.3649, false},
        {"CANTIDAD", 1e9, true},
        {"CANTIDAD", 9.3e16, false},
        {"CANTIDAD", 1e20, false},
        {"CHICO", 3276.7, true},
        {"CHICO", 3276.8, false},
        {"DOBLE", 1e300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.value);
        EXPECT_EQ(limit(c.column).Fits(c.value), c.fits);
        EXPECT_EQ(engineStores(c.column, c.value), c.fits);
    }
    // Infinity and NaN never fit, even in a double column.
    EXPECT_FALSE(limit("DOBLE").Fits(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(limit("TOTAL").Fits(std::numeric_limits<double>::quiet_NaN()));
}

TEST_F(ColumnLimitTest, ValuesAreRoundedAsTheColumnStoresThem)
{
    EXPECT_DOUBLE_EQ(limit("DESCUENTO").Round(33.33333), 33.3333);
    EXPECT_DOUBLE_EQ(limit("CANTIDAD").Round(2.504), 2.5);
    EXPECT_DOUBLE_EQ(limit("CANTIDAD").Round(2.125), 2.12);  // halves to even
    EXPECT_DOUBLE_EQ(limit("DOBLE").Round(1.23456789), 1.23456789);
    // The rounded value is the one read back.
    ASSERT_TRUE(engineStores("DESCUENTO", 33.33333));
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(QStringLiteral("select descuento from limites where id = %1").arg(id));
    q.Open();
    // Compared exactly: the stored value equals the rounding, not merely something close.
    EXPECT_EQ(q.Fields(0).AsFloat(), limit("DESCUENTO").Round(33.33333));
}
