#include "IBQuery.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The same 3,000 ids in two tables whose names tell them apart: the main
// statement reads A, the whole-read statement B, so every row shows which
// statement gave it.
class WholeReadTest : public ::testing::Test {
protected:
    static constexpr int kRows = 3000;

    void SetUp() override {
        tdb.exec(QStringLiteral("create table a (id integer not null primary key, nombre varchar(40));"
                                "create table b (id integer not null primary key, nombre varchar(40))"));
        tdb.runScript(R"SQL(
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= 3000) DO BEGIN
    INSERT INTO A VALUES (:I, 'A-' || :I);
    INSERT INTO B VALUES (:I, 'B-' || :I);
    I = I + 1;
  END
END^
SET TERM ; ^
)SQL");
        tr.StartTransaction();
        q.SetTransaction(&tr);
        q.SetSQL(QStringLiteral("select id, nombre from a where id <= :tope order by id"));
        q.ParamByName(QStringLiteral("tope")).SetAsInteger(kRows);
    }

    // Which table each row came from, "A", "B" or a mixture.
    QString origen() {
        QString de;
        for (int i = 0; i < q.RecordCount(); ++i) {
            const QString nombre = q.RowValue(i, 1).toString();
            if (nombre != QStringLiteral("%1-%2").arg(nombre.left(1)).arg(i + 1)) return QStringLiteral("row %1 out of place").arg(i);
            if (!de.contains(nombre.left(1))) de += nombre.left(1);
        }
        return de;
    }

    TestDatabase tdb;
    TIBTransaction tr{&tdb.db()};
    TIBQuery q;
};

TEST_F(WholeReadTest, EveryRowAskedForComesFromTheWholeReadStatementWhileFewHaveCome) {
    struct Caso {
        const char* nombre;
        QString entera;
        int leidasAntes;            // rows fetched before every row is asked for
        int actual;                 // the current row then
        bool ultimo;                // Last, or FetchAll (an export)
        const char* origen;         // where the rows came from
        int filas, actualDespues;
    };
    const QString deB = QStringLiteral("select id, nombre from b where id <= :tope order by id");
    const std::vector<Caso> casos{
        {"the first screen, then the last row", deB, 50, 0, true, "B", kRows, kRows - 1},
        {"an export keeps the current row", deB, 100, 10, false, "B", kRows, 10},
        {"up to the limit", deB, TIBQuery::kWholeReadRestartRows, 3, false, "B", kRows, 3},
        {"past the limit the main cursor goes on", deB, TIBQuery::kWholeReadRestartRows + 1, 3, true, "A", kRows,
         kRows - 1},
        {"rows of another shape are never taken",
         QStringLiteral("select id, cast(nombre as varchar(80)) from b where id <= :tope order by id"), 50, 0, true, "A",
         kRows, kRows - 1},
        {"a list grown shorter meanwhile leaves the current row on its last",
         QStringLiteral("select id, nombre from b where id <= 5 and id <= :tope order by id"), 50, 20, false, "B", 5,
         4},
        {"none", QString(), 50, 0, true, "A", kRows, kRows - 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        q.SetWholeReadSQL(c.entera);
        q.Open();
        q.FetchMore(c.leidasAntes - q.RecordCount());
        ASSERT_EQ(q.RecordCount(), c.leidasAntes);
        q.MoveBy(c.actual);
        int vistas = 0, avisos = 0;
        const auto a = QObject::connect(&q, &TDataSet::dataChanged, [&] { ++vistas; });
        const auto b = QObject::connect(&q, &TDataSet::rowsAdded, [&] { ++avisos; });
        if (c.ultimo)
            q.Last();
        else
            q.FetchAll();
        QObject::disconnect(a);
        QObject::disconnect(b);
        EXPECT_EQ(origen(), QLatin1String(c.origen));
        EXPECT_EQ(q.RecordCount(), c.filas);
        EXPECT_EQ(q.CurrentRow(), c.actualDespues);
        EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), c.actualDespues + 1);
        // Rows read again reach the views once, as a whole.
        if (QLatin1String(c.origen) == QLatin1String("B")) {
            EXPECT_EQ(vistas, 1);
            EXPECT_EQ(avisos, 0);
            EXPECT_TRUE(q.ReadingWhole());
        }
        q.Close();
        EXPECT_FALSE(q.ReadingWhole());
    }
}

