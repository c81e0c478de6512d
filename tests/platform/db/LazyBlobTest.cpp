/*
 * Checks that a query opened with lazy blobs gives back the same memo and binary values as one
 * that reads them eagerly. The checks cover random row access, cursor moves well past the first
 * fetched block, a retained and then an ended transaction, a connection closed under held rows,
 * and edits, appends and deletes through a TIBDataSet. SetUp fills and commits the table for each
 * test, then restarts the shared transaction `tr`, which every query attaches to through `openOn`.
 * After the transaction or the connection ends, a lazy read must raise EDatabaseError and must not
 * return a value.
 */
#include "IBDataSet.h"
#include "IBError.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows whose text and binary blobs cover what a lazy read must give back as
// the eager one does: ISO8859_1 text, NULL, empty, several megabytes; then
// enough plain rows that the cursor goes past the first fetched block.
class LazyBlobTest : public ::testing::Test {
protected:
    // Must stay at least 600, because the scrolling test jumps to id 600 and locates id 450 by
    // fixed numbers; other positions are derived from it (MoveBy(kRows - 10) lands on id kRows -
    // 9).
    static constexpr int kRows = 700;

    void SetUp() override {
        tdb.exec("create table art (id integer not null primary key, nombre varchar(40),"
                 " descripcion blob sub_type text, foto blob sub_type binary)");
        // Set before the first StartTransaction; the later restarts in SetUp and in the tests
        // reuse the same transaction object.
        tr.Params() = QStringList{"read_committed", "rec_version", "nowait"};
        tr.StartTransaction();
        QString big;
        // Appends numbered lines until the text holds at least 3*1024*1024 characters, and every
        // line repeats non-ASCII letters, so the large value carries them throughout.
        for (int i = 0; big.size() < 3 * 1024 * 1024; ++i) big += QStringLiteral("Línea %1 de la descripción: ñandú, cigüeña\n").arg(i);
        // The extra 7 bytes keep the length off a round size, so a read that lost a partial tail
        // shows in the size check at the end of the first test.
        QByteArray bigBinary(5 * 1024 * 1024 + 7, Qt::Uninitialized);
        // Because 31 is odd, i*31 mod 256 cycles through all 256 byte values, zero included (i=1
        // gives 31, i=9 gives 279&255 = 23), so the data cannot pass for text or stop early at a
        // NUL.
        for (qsizetype i = 0; i < bigBinary.size(); ++i) bigBinary[i] = static_cast<char>((i * 31) & 0xFF);
        // Ids 1 to 4 take these pairs in order: mixed text with three bytes, NULL for both, empty
        // for both, then the large values; the tests refer to these rows by those ids.
        const std::vector<std::pair<QVariant, QVariant>> special{
            {QStringLiteral("Ñandú, árbol y cigüeña: 3/4\" ±5º"), QByteArray("\x00\xff\x01", 3)},
            {QVariant(), QVariant()},
            {QString(""), QByteArray("")},
            {big, bigBinary},
        };
        TIBQuery ins;
        ins.SetTransaction(&tr);
        ins.SetSQL(QStringLiteral("insert into art (id, nombre, descripcion, foto) values (:id, :nombre, :d, :f)"));
        for (int id = 1; id <= kRows; ++id) {
            // The same statement runs for every id, and each parameter is overwritten before each
            // ExecSQL.
            ins.ParamByName(QStringLiteral("id")).SetAsInteger(id);
            ins.ParamByName(QStringLiteral("nombre")).SetAsString(QStringLiteral("art %1").arg(id));
            // Only ids 1..4 index into `special`; larger ids fall through to generated values.
            if (id <= static_cast<int>(special.size())) {
                ins.ParamByName(QStringLiteral("d")).SetValue(special[size_t(id - 1)].first);
                ins.ParamByName(QStringLiteral("f")).SetValue(special[size_t(id - 1)].second);
            } else {
                ins.ParamByName(QStringLiteral("d")).SetAsString(QStringLiteral("descripción %1").arg(id));
                // The binary column holds the id as decimal digits, e.g. id 10 stores the two
                // bytes "10".
                ins.ParamByName(QStringLiteral("f")).SetAsBytes(QByteArray::number(id));
            }
            ins.ExecSQL();
        }
        // The commit makes the rows visible to every later transaction; the restart leaves each
        // test inside an open transaction that it may retain or end.
        tr.Commit();
        tr.StartTransaction();
    }

