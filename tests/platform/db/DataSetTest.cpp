/*
 * Runs the dataset classes against a scratch database: TIBDataSet through its whole edit cycle,
 * error states, a stored procedure whose parameters come from the database, incremental and block
 * fetching, and TMemoryData with the same field and state calls. The fixture makes a pedido table
 * with a generator, a trigger that defaults estado and upper-cases nombre, and a procedure. It
 * then opens one transaction and gives the dataset select, insert, modify, delete and refresh
 * statements plus a generator field, so the first test only has to set values and post.
 */
#include "IBDataSet.h"
#include "IBError.h"
#include "IBStoredProc.h"
#include "MemoryData.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The trigger changes nombre on insert, so only a refresh after posting can show the
        // stored text.
        tdb.runScript(
            "create table pedido (id_pedido integer not null primary key, numero varchar(8) not null,"
            " nombre varchar(100), total_final numeric(18,4), estado char(1) default 'A');\n"
            "create generator gen_id_pedidos;\n"
            "set term ^ ;\n"
            "create trigger pedido_bi for pedido before insert as begin\n"
            "  new.estado = coalesce(new.estado, 'A'); new.nombre = upper(new.nombre);\n"
            "end ^\n"
            "create procedure get_proxcodigo (i_tabla integer, i_prefijo varchar(5)) returns (o_codigo varchar(20), o_numero numeric(18,2)) as\n"
            "begin o_codigo = i_prefijo || lpad(i_tabla, 8, '0'); o_numero = i_tabla * 1.5; suspend; end ^\n"
            "set term ; ^\n");
        tr.Params() = QStringList{"read_committed", "rec_version", "nowait"};
        tr.StartTransaction();
        ds.SetTransaction(&tr);
        // Filtered by :ID_PEDIDO, so opening without a value returns no rows.
        ds.SetSelectSQL(QStringList{"select * ", "from PEDIDO", "where (ID_PEDIDO = :ID_PEDIDO)"});
        ds.SetInsertSQL(QStringLiteral("insert into PEDIDO (ID_PEDIDO, NUMERO, NOMBRE, TOTAL_FINAL, ESTADO)"
                                       " values (:ID_PEDIDO, :NUMERO, :NOMBRE, :TOTAL_FINAL, :ESTADO)"));
        // Rows are found by :OLD_ID_PEDIDO, so the key itself can change in an update.
        ds.SetModifySQL(QStringLiteral("update PEDIDO set ID_PEDIDO = :ID_PEDIDO, NUMERO = :NUMERO, NOMBRE = :NOMBRE,"
                                       " TOTAL_FINAL = :TOTAL_FINAL, ESTADO = :ESTADO where ID_PEDIDO = :OLD_ID_PEDIDO"));
        ds.SetDeleteSQL(QStringList{"delete from PEDIDO", "where", "  ID_PEDIDO = :OLD_ID_PEDIDO"});
        ds.SetRefreshSQL(QStringLiteral("select ID_PEDIDO, NUMERO, NOMBRE, ESTADO, TOTAL_FINAL from PEDIDO"
                                        " where ID_PEDIDO = :ID_PEDIDO"));
        // Generator name, key field and increment; the first posted row gets ID 1.
        ds.GeneratorField() = TIBGeneratorField{QStringLiteral("GEN_ID_PEDIDOS"), QStringLiteral("ID_PEDIDO"), 1};
    }

    int countRows() {
        // Counts through the same transaction, so uncommitted writes are seen.
        TIBQuery q;
        q.SetTransaction(&tr);
        q.SetSQL(QStringLiteral("select count(*) from pedido"));
        q.Open();
        return q.Fields(0).AsInteger();
    }

    TestDatabase tdb;
    TIBTransaction tr{&tdb.db()};
    TIBDataSet ds;
};

