#include "IBError.h"
#include "IBQuery.h"
#include "TestDatabase.h"
#include "TransactionGuard.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <memory>

namespace {

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override { tdb.exec("create table t (id integer not null primary key, name varchar(20))"); }

    int count(TIBTransaction& tr) {
        TIBQuery q;
        q.SetTransaction(&tr);
        q.SetSQL(QStringLiteral("select count(*) from t"));
        q.Open();
        return q.Fields(0).AsInteger();
    }

    void insert(TIBTransaction& tr, int id) {
        TIBQuery q;
        q.SetTransaction(&tr);
        q.SetSQL(QStringLiteral("insert into t (id, name) values (:id, 'x')"));
        q.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
        q.ExecSQL();
    }

    TestDatabase tdb;
};

// The way out on a signal: every live connection rolls back what is open,
// even a transaction that would commit when its connection closes, and
// detaches.
TEST_F(TransactionTest, RollbackAndCloseAllEndsEveryConnection) {
    TIBDatabase segunda;
    segunda.SetDatabaseName(tdb.path());
    segunda.Params() = TestDatabase::params();
    segunda.Open();
    TIBTransaction a(&tdb.db()), b(&segunda), idle(&segunda);
    b.SetDefaultAction(TTransactionAction::TACommit);
    a.StartTransaction();
    b.StartTransaction();
    insert(a, 1);
    insert(b, 2);
    TIBQuery abierta;
    abierta.SetTransaction(&b);
    abierta.SetSQL(QStringLiteral("select * from t"));
    abierta.Open();

    TIBDatabase::RollbackAndCloseAll();
    EXPECT_FALSE(tdb.db().Connected());
    EXPECT_FALSE(segunda.Connected());
    EXPECT_FALSE(a.InTransaction());
    EXPECT_FALSE(b.InTransaction());
    EXPECT_FALSE(abierta.Active());

    tdb.db().Open();
    TIBTransaction leer(&tdb.db());
    leer.StartTransaction();
    EXPECT_EQ(count(leer), 0);
}

TEST_F(TransactionTest, NeverStartsByItself) {
    TIBTransaction tr(&tdb.db());
    tr.Params() = QStringList{"read_committed", "rec_version", "nowait"};
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(QStringLiteral("select * from t"));
    try {
        q.Open();
        FAIL() << "a statement on an idle transaction must fail";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Transaction is not active"));
    }
    EXPECT_FALSE(tr.InTransaction());
    EXPECT_THROW(tr.Commit(), EDatabaseError);
    EXPECT_THROW(tr.Rollback(), EDatabaseError);
}

TEST_F(TransactionTest, TwoTransactionsOnOneConnectionAndNowaitConflict) {
    TIBTransaction a(&tdb.db()), b(&tdb.db());
    for (TIBTransaction* t : {&a, &b}) t->Params() = QStringList{"read_committed", "rec_version", "nowait"};
    a.StartTransaction();
    b.StartTransaction();
    insert(a, 1);
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(count(b), 0);  // not committed yet
    a.Commit();
    EXPECT_EQ(count(b), 1);  // read committed sees it now

    a.StartTransaction();
    TIBQuery upd;
    upd.SetTransaction(&a);
    upd.SetSQL(QStringLiteral("update t set name = 'a' where id = 1"));
    upd.ExecSQL();
    TIBQuery other;
    other.SetTransaction(&b);
    other.SetSQL(QStringLiteral("update t set name = 'b' where id = 1"));
    try {
        other.ExecSQL();
        FAIL() << "a conflicting update must fail at once";
    } catch (const EIBInterBaseError& e) {
        EXPECT_TRUE(e.HasErrorCode(isc_lock_conflict) || e.HasErrorCode(isc_update_conflict)) << e.what();
        EXPECT_EQ(e.SQLCode(), -913);
    }
    a.Rollback();
    b.Rollback();
}

TEST_F(TransactionTest, DestructorRollsBackAndCommitClosesQueries) {
    {
        TIBTransaction tr(&tdb.db());
        tr.StartTransaction();
        insert(tr, 5);
    }
    TIBTransaction tr(&tdb.db());
    tr.StartTransaction();
    EXPECT_EQ(count(tr), 0);
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(QStringLiteral("select * from t"));
    q.Open();
    tr.Commit();
    EXPECT_FALSE(q.Active());
}

TEST_F(TransactionTest, GuardEndsOnlyWhatItStarted) {
    struct Case {
        bool activeBefore;
        bool commit;
        bool activeAfter;
        int rowsSeenAfterwards;  // by a fresh transaction once the outer one rolled back
    };
    const Case cases[] = {
        {false, true, false, 1},   // started here: commit commits
        {false, false, false, 0},  // started here, not committed: destructor rolls back
        {true, true, true, 0},     // found active: commit leaves it to its owner
        {true, false, true, 0},    // found active: destructor leaves it alone
    };
    int id = 0;
    for (const Case& c : cases) {
        tdb.exec("delete from t");
        TIBTransaction tr(&tdb.db());
        if (c.activeBefore) tr.StartTransaction();
        {
            TransactionGuard g(tr);
            EXPECT_EQ(g.Started(), !c.activeBefore);
            insert(tr, ++id);
            if (c.commit) g.Commit();
        }
        EXPECT_EQ(tr.InTransaction(), c.activeAfter);
        if (tr.InTransaction()) tr.Rollback();
        TIBTransaction check(&tdb.db());
        check.StartTransaction();
        EXPECT_EQ(count(check), c.rowsSeenAfterwards);
    }
}