    // Field order in the select sets the RowValue indices used below: 0 id, 1 descripcion, 2
    // nombre, 3 foto. Ordering by id makes row index r hold id r+1.
    void openOn(TIBQuery& q, bool lazy) {
        q.SetTransaction(&tr);
        q.SetLazyBlobs(lazy);
        q.SetSQL(QStringLiteral("select id, descripcion, nombre, foto from art order by id"));
        q.Open();
    }

    TestDatabase tdb;
    // Declared after `tdb`, so members are built in that order and `tdb.db()` exists when the
    // transaction is constructed.
    TIBTransaction tr{&tdb.db()};
};

TEST_F(LazyBlobTest, LazyValuesEqualTheEagerOnesRowByRowAndThroughTheCursor) {
    TIBQuery eager, lazy;
    openOn(eager, false);
    openOn(lazy, true);
    // Both queries load all rows so that RowValue can index any row directly.
    eager.FetchAll();
    lazy.FetchAll();
    ASSERT_EQ(lazy.RecordCount(), kRows);
    ASSERT_EQ(eager.RecordCount(), kRows);
    EXPECT_EQ(lazy.FieldByName(QStringLiteral("DESCRIPCION")).DataType(), TFieldType::ftMemo);
    EXPECT_EQ(lazy.FieldByName(QStringLiteral("FOTO")).DataType(), TFieldType::ftBlob);
    // Every row, in an order that is neither the fetch order nor a repeat.
    for (int n = 0; n < kRows; ++n) {
        // 37 shares no factor with 700, so n*37 mod 700 reaches each row exactly once: n=1 gives
        // 37, n=19 gives 703 mod 700 = 3.
        const int row = (n * 37) % kRows;
        for (int field : {1, 2, 3}) {
            const QVariant a = eager.RowValue(row, field), b = lazy.RowValue(row, field);
            ASSERT_EQ(a.isValid(), b.isValid()) << "row " << row << " field " << field;
            // The type check fails a lazy value that comes back as, say, bytes where a string is
            // expected, even if the two would compare equal after conversion.
            ASSERT_EQ(a.typeId(), b.typeId()) << "row " << row << " field " << field;
            ASSERT_TRUE(a == b) << "row " << row << " field " << field;
        }
    }
    // These references follow the cursor, so each move below makes them read the current row's
    // blobs.
    const TField& d = lazy.FieldByName(QStringLiteral("descripcion"));
    const TField& f = lazy.FieldByName(QStringLiteral("foto"));
    lazy.First();
    EXPECT_EQ(d.AsString(), QStringLiteral("Ñandú, árbol y cigüeña: 3/4\" ±5º"));
    EXPECT_EQ(f.AsBytes(), QByteArray("\x00\xff\x01", 3));
    lazy.Next();
    EXPECT_TRUE(d.IsNull());
    EXPECT_TRUE(f.IsNull());
    lazy.Next();
    EXPECT_FALSE(d.IsNull());  // empty is not NULL
    EXPECT_EQ(d.AsString(), QString());
    EXPECT_EQ(f.AsBytes(), QByteArray());
    lazy.Next();
    // RecNo counts from 1, so 4 is the row with the large values on both queries.
    eager.SetRecNo(4);
    // A loose lower bound on the large text; the next line compares it exactly with the eager
    // value.
    EXPECT_GT(d.AsString().size(), 3 * 1024 * 1024 - 100);
    EXPECT_EQ(d.AsString(), eager.FieldByName(QStringLiteral("descripcion")).AsString());
    EXPECT_EQ(f.AsBytes(), eager.FieldByName(QStringLiteral("foto")).AsBytes());
    // Asked again (the value was too large to be kept): read again, the same.
    EXPECT_EQ(f.AsBytes().size(), 5 * 1024 * 1024 + 7);
}

