/*
 * Drives a TMemoryData through 400 seeded random appends, inserts, edits and deletes while
 * mirroring every change in a plain vector of rows. At the end, each stored value must match the
 * mirror. The seeded generator makes each run replay the same steps, so a failure always names the
 * same row and field. Rows mix NULL, empty, one-character and very long texts with integers,
 * decimals, bytes and a one-character flag.
 */
#include "MemoryData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A dataset's rows after a long run of appends, inserts, edits and deletes
// read back exactly as a plain table of values says they must: texts of
// every length (NULL, empty, one byte, larger than a storage block) side by
// side with fixed-size values.
TEST(RowStore, RowsReadBackAsWrittenThroughEveryChange) {
    TMemoryData mem;
    mem.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    mem.AddFieldDef(QStringLiteral("NOMBRE"), TFieldType::ftString, 200);
    mem.AddFieldDef(QStringLiteral("NOTA"), TFieldType::ftMemo);
    mem.AddFieldDef(QStringLiteral("PRECIO"), TFieldType::ftBCD, 0, 4);
    mem.AddFieldDef(QStringLiteral("FOTO"), TFieldType::ftBlob);
    mem.AddFieldDef(QStringLiteral("FLAG"), TFieldType::ftString, 1);
    mem.Open();

    quint32 seed = 12345;
    // Each call advances the seed and gives a value in [0, n); n must be above zero.
    auto next = [&](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto text = [&](int kind) -> QVariant {
        switch (kind) {
        case 0: return QVariant();
        case 1: return QString("");
        case 2: return QStringLiteral("ñ");
        // The length falls between 307200 and 307299 characters, so long values vary in size.
        case 3: return QString(300 * 1024 + static_cast<int>(next(100)), QLatin1Char('x'));  // past a block's quarter
        default: return QStringLiteral("texto %1 ü").arg(next(100000));
        }
    };
    auto bytes = [&](int kind) -> QVariant {
        switch (kind) {
        case 0: return QVariant();
        case 1: return QByteArray("");
        default: return QByteArray::number(next(1000000)) + QByteArray("\x00\xff", 2);
        }
    };
    std::vector<std::vector<QVariant>> expected;
    auto fill = [&](std::vector<QVariant>& row, int id) {
        // next(6) yields 0..5, so kinds 4 and 5 both give a short numbered text; the value list
        // follows the field order, so row[f] belongs to field f.
        row = {id, text(static_cast<int>(next(6))), text(static_cast<int>(next(6))),
               next(3) == 0 ? QVariant() : QVariant(static_cast<qlonglong>(next(10000000))),
               bytes(static_cast<int>(next(4))), next(2) ? QVariant(QStringLiteral("S")) : QVariant()};
        for (int f = 0; f < mem.FieldCount(); ++f) mem.Fields(f).SetValue(row[size_t(f)]);
    };
    for (int step = 0; step < 400; ++step) {
        const int count = mem.RecordCount();
        // With fewer than 5 rows the step always appends, so next(count) never receives zero.
        const quint32 what = count < 5 ? 0 : next(4);
        std::vector<QVariant> row;
        if (what <= 1) {  // append, or insert before a row
            int pos = count;
            if (what == 1) {
                pos = static_cast<int>(next(static_cast<quint32>(count)));
                // RecNo counts from 1; Insert before record pos+1 puts the new row at index pos,
                // matching expected.insert.
                mem.SetRecNo(pos + 1);
                mem.Insert();
            } else {
                mem.Append();
            }
            fill(row, step);
            mem.Post();
            expected.insert(expected.begin() + pos, row);
        } else if (what == 2) {
            const int pos = static_cast<int>(next(static_cast<quint32>(count)));
            mem.SetRecNo(pos + 1);
            mem.Edit();
            fill(row, step);
            mem.Post();
            expected[size_t(pos)] = row;
        } else {
            const int pos = static_cast<int>(next(static_cast<quint32>(count)));
            mem.SetRecNo(pos + 1);
            mem.Delete();
            expected.erase(expected.begin() + pos);
        }
    }
    ASSERT_EQ(mem.RecordCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < mem.RecordCount(); ++r)
        for (int f = 0; f < mem.FieldCount(); ++f) {
            const QVariant& want = expected[size_t(r)][size_t(f)];
            const QVariant got = mem.RowValue(r, f);
            ASSERT_EQ(got.isValid(), want.isValid()) << "row " << r << " field " << f;
            if (want.isValid()) {
                // ToCanonical turns the written value into the form the field gives back, so a
                // difference of QVariant type alone does not fail the check.
                ASSERT_TRUE(got == TField::ToCanonical(mem.Fields(f).Def(), want)) << "row " << r << " field " << f;
            }
        }
    mem.Close();
    // Closing drops every row.
    EXPECT_EQ(mem.RecordCount(), 0);
}

}  // namespace
