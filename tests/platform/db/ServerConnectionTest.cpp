// A connection through a real Firebird server (host/port:path) that the test
// starts, stops, stalls and restarts: every wait is bounded, a lost
// connection says so and attaches again on its next use, and what was not
// committed when it was lost is never committed.

#include "FirebirdTestServer.h"
#include "IBDatabase.h"
#include "IBError.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "TestDatabase.h"
#include "TransactionGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A database of a few rows served by a server of the test's own.
class ServedDatabase {
public:
    ServedDatabase()
    {
        m_file.exec("create table t (i integer, nombre varchar(20));"
                    "insert into t values (1, 'uno'); insert into t values (2, 'dos');"
                    "insert into t values (3, 'tres')");
        m_file.db().Close();
        m_server.Start();
    }

    FirebirdTestServer& server() { return m_server; }
    QString address() const { return m_server.Address(m_file.path()); }

    // A connection through the server that waits on it 2 seconds at most.
    void connect(TIBDatabase& db) const
    {
        db.SetDatabaseName(address());
        db.Params() = FirebirdTestServer::Params();
        db.SetServerWaitLimit(2s);
        db.Open();
    }

private:
    TestDatabase m_file;
    FirebirdTestServer m_server;
};

void readCommitted(TIBTransaction& tr)
{
    tr.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version") << QStringLiteral("nowait");
}

// Runs `body` on a thread of its own and answers what it threw (nullptr:
// nothing). A body still blocked after a while is a failure of the test; the
// server is woken up so that the thread can end.
std::exception_ptr within(FirebirdTestServer& server, const std::function<void()>& body,
                          bool& blocked)
{
    std::exception_ptr thrown;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        try {
            body();
        } catch (...) {
            thrown = std::current_exception();
        }
        done.set_value();
    });
    blocked = finished.wait_for(30s) != std::future_status::ready;
    if (blocked) {
        server.Resume();
        server.Kill();
    }
    worker.join();
    return thrown;
}

QString messageOf(std::exception_ptr e)
{
    if (!e)
        return QString();
    try {
        std::rethrow_exception(e);
    } catch (const Exception& x) {
        return x.Message();
    } catch (const std::exception& x) {
        return QString::fromLocal8Bit(x.what());
    }
}

bool lostConnection(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const EIBConnectionLost&) {
        return true;
    } catch (...) {
        return false;
    }
}

int countRows(TIBDatabase& db)
{
    TIBTransaction tr(&db);
    readCommitted(tr);
    tr.StartTransaction();
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(QStringLiteral("select count(*) from t"));
    q.Open();
    const int n = q.Fields(0).AsInteger();
    tr.Rollback();
    return n;
}

// A connection through the server with a read transaction started, and a
// query on it.
class ServerConnection : public ::testing::Test {
protected:
    ServerConnection()
    {
        served.connect(db);
        readCommitted(tr);
        tr.StartTransaction();
        q.SetTransaction(&tr);
    }

    void open(const QString& sql)
    {
        q.SetSQL(sql);
        q.Open();
    }

    ServedDatabase served;
    TIBDatabase db;
    TIBTransaction tr{&db};
    TIBQuery q;
};

} // namespace

TEST_F(ServerConnection, ReadsThroughTheServer)
{
    open(QStringLiteral("select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection"));
    EXPECT_EQ(q.Fields(0).AsString().trimmed(), QStringLiteral("TCPv4"));
    q.Close();
    EXPECT_EQ(countRows(db), 3);
}

// A server that stops answering: the call ends once the bound has passed,
// with a message that says so, and the next action after the server is back
// works on a new attachment; the read transaction goes on by itself.
TEST_F(ServerConnection, AStalledServerEndsTheCallAtTheBound)
{
    open(QStringLiteral("select nombre from t order by i"));
    q.Close();

    served.server().Pause();
    bool blocked = false;
    const std::exception_ptr e = within(served.server(), [&] { q.Open(); }, blocked);
    ASSERT_FALSE(blocked) << "the call waited on the stalled server without a limit";
    ASSERT_TRUE(lostConnection(e)) << (e ? messageOf(e).toStdString() : "no error");
    EXPECT_EQ(messageOf(e), QStringLiteral("El servidor de la base de datos no respondió en 2 segundos. "
                                           "La operación se canceló; la próxima operación volverá a "
                                           "conectarse."));
    EXPECT_FALSE(q.Active());

    served.server().Resume();
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("uno"));
    EXPECT_TRUE(tr.InTransaction());
}

