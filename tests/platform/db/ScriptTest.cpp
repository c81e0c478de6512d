/*
 * Runs multi-statement SQL scripts through TIBScript against a fresh test database and checks the
 * database state, the statement count, and the errors the script reports. The fixture wires the
 * script to one read-committed data transaction, records each statement's text before it runs, and
 * records each failing statement with its message. column() reads results on a transaction of its
 * own, so it sees only what was committed. The tests cover mixed DDL and DML with changed
 * terminators and Latin-1 bytes, a failure after an explicit commit, an OnError handler that
 * throws, and file loading with autoddl off.
 */
#include "IBQuery.h"
#include "IBScript.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read committed, as the programs' update transactions: statements
        // after a DDL statement see the objects it committed.
        tr.Params() = QStringList{"read_committed", "rec_version", "nowait"};
        script.SetDatabase(&tdb.db());
        script.SetTransaction(&tr);
        // Tests index this list by position: the script's two SET statements are entries 0 and 1,
        // so entry 2 is the first real DDL.
        script.BeforeStatement = [this](const TIBScriptStatement& s) { before << s.Text(); };
        // Each error adds two entries, the statement and then the message, so a single failure
        // leaves size 2.
        script.OnError = [this](const QString& st, const QString& err) { errors << st << err; };
    }

    // Collects column 0 of every row as text, using a transaction separate from the fixture's tr.
    QStringList column(const QString& sql) {
        TIBTransaction rt(&tdb.db());
        rt.StartTransaction();
        TIBQuery q;
        q.SetTransaction(&rt);
        q.SetSQL(sql);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) out << q.Fields(0).AsString();
        return out;
    }

    TestDatabase tdb;
    // Declared after tdb, so tdb.db() already exists when this member is initialised.
    TIBTransaction tr{&tdb.db()};
    TIBScript script;
    QStringList before, errors;
};

TEST_F(ScriptTest, DdlThenDmlWithProcedureBodyAndLatin1Bytes) {
    QByteArray s =
        "SET SQL DIALECT 3;\nSET NAMES ISO8859_1;\n"
        "/* catálogo */ create table rubro (id integer not null primary key, nombre varchar(50));\n"
        "insert into rubro values (1, 'Ñandú; con punto y coma');\n"
        "SET TERM ^ ;\n"
        "create procedure dos returns (n integer) as\n"
        "begin\n  n = 2; -- ; dentro del cuerpo\n  suspend;\nend^\n"
        "SET TERM ; ^\n"
        "insert into rubro select n, 'dos' from dos;\n"
        "select * from rubro;\n"
        "update rubro set nombre = nombre || ' ok' where id = 2;\n";
    // Swaps the UTF-8 spelling in the literal for single ISO8859_1 bytes, so the script bytes
    // match its own SET NAMES; the later read back still expects the accented text.
    s.replace("Ñandú", QByteArray("\xD1" "and\xFA"));  // the script file is ISO8859_1
    script.SetScript(s);
    script.ExecuteScript();
    // ExecuteScript leaves the data transaction open, so the inserts only count once this test
    // commits.
    ASSERT_TRUE(tr.InTransaction());  // the caller ends the data transaction
    tr.Commit();
    EXPECT_EQ(column(QStringLiteral("select nombre from rubro order by id")),
              (QStringList{QStringLiteral("Ñandú; con punto y coma"), QStringLiteral("dos ok")}));
    // Counts eight, not the ten statements and SET commands in the text, so the count does not
    // follow one-per-terminator.
    EXPECT_EQ(script.StatementsExecuted(), 8);
    EXPECT_TRUE(errors.isEmpty());
    // The leading comment is not part of the statement text: it starts directly with the create
    // table.
    EXPECT_TRUE(before.at(2).startsWith(QStringLiteral("create table rubro"))) << before.at(2).toStdString();
}