TEST_F(LazyBlobTest, ValuesReadAfterScrollingFarAwayAndBack) {
    TIBQuery q;
    openOn(q, true);
    // Taken once before any move; it keeps showing whichever row is current.
    const TField& d = q.FieldByName(QStringLiteral("DESCRIPCION"));
    EXPECT_EQ(d.AsString(), QStringLiteral("Ñandú, árbol y cigüeña: 3/4\" ±5º"));
    // From row 1, moving 690 rows lands on row 691, i.e. id 691 = kRows - 9, and the return value
    // is the count actually moved.
    EXPECT_EQ(q.MoveBy(kRows - 10), kRows - 10);  // fetches block after block on the way
    EXPECT_EQ(d.AsString(), QStringLiteral("descripción %1").arg(kRows - 9));
    q.Last();
    EXPECT_EQ(d.AsString(), QStringLiteral("descripción %1").arg(kRows));
    q.First();
    EXPECT_EQ(d.AsString(), QStringLiteral("Ñandú, árbol y cigüeña: 3/4\" ±5º"));
    // Bookmark 599 lands on id 600, so these bookmarks count rows from zero.
    q.GotoBookmark(599);
    EXPECT_EQ(d.AsString(), QStringLiteral("descripción 600"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("art 600"));
    // Locate compares against the lazily read text; id 450 is found at RecNo 450.
    ASSERT_TRUE(q.Locate(QStringLiteral("DESCRIPCION"), QStringLiteral("descripción 450")));
    EXPECT_EQ(q.RecNo(), 450);
    EXPECT_FALSE(q.Locate(QStringLiteral("DESCRIPCION"), QStringLiteral("ninguna")));
}

TEST_F(LazyBlobTest, ARetainedTransactionStillReadsAndAnEndedOneGivesAClearError) {
    TIBQuery q;
    openOn(q, true);
    // All rows, with their blob references, are held before the transaction is retained.
    q.FetchAll();
    const TField& d = q.FieldByName(QStringLiteral("DESCRIPCION"));
    EXPECT_EQ(d.AsString(), QStringLiteral("Ñandú, árbol y cigüeña: 3/4\" ±5º"));
    // CommitRetaining keeps the transaction context, so the references fetched earlier can still
    // be read.
    tr.CommitRetaining();
    q.SetRecNo(kRows);  // a value not read before
    EXPECT_EQ(d.AsString(), QStringLiteral("descripción %1").arg(kRows));
    // RowValue reads row index 0 directly, without moving the cursor.
    EXPECT_EQ(q.RowValue(0, 1).toString(), QStringLiteral("Ñandú, árbol y cigüeña: 3/4\" ±5º"));

    tr.Commit();  // closes the query with its rows
    EXPECT_FALSE(q.Active());
    // Once the transaction has ended, the read raises an error instead of giving a value, and
    // RowValue gives an invalid QVariant.
    EXPECT_THROW(d.AsString(), EDatabaseError);
    EXPECT_FALSE(q.RowValue(0, 1).isValid());

    // Reopened in a new transaction, the ids are fetched (and read) afresh.
    tr.StartTransaction();
    // Reopens with the SQL and lazy setting kept from openOn.
    q.Open();
    // Row 3 holds the empty text, which must read as empty and not as NULL.
    q.SetRecNo(3);
    const TField& again = q.FieldByName(QStringLiteral("DESCRIPCION"));  // fields are made anew on open
    EXPECT_FALSE(again.IsNull());
    EXPECT_EQ(again.AsString(), QString());
    q.SetRecNo(1);
    EXPECT_EQ(again.AsString(), QStringLiteral("Ñandú, árbol y cigüeña: 3/4\" ±5º"));
}

TEST_F(LazyBlobTest, AConnectionClosedUnderHeldRowsGivesAClearError) {
    TIBQuery q;
    openOn(q, true);
    q.FetchAll();
    // A close that its handler refuses leaves the rows in place while the
    // connection goes away: their references can no longer be read.
    q.BeforeClose = [](TDataSet&) { throw EDatabaseError(QStringLiteral("cerrando")); };
    // The handler's exception comes out of Close and is swallowed, because the test needs the rows
    // that are still held.
    try {
        tdb.db().Close();
    } catch (const EDatabaseError&) {
    }
    ASSERT_TRUE(q.Active());
    // Row 5 is a plain row whose description has not been read yet.
    q.SetRecNo(5);
    try {
        (void)q.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
        ADD_FAILURE() << "read after the connection closed";
    } catch (const EDatabaseError& e) {
        // The error message must name the column that could not be read.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("DESCRIPCION"))) << e.Message().toStdString();
    }
    // Non-blob columns are stored in the row, so they still read after the connection is gone.
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("art 5"));
    // Removing the handler lets the query close normally at the end of the test.
    q.BeforeClose = nullptr;
}