TEST_F(DataSetTest, InsertModifyDeleteWithGeneratorAndRefresh) {
    std::vector<QString> events;
    ds.BeforePost = [&](TDataSet& d) { events.push_back(QStringLiteral("before ") + d.FieldByName(QStringLiteral("NUMERO")).AsString()); };
    ds.AfterPost = [&](TDataSet&) { events.push_back(QStringLiteral("after")); };
    ds.Open();  // :ID_PEDIDO is NULL: no row
    EXPECT_TRUE(ds.IsEmpty());
    ds.Append();
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    ds.FieldByName(QStringLiteral("numero")).SetAsString(QStringLiteral("00000001"));
    ds.FieldByName(QStringLiteral("nombre")).SetAsString(QStringLiteral("Pedido Nº 1"));
    // 1999 at scale 2 is 19.99, read back at scale 4 as 199900.
    ds.FieldByName(QStringLiteral("total_final")).SetAsScaled(1999, 2);
    EXPECT_TRUE(ds.Modified());
    ds.Post();
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    const int id = ds.FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger();
    EXPECT_EQ(id, 1);                                                                // generator, increment 1
    // Upper case proves the row was read again after posting.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("PEDIDO Nº 1"));  // refreshed
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ESTADO")).AsString(), QStringLiteral("A"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TOTAL_FINAL")).AsScaled(4), 199900);
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("before 00000001"), QStringLiteral("after")}));

    ds.Edit();
    ds.FieldByName(QStringLiteral("ID_PEDIDO")).SetAsInteger(7);  // the key itself changes: OLD_ finds the row
    ds.FieldByName(QStringLiteral("NUMERO")).SetAsString(QStringLiteral("00000007"));
    ds.Post();
    // Reopening on key 7 shows the update moved the row to its new key.
    ds.Close();
    ds.ParamByName(QStringLiteral("ID_PEDIDO")).SetAsInteger(7);
    ds.Open();
    ASSERT_FALSE(ds.IsEmpty());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NUMERO")).AsString(), QStringLiteral("00000007"));

    ds.Edit();
    ds.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("descartado"));
    ds.Cancel();
    // Cancel restores the name read when the row was opened.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("PEDIDO Nº 1"));

    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(countRows(), 0);
}

// A refresh that fails while reading its row must not leave its cursor open:
// the next refresh runs the same kept statement again.
TEST_F(DataSetTest, AFailedRefreshLeavesTheNextOneWorking) {
    tdb.exec("insert into pedido (id_pedido, numero, total_final) values (1, '1', 10);"
             "insert into pedido (id_pedido, numero, total_final) values (2, '2', 10)");
    ds.SetSelectSQL(QStringLiteral("select * from PEDIDO order by ID_PEDIDO"));
    // Row 1 divides by zero once the engine reads it.
    ds.SetRefreshSQL(QStringLiteral("select ID_PEDIDO, TOTAL_FINAL / (ID_PEDIDO - 1) as TOTAL_FINAL from PEDIDO"
                                    " where ID_PEDIDO = :ID_PEDIDO"));
    ds.Open();
    // Two passes, so the second failing refresh follows a successful one and a successful one
    // follows each failure.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        SCOPED_TRACE(vuelta);
        ds.First();
        EXPECT_THROW(ds.Refresh(), EIBInterBaseError);
        ds.Next();
        ASSERT_NO_THROW(ds.Refresh());
        EXPECT_EQ(ds.FieldByName(QStringLiteral("TOTAL_FINAL")).AsScaled(4), 100000);
    }
}

TEST_F(DataSetTest, RequiredFieldAndStateErrors) {
    ds.Open();
    // Setting a value while browsing throws.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("NUMERO")).SetAsString(QStringLiteral("x")), EDatabaseError);  // browse
    ds.Append();
    ds.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("sin número"));
    try {
        ds.Post();
        FAIL() << "a required field without value must stop the post";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'NUMERO' must have a value"));
    }
    // The failed post keeps the dataset in insert state.
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);  // still editing, nothing written
    ds.Cancel();
    EXPECT_EQ(countRows(), 0);
    // Deleting from an empty dataset throws.
    EXPECT_THROW(ds.Delete(), EDatabaseError);  // empty dataset

    TIBQuery ro;
    ro.SetTransaction(&tr);
    ro.SetSQL(QStringLiteral("select * from pedido"));
    ro.Open();
    // A plain query given only its select cannot append.
    EXPECT_THROW(ro.Append(), EDatabaseError);
}

