/*
 * Checks that values pass through TIBQuery parameters and fields unchanged: Latin-1 text in a
 * varchar and a text blob, scaled numerics, doubles, dates, timestamps, long memos and nulls. Each
 * test gets its own TestDatabase holding table v, plus one started transaction. Every statement
 * goes through query(), which closes the single TIBQuery and rebinds it, so all statements of a
 * test see rows written earlier under the same transaction. Fields are looked up by name in either
 * case, or by position.
 */
#include "IBError.h"
#include "IBQuery.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class ValuesTest : public ::testing::Test {
protected:
    // Creates v through tdb before tr is started. price and pct give two precisions at scale 4,
    // and memo lets the same text be checked as a blob beside the varchar.
    void SetUp() override {
        tdb.exec("create table v (id integer not null primary key, txt varchar(40), price numeric(18,4),"
                 " pct numeric(9,4), dbl double precision, d date, ts timestamp, memo blob sub_type text,"
                 " flag char(1))");
        tr.StartTransaction();
    }

    // Returns q itself, so references from earlier calls such as ins and sel name the same object
    // and lose their statement at the next call.
    TIBQuery& query(const QString& sql) {
        q.Close();
        q.SetTransaction(&tr);
        q.SetSQL(sql);
        return q;
    }

    // Declared before tr and q, so it is built first and destroyed last.
    TestDatabase tdb;
    TIBTransaction tr{&tdb.db()};
    TIBQuery q;
};

TEST_F(ValuesTest, Latin1TextRoundTripsAndOtherTextIsRefused) {
    // One :txt marker feeds both the varchar and the text blob.
    auto& ins = query(QStringLiteral("insert into v (id, txt, memo) values (:id, :txt, :txt)"));
    ins.ParamByName(QStringLiteral("id")).SetAsInteger(1);
    ins.ParamByName(QStringLiteral("txt")).SetAsString(QStringLiteral("Ñandú"));
    ins.ExecSQL();
    auto& sel = query(QStringLiteral("select txt, memo, char_length(txt) as n from v where txt = :t"));
    sel.ParamByName(QStringLiteral("t")).SetAsString(QStringLiteral("Ñandú"));
    sel.Open();
    ASSERT_FALSE(sel.IsEmpty());
    EXPECT_EQ(sel.FieldByName(QStringLiteral("TXT")).AsString(), QStringLiteral("Ñandú"));
    EXPECT_EQ(sel.FieldByName(QStringLiteral("memo")).AsString(), QStringLiteral("Ñandú"));
    EXPECT_EQ(sel.FieldByName(QStringLiteral("N")).AsInteger(), 5);  // one byte per character on the wire

    // € has no ISO8859_1 byte, so the insert is refused with a message naming the character set
    // and the parameter.
    auto& bad = query(QStringLiteral("insert into v (id, txt) values (2, :txt)"));
    bad.ParamByName(QStringLiteral("txt")).SetAsString(QStringLiteral("precio 10 €"));
    try {
        bad.ExecSQL();
        FAIL() << "text outside ISO8859_1 must be refused";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ISO8859_1"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("txt"))) << e.what();
    }
    // A count of 1 shows row 2 was never inserted while row 1 stays.
    auto& cnt = query(QStringLiteral("select count(*) from v"));
    cnt.Open();
    EXPECT_EQ(cnt.Fields(0).AsInteger(), 1);
}

TEST_F(ValuesTest, NumericIsExactAndNullsReadAsNull) {
    auto& ins = query(QStringLiteral("insert into v (id, price, pct, dbl, d, ts, flag) values (:id, :p, :pct, :dbl, :d, :ts, :f)"));
    ins.ParamByName(QStringLiteral("id")).SetAsInteger(1);
    // Digits plus a scale: 12345678901234 at scale 4 is 1234567890.1234, with no floating point
    // involved.
    ins.ParamByName(QStringLiteral("p")).SetAsScaled(12345678901234LL, 4);  // 1234567890.1234
    // A comma is taken as the decimal separator: 21,5 reads back at scale 4 as 215000.
    ins.ParamByName(QStringLiteral("pct")).SetAsString(QStringLiteral("21,5"));
    ins.ParamByName(QStringLiteral("dbl")).SetAsFloat(0.1);
    ins.ParamByName(QStringLiteral("d")).SetAsDate(QDate(2024, 2, 29));
    ins.ParamByName(QStringLiteral("ts")).SetAsDateTime(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 123)));
    ins.ParamByName(QStringLiteral("f")).SetAsString(QStringLiteral("S"));
    ins.ExecSQL();
    // The statement runs again with its parameters kept. Only id changes, and Clear turns the rest
    // into nulls for row 2.
    ins.ParamByName(QStringLiteral("id")).SetAsInteger(2);
    for (const char* n : {"p", "pct", "dbl", "d", "ts", "f"}) ins.ParamByName(QLatin1String(n)).Clear();
    ins.ExecSQL();

    auto& sel = query(QStringLiteral("select id, price, pct, price * 3 as triple, dbl, d, ts, flag, txt from v order by id"));
    sel.Open();
    TField& price = sel.FieldByName(QStringLiteral("PRICE"));
    EXPECT_EQ(price.DataType(), TFieldType::ftBCD);
    EXPECT_EQ(price.Scale(), 4);
    EXPECT_EQ(price.AsScaled(4), 12345678901234LL);
    EXPECT_EQ(price.AsString(), QStringLiteral("1234567890.1234"));
    // The server multiplies exactly: 12345678901234 × 3 = 37037036703702 at scale 4.
    EXPECT_EQ(sel.FieldByName(QStringLiteral("TRIPLE")).AsScaled(4), 37037036703702LL);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("PCT")).AsScaled(4), 215000);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("DBL")).DataType(), TFieldType::ftFloat);
    EXPECT_DOUBLE_EQ(sel.FieldByName(QStringLiteral("DBL")).AsFloat(), 0.1);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("D")).AsDate(), QDate(2024, 2, 29));
    EXPECT_EQ(sel.FieldByName(QStringLiteral("TS")).AsDateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 123)));
    EXPECT_EQ(sel.FieldByName(QStringLiteral("FLAG")).AsString(), QStringLiteral("S"));
    EXPECT_TRUE(sel.FieldByName(QStringLiteral("TXT")).IsNull());
    sel.Next();
    for (const char* n : {"PRICE", "PCT", "DBL", "D", "TS", "FLAG"}) {
        EXPECT_TRUE(sel.FieldByName(QLatin1String(n)).IsNull()) << n;
    }
    // Null fields still answer: a null numeric reads as 0, and a null char reads as an empty
    // QString.
    EXPECT_EQ(sel.FieldByName(QStringLiteral("PRICE")).AsScaled(4), 0);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("FLAG")).AsString(), QString());
}