TEST_F(ScriptTest, CommitInTheMiddleKeepsTheFirstHalfWhenALaterStatementFails) {
    script.SetScript(
        "create table t (id integer not null primary key);\n"
        "insert into t values (1);\n"
        "commit work;\n"
        "insert into t values (2);\n"
        "create table u (x integer);\n"
        "insert into t values (1);\n"  // duplicate key
        "insert into t values (3);\n");
    try {
        script.ExecuteScript();
        FAIL() << "the duplicate key must stop the script";
    } catch (const EIBScriptError& e) {
        EXPECT_EQ(e.Statement(), QStringLiteral("insert into t values (1)"));
        // Lines count from 1: the failing duplicate insert is the sixth line of the script.
        EXPECT_EQ(e.Line(), 6);
        EXPECT_EQ(e.SQLCode(), -803);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY"))) << e.what();
        EXPECT_FALSE(e.ConstraintName().isEmpty());
    }
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.at(0), QStringLiteral("insert into t values (1)"));
    // Six statements reached BeforeStatement, including commit work and the failing insert, and
    // none after it.
    EXPECT_EQ(before.size(), 6);  // nothing after the failure
    tr.Rollback();
    EXPECT_EQ(column(QStringLiteral("select id from t order by id")), QStringList{QStringLiteral("1")});
    // DDL was committed at once: the rollback does not undo it.
    EXPECT_EQ(column(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'U'")),
              QStringList{QStringLiteral("1")});
}

// Each case has a second statement that the script refuses or that fails. The handler's own
// Exception leaves ExecuteScript unchanged, and only the first create table is counted.
TEST_F(ScriptTest, OnErrorMayThrowItsOwnErrorAndRefusedStatementsStop) {
    struct Case {
        const char* script;
        const char* statement;
    };
    const Case cases[] = {
        {"create table a (x integer);\nCONNECT 'otra.fdb';\ncreate table b (x integer);", "CONNECT 'otra.fdb'"},
        {"create table a (x integer);\ncreate database 'x.fdb';\ncreate table b (x integer);", "create database 'x.fdb'"},
        {"create table a (x integer);\nINPUT otro.sql;\ncreate table b (x integer);", "INPUT otro.sql"},
        {"create table a (x integer);\nSET NAMES UTF8;\ncreate table b (x integer);", "SET NAMES UTF8"},
    };
    for (const Case& c : cases) {
        // A fresh database per case, so table a from the previous case cannot clash.
        TestDatabase fresh;
        TIBTransaction t(&fresh.db());
        t.Params() = QStringList{"read_committed", "rec_version", "nowait"};
        TIBScript s;
        s.SetDatabase(&fresh.db());
        s.SetTransaction(&t);
        s.SetScript(c.script);
        s.OnError = [](const QString& st, const QString&) {
            throw Exception(QStringLiteral("Error al ejecutar el script: ") + st);
        };
        try {
            s.ExecuteScript();
            FAIL() << c.script;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Error al ejecutar el script: ") + QLatin1String(c.statement));
        }
        EXPECT_EQ(s.StatementsExecuted(), 1) << c.script;
    }
}

// With autoddl off, the create table runs in the data transaction, so the script's own rollback
// removes it and LATE is never committed.
TEST_F(ScriptTest, AutoDdlOffJoinsTheDataTransactionAndFileLoading) {
    const QString path = tdb.dir().write(QStringLiteral("s.sql"),
                                         "set autoddl off;\ncreate table late (x integer);\nrollback;\n");
    script.LoadFromFile(path);
    script.ExecuteScript();
    EXPECT_EQ(column(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'LATE'")),
              QStringList{QStringLiteral("0")});
    // A script that cannot be read is said in Spanish.
    const QString missing = tdb.dir().file(QStringLiteral("missing.sql"));
    try {
        script.LoadFromFile(missing);
        ADD_FAILURE() << "loaded";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se puede leer el script %1: no existe").arg(missing));
    }
}

}  // namespace