TEST_F(DataSetTest, StoredProcedureParametersComeFromTheDatabase) {
    TIBStoredProc sp;
    sp.SetTransaction(&tr);
    sp.SetStoredProcName(QStringLiteral("GET_PROXCODIGO"));
    // A name the procedure lacks throws; the four parameters are two inputs and two outputs, in
    // declared order.
    EXPECT_THROW(sp.ParamByName(QStringLiteral("I_ID_PEDIDO")), EDatabaseError);
    ASSERT_EQ(sp.Params().Count(), 4);
    EXPECT_EQ(sp.Params().Items(0).Name(), QStringLiteral("I_TABLA"));
    EXPECT_EQ(sp.Params().Items(2).ParamType(), TParamType::ptOutput);
    sp.ParamByName(QStringLiteral("i_tabla")).SetAsInteger(42);
    sp.ParamByName(QStringLiteral("I_PREFIJO")).SetAsString(QStringLiteral("Ñ"));
    sp.ExecProc();
    // The prefix plus 42 padded to eight digits; 42 times 1.5 is 63.00, which is 6300 at scale 2.
    EXPECT_EQ(sp.ParamByName(QStringLiteral("O_CODIGO")).AsString(), QStringLiteral("Ñ00000042"));
    EXPECT_EQ(sp.ParamByName(QStringLiteral("O_NUMERO")).AsScaled(2), 6300);

    TIBStoredProc missing;
    missing.SetTransaction(&tr);
    missing.SetStoredProcName(QStringLiteral("NO_EXISTE"));
    EXPECT_THROW(missing.ExecProc(), EDatabaseError);
}

TEST_F(DataSetTest, FetchesIncrementallyWithBookmarksAndLocate) {
    tdb.runScript(
        "set term ^ ;\n"
        "execute block as declare i integer = 1; begin\n"
        "  while (i <= 2500) do begin\n"
        "    insert into pedido (id_pedido, numero, nombre) values (:i, lpad(:i, 8, '0'), 'n' || :i); i = i + 1; end\n"
        "end ^\n"
        "set term ; ^\n");
    tr.Commit();
    tr.StartTransaction();
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(QStringLiteral("select id_pedido, numero, nombre from pedido order by id_pedido"));
    std::vector<std::pair<int, int>> added;
    QObject::connect(&q, &TDataSet::rowsAdded, [&](int a, int b) { added.emplace_back(a, b); });
    q.Open();
    // Opening reads only the first row; FetchMore then reads up to the count asked.
    EXPECT_EQ(q.RecordCount(), 1);  // only the first row so far
    EXPECT_TRUE(q.CanFetchMore());
    EXPECT_EQ(q.FetchMore(1000), 1000);
    EXPECT_EQ(q.RecordCount(), 1001);
    for (int i = 0; i < 4; ++i) q.Next();
    EXPECT_EQ(q.RecNo(), 5);
    const TBookmark b = q.GetBookmark();
    // Last reads every remaining row, so there is nothing more to fetch.
    q.Last();
    EXPECT_TRUE(q.Eof());
    EXPECT_FALSE(q.CanFetchMore());
    EXPECT_EQ(q.RecordCount(), 2500);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger(), 2500);
    q.GotoBookmark(b);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NUMERO")).AsString(), QStringLiteral("00000005"));
    // A bookmark past the 2500 rows throws.
    EXPECT_THROW(q.GotoBookmark(5000), EDatabaseError);
    // Case-insensitive, so "N1234" matches 'n1234', record 1234.
    EXPECT_TRUE(q.Locate(QStringLiteral("NOMBRE"), QStringLiteral("N1234"), loCaseInsensitive));
    EXPECT_EQ(q.RecNo(), 1234);
    // A failed locate keeps the current record.
    EXPECT_FALSE(q.Locate(QStringLiteral("ID_PEDIDO"), 99999));
    EXPECT_EQ(q.RecNo(), 1234);
    ASSERT_FALSE(added.empty());
    // Signals carry zero-based first and last rows: the first read added row 0, and the last ended
    // at row 2499.
    EXPECT_EQ(added.front(), std::make_pair(0, 0));
    EXPECT_EQ(added.back().second, 2499);

    // Walking from the start visits every row once.
    q.Close();
    q.Open();
    int n = 0;
    for (; !q.Eof(); q.Next()) ++n;
    EXPECT_EQ(n, 2500);

    // One pass in blocks holds a block at most and sees every row once, in order.
    q.Close();
    q.Open();
    std::vector<int> ids;
    // Each block replaces the rows held: after Open 1 row, then 700, 700, 700 and 399, so ids end
    // at 2500, and the block read at the end returns 0.
    for (int got = q.RecordCount(); got > 0; got = q.FetchNextBlock(700)) {
        EXPECT_LE(q.RecordCount(), 700);
        EXPECT_EQ(q.RecNo(), 1);
        EXPECT_EQ(q.FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger(), int(ids.size()) + 1);
        // RowValue reads column 0 of held row r without moving the cursor.
        for (int r = 0; r < got; ++r) ids.push_back(q.RowValue(r, 0).toInt());
    }
    EXPECT_EQ(ids.size(), 2500u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()) && std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    EXPECT_TRUE(q.Eof());
    // Past the end no rows are held at all.
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_EQ(q.FetchNextBlock(700), 0);
}