TEST_F(LazyBlobTest, EditedInsertedAndDeletedRowsKeepTheirTexts) {
    TIBDataSet ds;
    ds.SetTransaction(&tr);
    ds.SetLazyBlobs(true);
    ds.SetSelectSQL(QStringLiteral("select id, descripcion, nombre, foto from art order by id"));
    ds.SetInsertSQL(QStringLiteral("insert into art (id, descripcion, nombre, foto) values (:id, :descripcion, :nombre, :foto)"));
    // The update writes every column, so an edit of NOMBRE also writes back the lazily read texts;
    // these must hold the stored values and not empty or NULL.
    ds.SetModifySQL(QStringLiteral("update art set descripcion = :descripcion, nombre = :nombre, foto = :foto where id = :old_id"));
    // If the old text were bound wrongly, no row would match, and the check below would find 4
    // rows instead of 3.
    ds.SetDeleteSQL(QStringLiteral("delete from art where id = :old_id and descripcion = :old_descripcion"));
    ds.Open();
    // An edit of another column writes the texts back as they were.
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("cambiado"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DESCRIPCION")).AsString(), QStringLiteral("Ñandú, árbol y cigüeña: 3/4\" ±5º"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DESCRIPCION")).AsString(), QStringLiteral("Ñandú, árbol y cigüeña: 3/4\" ±5º"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FOTO")).AsBytes(), QByteArray("\x00\xff\x01", 3));
    // An edit of the text itself.
    ds.Next();
    ds.Edit();
    ds.FieldByName(QStringLiteral("DESCRIPCION")).SetAsString(QStringLiteral("antes nula, ahora ñ"));
    ds.Post();
    // Row index 1 is id 2, and field 1 is descripcion.
    EXPECT_EQ(ds.RowValue(1, 1).toString(), QStringLiteral("antes nula, ahora ñ"));
    // A row appended locally.
    ds.Append();
    // kRows + 1 = 701 is an unused id.
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(kRows + 1);
    ds.FieldByName(QStringLiteral("DESCRIPCION")).SetAsString(QStringLiteral("nueva ü"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DESCRIPCION")).AsString(), QStringLiteral("nueva ü"));
    // A delete whose statement needs the old text.
    ds.SetRecNo(5);
    ds.Delete();
    // Closed before a separate query reads back what was written.
    ds.Close();

    TIBQuery check;
    check.SetTransaction(&tr);
    // This select orders its fields differently from openOn: 1 is nombre, 2 descripcion, 3 foto.
    check.SetSQL(QStringLiteral("select id, nombre, descripcion, foto from art where id in (1, 2, 5, :nueva) order by id"));
    check.ParamByName(QStringLiteral("nueva")).SetAsInteger(kRows + 1);
    check.Open();
    check.FetchAll();
    ASSERT_EQ(check.RecordCount(), 3);  // 5 was deleted
    EXPECT_EQ(check.RowValue(0, 1).toString(), QStringLiteral("cambiado"));
    EXPECT_EQ(check.RowValue(0, 2).toString(), QStringLiteral("Ñandú, árbol y cigüeña: 3/4\" ±5º"));
    EXPECT_EQ(check.RowValue(0, 3).toByteArray(), QByteArray("\x00\xff\x01", 3));
    EXPECT_EQ(check.RowValue(1, 2).toString(), QStringLiteral("antes nula, ahora ñ"));
    EXPECT_EQ(check.RowValue(2, 2).toString(), QStringLiteral("nueva ü"));
}

}  // namespace