// A server that is stopped and started again: the first action says once
// that the connection was lost, the next one attaches again and works.
TEST_F(ServerConnection, ARestartedServerIsAttachedAgainOnTheNextAction)
{
    open(QStringLiteral("select nombre from t order by i"));
    ASSERT_EQ(q.Fields(0).AsString(), QStringLiteral("uno"));

    served.server().Restart();
    bool blocked = false;
    const std::exception_ptr e = within(served.server(), [&] {
        q.Close();
        q.Open();
    }, blocked);
    ASSERT_FALSE(blocked);
    ASSERT_TRUE(lostConnection(e)) << (e ? messageOf(e).toStdString() : "no error");
    EXPECT_EQ(messageOf(e), QStringLiteral("Se perdió la conexión con el servidor de la base de datos. "
                                           "La operación no se completó; la próxima operación volverá a "
                                           "conectarse."));

    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("uno"));
    EXPECT_EQ(countRows(db), 3);
}

// A grid's next rows on a lost connection: the list closes instead of asking
// again and again.
TEST_F(ServerConnection, AnOpenListClosesWhenTheConnectionIsLost)
{
    open(QStringLiteral("select a.rdb$relation_name from rdb$relations a, rdb$relations b"));
    ASSERT_TRUE(q.CanFetchMore());

    served.server().Restart();
    EXPECT_THROW(q.FetchMore(5000), EIBConnectionLost);
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(q.CanFetchMore());
    q.Open();
    EXPECT_TRUE(q.Active());
}

// What a transaction had written when its connection was lost is gone: its
// commit says so (whether it meets the loss itself or finds it already
// known), it is never replayed on the new attachment, and the transaction
// can start again.
TEST_F(ServerConnection, UncommittedWorkIsNeverCommittedAfterALoss)
{
    TIBTransaction write(&db);
    readCommitted(write);
    TIBQuery insert;
    insert.SetTransaction(&write);
    insert.SetSQL(QStringLiteral("insert into t values (4, 'cuatro')"));
    for (const bool lossSeenFirstByAReader : {false, true}) {
        SCOPED_TRACE(lossSeenFirstByAReader);
        const int before = countRows(db);
        write.StartTransaction();
        insert.ExecSQL();

        served.server().Restart();
        if (lossSeenFirstByAReader)
            EXPECT_THROW(countRows(db), EIBConnectionLost);
        bool blocked = false;
        const std::exception_ptr e = within(served.server(), [&] { write.Commit(); }, blocked);
        ASSERT_FALSE(blocked);
        ASSERT_TRUE(lostConnection(e)) << (e ? messageOf(e).toStdString() : "no error");
        if (lossSeenFirstByAReader)
            EXPECT_EQ(messageOf(e), QStringLiteral("Se perdió la conexión con el servidor de la base de datos: "
                                                   "los cambios sin guardar se descartaron."));
        if (write.InTransaction())
            write.Rollback();
        EXPECT_FALSE(write.InTransaction());

        EXPECT_EQ(countRows(db), before);
        write.StartTransaction();
        insert.ExecSQL();
        write.Commit();
        EXPECT_EQ(countRows(db), before + 1);
    }
}

// A guard whose start meets a lost connection (the server restarted, down or
// stalled) throws it and leaves nothing behind: when the transaction is
// started and ended again later, no guard that has gone is told.
TEST_F(ServerConnection, AGuardWhoseStartMeetsALostConnectionLeavesNothingBehind)
{
    for (const ServerLoss& loss : {kServerRestarted, kServerDown, kServerStalled}) {
        SCOPED_TRACE(loss.what);
        TIBTransaction other(&db);
        readCommitted(other);
        loss.away(served.server());
        {
            const ServerWakeUp wakeUp(served.server());
            EXPECT_THROW(TransactionGuard guard(other), EIBConnectionLost);
            EXPECT_FALSE(wakeUp.Woke()) << "the start waited on the stalled server without a limit";
        }
        loss.back(served.server());
        EXPECT_FALSE(other.InTransaction());

        other.StartTransaction();
        other.Rollback();
        EXPECT_EQ(countRows(db), 3);
    }
}

// The way out on a signal: a call blocked on a stalled server ends at once,
// however long the connection's own bound.
TEST_F(ServerConnection, CallsOnAStalledServerCanBeEndedFromAnotherThread)
{
    db.SetServerWaitLimit(10min);
    served.server().Pause();
    std::thread ender([] {
        std::this_thread::sleep_for(300ms);
        TIBDatabase::AbortServerCalls();
    });
    bool blocked = false;
    const std::exception_ptr e = within(served.server(), [&] {
        tr.Rollback();
        db.Close();
    }, blocked);
    ender.join();
    EXPECT_FALSE(blocked);
    EXPECT_FALSE(e) << messageOf(e).toStdString();
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(tr.InTransaction());
}