TEST(MemoryData, KeepsRowsWithTheSameFieldAndStateInterface) {
    TMemoryData mem;
    mem.AddFieldDef(QStringLiteral("Nombre"), TFieldType::ftString, 200);
    mem.AddFieldDef(QStringLiteral("Cantidad"), TFieldType::ftFloat);
    mem.AddFieldDef(QStringLiteral("PrecioFinal"), TFieldType::ftFloat);
    mem.AddFieldDef(QStringLiteral("Total"), TFieldType::ftFloat);
    // The last argument marks Id_Articulo as required.
    mem.AddFieldDef(QStringLiteral("Id_Articulo"), TFieldType::ftInteger, 0, 0, true);
    // Total is computed on each post from quantity times price.
    mem.BeforePost = [](TDataSet& d) {
        d.FieldByName(QStringLiteral("Total")).SetAsFloat(d.FieldByName(QStringLiteral("Cantidad")).AsFloat() *
                                                          d.FieldByName(QStringLiteral("PrecioFinal")).AsFloat());
    };
    mem.Open();
    const struct { const char* name; double qty, price; int id; } lines[] = {
        {"Filtro €", 2, 10.5, 7}, {"Bujía", 4, 3.25, 9}, {"Correa", 1, 99, 11}};
    for (const auto& l : lines) {
        mem.Append();
        mem.FieldByName(QStringLiteral("nombre")).SetAsString(QString::fromUtf8(l.name));
        mem.FieldByName(QStringLiteral("Cantidad")).SetAsFloat(l.qty);
        mem.FieldByName(QStringLiteral("PrecioFinal")).SetAsFloat(l.price);
        mem.FieldByName(QStringLiteral("Id_Articulo")).SetAsInteger(l.id);
        mem.Post();
    }
    EXPECT_EQ(mem.RecordCount(), 3);
    double sum = 0;
    for (mem.First(); !mem.Eof(); mem.Next()) sum += mem.FieldByName(QStringLiteral("Total")).AsFloat();
    // 2 × 10.5, 4 × 3.25 and 1 × 99.
    EXPECT_DOUBLE_EQ(sum, 21 + 13 + 99);
    EXPECT_TRUE(mem.Locate(QStringLiteral("Id_Articulo"), 9));
    EXPECT_EQ(mem.FieldByName(QStringLiteral("Nombre")).AsString(), QStringLiteral("Bujía"));
    // Deleting moves the cursor to the row after the deleted one.
    mem.Delete();
    EXPECT_EQ(mem.FieldByName(QStringLiteral("Nombre")).AsString(), QStringLiteral("Correa"));
    mem.First();
    EXPECT_EQ(mem.FieldByName(QStringLiteral("Nombre")).AsString(), QStringLiteral("Filtro €"));  // memory keeps any text

    mem.Insert();
    EXPECT_THROW(mem.Post(), EDatabaseError);  // Id_Articulo is required
    mem.Cancel();
    // The cancelled insert adds nothing to the two remaining rows.
    EXPECT_EQ(mem.RecordCount(), 2);
    mem.EmptyTable();
    EXPECT_TRUE(mem.IsEmpty());
}

// A delete refused half-way through emptying the table leaves the views
// told of every change from then on.
TEST(MemoryData, ARefusedDeleteWhileEmptyingLeavesTheViewsInformed) {
    TMemoryData mem;
    mem.AddFieldDef(QStringLiteral("Nombre"), TFieldType::ftString, 20);
    mem.Open();
    const auto agregar = [&mem](const char* nombre) {
        mem.Append();
        mem.FieldByName(QStringLiteral("Nombre")).SetAsString(QString::fromLatin1(nombre));
        mem.Post();
    };
    agregar("uno");
    agregar("dos");
    mem.BeforeDelete = [](TDataSet&) { throw EDatabaseError(QStringLiteral("no se borra")); };
    // The refused first delete stops emptying, so both rows remain.
    EXPECT_THROW(mem.EmptyTable(), EDatabaseError);
    mem.BeforeDelete = nullptr;

    int avisos = 0;
    QObject::connect(&mem, &TDataSet::rowInserted, [&avisos](int) { ++avisos; });
    agregar("tres");
    // Exactly one row-inserted signal for the one append; with the two kept rows the count reaches
    // 3.
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(mem.RecordCount(), 3);
}

}  // namespace