// Values of another type than the column's: each marker gets the size of
// the value sent, so neighbouring values are never overwritten.
TEST_F(ValuesTest, ValuesOfAnotherTypeKeepTheirNeighbours) {
    // Each value has another type than its column. 3.125 reaches numeric(9,4) as 31250, 20.5
    // reaches numeric(18,4) as 205000, 7 reads back as 7.0, and the date-time keeps only its date.
    // txt reading fin shows no neighbour was overwritten.
    auto& ins = query(QStringLiteral("insert into v (id, pct, price, dbl, d, txt) values (:id, :pct, :p, :dbl, :d, :t)"));
    ins.ParamByName(QStringLiteral("id")).SetAsInteger(1);
    ins.ParamByName(QStringLiteral("pct")).SetAsFloat(3.125);         // double into numeric(9,4)
    ins.ParamByName(QStringLiteral("p")).SetAsFloat(20.5);            // double into numeric(18,4)
    ins.ParamByName(QStringLiteral("dbl")).SetAsInteger(7);           // integer into double
    ins.ParamByName(QStringLiteral("d")).SetAsDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    ins.ParamByName(QStringLiteral("t")).SetAsString(QStringLiteral("fin"));
    ins.ExecSQL();
    auto& sel = query(QStringLiteral("select pct, price, dbl, d, txt from v"));
    sel.Open();
    EXPECT_EQ(sel.FieldByName(QStringLiteral("PCT")).AsScaled(4), 31250);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("PRICE")).AsScaled(4), 205000);
    EXPECT_DOUBLE_EQ(sel.FieldByName(QStringLiteral("DBL")).AsFloat(), 7.0);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("D")).AsDate(), QDate(2026, 1, 2));
    EXPECT_EQ(sel.FieldByName(QStringLiteral("TXT")).AsString(), QStringLiteral("fin"));
}

TEST_F(ValuesTest, BigTextBlobsAndUnknownNames) {
    QString big;
    for (int i = 0; i < 20000; ++i) big += QStringLiteral("línea %1\n").arg(i);
    auto& ins = query(QStringLiteral("insert into v (id, memo) values (1, :m)"));
    // Upper-case M finds the :m marker, while a name with no marker throws.
    ins.ParamByName(QStringLiteral("M")).SetAsString(big);
    EXPECT_THROW(ins.ParamByName(QStringLiteral("nope")), EDatabaseError);
    ins.ExecSQL();
    auto& sel = query(QStringLiteral("select memo, id from v"));
    sel.Open();
    EXPECT_EQ(sel.FieldByName(QStringLiteral("MEMO")).DataType(), TFieldType::ftMemo);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("memo")).AsString(), big);
    EXPECT_THROW(sel.FieldByName(QStringLiteral("nope")), EDatabaseError);
    // The unquoted id comes back upper-cased as ID.
    EXPECT_EQ(sel.Fields(1).FieldName(), QStringLiteral("ID"));
}

TEST_F(ValuesTest, FieldByNameTakesTheFirstOfEqualNames) {
    // Unquoted a and A both become A, and quoted "a" stays lower case. Lookup ignores case, so all
    // three match a and the first wins, yet all three columns are kept.
    auto& sel = query(QStringLiteral("select 1 as a, 2 as \"a\", 3 as A from rdb$database"));
    sel.Open();
    EXPECT_EQ(sel.FieldByName(QStringLiteral("a")).AsInteger(), 1);
    EXPECT_EQ(sel.FieldCount(), 3);
}

}  // namespace
