#include "IBError.h"
#include "IBQuery.h"
#include "TestDatabase.h"
#include "TransactionGuard.h"

#include <gtest/gtest.h>

#include <ibase.h>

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