TEST_F(WholeReadTest, TheCurrentRowStaysOnItsRecordWhereverTheWholeReadPutsIt) {
    // The statements order by tens, which tie; within a ten the main one
    // gives the ids ascending, the whole-read ones descending. So the row
    // current at the third position (id 3) stands at the eighth after the
    // whole read.
    const QString porDiez = QStringLiteral("select %1 from %2 where id <= :tope %3"
                                           " order by cast((id - 1) / 10 as integer), id %4");
    const QString principal = porDiez.arg(QStringLiteral("id, nombre"), QStringLiteral("a"), QString(), QString());
    const QString mismas = porDiez.arg(QStringLiteral("id, nombre"), QStringLiteral("a"), QString(), QStringLiteral("desc"));
    const QString otras = porDiez.arg(QStringLiteral("id, nombre"), QStringLiteral("b"), QString(), QStringLiteral("desc"));
    const QString sinTres = porDiez.arg(QStringLiteral("id, nombre"), QStringLiteral("a"), QStringLiteral("and id <> 3"),
                                        QStringLiteral("desc"));
    const QString iguales = porDiez.arg(QStringLiteral("1 as id, 'A-1' as nombre"), QStringLiteral("a"), QString(),
                                        QString());
    struct Caso {
        const char* nombre;
        QString principal, entera;
        QStringList claves;
        int actual;         // position of the current row before
        int actualDespues;  // and after
        int idDespues;
        bool avisada;       // the views heard the current row move
    };
    const std::vector<Caso> casos{
        {"same values, found by them", principal, mismas, {}, 2, 7, 3, true},
        {"same values and a key", principal, mismas, {QStringLiteral("ID")}, 2, 7, 3, true},
        {"a value changed meanwhile: by the key", principal, otras, {QStringLiteral("id")}, 2, 7, 3, true},
        {"a value changed meanwhile and no key: where it stood", principal, otras, {}, 2, 2, 8, false},
        {"a key that is no field: by the values", principal, mismas, {QStringLiteral("NO_HAY")}, 12, 17, 13, true},
        {"the record gone: where it stood", principal, sinTres, {QStringLiteral("ID")}, 2, 2, 8, false},
        {"among rows alike, the nearest", iguales, iguales, {QStringLiteral("ID")}, 2, 2, 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        q.SetSQL(c.principal);
        q.ParamByName(QStringLiteral("tope")).SetAsInteger(kRows);
        q.SetWholeReadSQL(c.entera);
        q.SetKeyFields(c.claves);
        q.Open();
        q.FetchMore(50 - q.RecordCount());
        q.MoveBy(c.actual);
        int movida = -1;
        const auto a = QObject::connect(&q, &TDataSet::currentChanged, [&](int row) { movida = row; });
        q.FetchAll();
        QObject::disconnect(a);
        ASSERT_TRUE(q.ReadingWhole());
        EXPECT_EQ(q.RecordCount(), c.entera == sinTres ? kRows - 1 : kRows);
        EXPECT_EQ(q.CurrentRow(), c.actualDespues);
        EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), c.idDespues);
        EXPECT_EQ(movida, c.avisada ? c.actualDespues : -1);
        EXPECT_FALSE(q.Eof() || q.Bof());
        q.Close();
    }
}

TEST_F(WholeReadTest, TheWholeReadStatementGoesWithTheTextItWasGivenFor) {
    q.SetWholeReadSQL(QStringLiteral("select id, nombre from b where id <= :tope order by id"));
    // Its parameters are the query's own, whatever their values then.
    q.ParamByName(QStringLiteral("tope")).SetAsInteger(7);
    q.Open();
    q.Last();
    EXPECT_EQ(origen(), QStringLiteral("B"));
    EXPECT_EQ(q.RecordCount(), 7);
    // Opened again, the main statement gives the first rows again.
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("A-1"));
    // A new text forgets it.
    q.SetSQL(QStringLiteral("select id, nombre from a where id <= :tope order by id desc"));
    EXPECT_TRUE(q.WholeReadSQL().isEmpty());
    q.Open();
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("A-1"));
    // Forgetting it afterwards leaves the rows it gave as they are.
    q.Close();
    q.SetSQL(QStringLiteral("select id, nombre from a where id <= :tope order by id"));
    q.SetWholeReadSQL(QStringLiteral("select id, nombre from b where id <= :tope order by id"));
    q.Open();
    q.FetchAll();
    ASSERT_TRUE(q.ReadingWhole());
    q.SetWholeReadSQL(QString());
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(origen(), QStringLiteral("B"));
}

}  // namespace