// A guard held across calls, as a window holds the transaction it started
// when it opened.
TEST_F(TransactionTest, AHeldGuardOwnsOnlyWhatItStartedUntilSomeoneElseEndsIt) {
    TIBTransaction tr(&tdb.db());
    TransactionGuard g;
    EXPECT_FALSE(g.Started());
    EXPECT_TRUE(g.Begin(tr));
    EXPECT_TRUE(g.Begin(tr));  // still its own: kept, not started again
    insert(tr, 1);
    g.Commit();
    EXPECT_FALSE(tr.InTransaction());

    // Someone else ends it and starts it again: that one is not the guard's.
    EXPECT_TRUE(g.Begin(tr));
    tr.Commit();
    EXPECT_FALSE(g.Started());
    tr.StartTransaction();
    g.Rollback();
    EXPECT_TRUE(tr.InTransaction());
    EXPECT_FALSE(g.Begin(tr));
    tr.Rollback();

    // Begin on another transaction ends what the guard owned first.
    TIBTransaction otra(&tdb.db());
    EXPECT_TRUE(g.Begin(tr));
    EXPECT_TRUE(g.Begin(otra));
    EXPECT_FALSE(tr.InTransaction());
    EXPECT_TRUE(otra.InTransaction());
    TIBTransaction check(&tdb.db());
    check.StartTransaction();
    EXPECT_EQ(count(check), 1);
}

TEST_F(TransactionTest, AGuardOutlivingItsTransactionForgetsIt) {
    TransactionGuard g;
    {
        TIBTransaction tr(&tdb.db());
        g.Begin(tr);
        insert(tr, 1);
    }  // rolled back by the transaction itself
    EXPECT_FALSE(g.Started());
    g.Rollback();
    TIBTransaction check(&tdb.db());
    check.StartTransaction();
    EXPECT_EQ(count(check), 0);
}

// Other user attachments to the test database than the fixture's own.
int otrasConexiones(TIBDatabase& db) {
    TIBTransaction tr(&db);
    tr.StartTransaction();
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(QStringLiteral("select count(*) from mon$attachments"
                            " where mon$attachment_id <> current_connection and mon$system_flag = 0"));
    q.Open();
    return q.Fields(0).AsInteger();
}

// Closing a connection whose transaction cannot end (a commit the engine
// refuses, a connection the server has cut) still lets go of the connection
// and of the transaction's handle.
TEST_F(TransactionTest, TheConnectionClosesEvenWhenItsTransactionCannotEnd) {
    tdb.runScript(
        "create exception e_no_commit 'no commit';\n"
        "set term ^ ;\n"
        "create trigger t_no_commit on transaction commit as begin\n"
        "  if (rdb$get_context('USER_TRANSACTION', 'NO_COMMIT') = '1') then exception e_no_commit;\n"
        "end ^\n"
        "set term ; ^\n");
    enum Forma { cerrar, destruir, cortada };
    for (const Forma forma : {cerrar, destruir, cortada}) {
        SCOPED_TRACE(forma);
        auto db = std::make_unique<TIBDatabase>();
        db->SetDatabaseName(tdb.path());
        db->Params() = TestDatabase::params();
        db->Open();
        auto tr = std::make_unique<TIBTransaction>(db.get());
        tr->SetDefaultAction(TTransactionAction::TACommit);
        tr->StartTransaction();
        TIBQuery q;
        q.SetTransaction(tr.get());
        q.SetSQL(QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'NO_COMMIT', '1'),"
                                " current_connection from rdb$database"));
        q.Open();
        const int conexion = q.Fields(1).AsInteger();
        q.Close();
        ASSERT_EQ(otrasConexiones(tdb.db()), 1);
        switch (forma) {
        case cerrar:
            EXPECT_THROW(db->Close(), EIBInterBaseError);
            EXPECT_FALSE(db->Connected());
            EXPECT_FALSE(tr->InTransaction());
            break;
        case destruir:
            db.reset();
            break;
        case cortada:
            // The server cuts the connection: the rollback of the transaction's
            // destructor fails, and so does the detach.
            tdb.exec(QStringLiteral("delete from mon$attachments where mon$attachment_id = %1").arg(conexion));
            tr.reset();
            db.reset();
            break;
        }
        tr.reset();
        db.reset();
        EXPECT_EQ(otrasConexiones(tdb.db()), 0);
    }
}

TEST_F(TransactionTest, ConstraintNameSurvivesRollback) {
    tdb.exec("alter table t add constraint uq_t_name unique (name)");
    TIBTransaction tr(&tdb.db());
    tr.StartTransaction();
    insert(tr, 1);
    try {
        insert(tr, 2);  // same name 'x'
        FAIL();
    } catch (const EIBInterBaseError& e) {
        tr.Rollback();
        EXPECT_EQ(e.ConstraintName(), QStringLiteral("UQ_T_NAME"));
        EXPECT_EQ(e.SQLCode(), -803);
        EXPECT_EQ(e.IBErrorCode(), isc_unique_key_violation);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("UQ_T_NAME"))) << e.what();
    }
}

}  // namespace
