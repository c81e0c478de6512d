#pragma once

#include "IBError.h"
#include "TextCodec.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace Firebird { class IAttachment; }
class TIBTransaction;

// Something that holds engine handles of a connection (a prepared statement,
// an open cursor) and must let go of them before the connection closes.
class IBDatabaseClient {
public:
    virtual void DatabaseClosing() = 0;
    virtual void DatabaseDestroyed() = 0;
    // The connection was lost: its engine handles are gone. By default as a
    // close.
    virtual void ConnectionLost() { DatabaseClosing(); }

protected:
    ~IBDatabaseClient() = default;
};

// One attachment to a Firebird database. A plain file path opens it with the
// embedded engine; "host:path" (or "host/port:path") goes through a server.
//
// Params are lines "name=value": user_name, password, lc_ctype (ISO8859_1,
// UTF8 or NONE), sql_role_name, num_buffers, sql_dialect. An unknown name is
// refused when connecting.
//
// Through a server, no wait is without a limit: attaching gives up when the
// server does not answer its first request within ConnectTimeout, and a
// stretch of calls that has had no answer for ServerWaitLimit is cut (the
// call fails with EIBConnectionLost).
//
// A lost connection (cut, or an engine error that means it has gone: see
// IsConnectionLoss) is let go of at once: its datasets close, its prepared
// statements are dropped, its transactions lose their work, and the error
// leaves as EIBConnectionLost, once. The connection still counts as
// connected and attaches again on its next use; a transaction that had only
// read (read committed) starts again by itself, one that had written must be
// ended first: its work is never replayed (see TIBTransaction).
class TIBDatabase {
public:
    TIBDatabase();
    // Closes the connection (transactions still active end with their default
    // action).
    ~TIBDatabase();
    TIBDatabase(const TIBDatabase&) = delete;
    TIBDatabase& operator=(const TIBDatabase&) = delete;

    const QString& DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString& name);
    QStringList& Params() { return m_params; }
    const QStringList& Params() const { return m_params; }
    // SQL dialect used for statements (3 unless told otherwise).
    int SQLDialect() const { return m_dialect; }
    void SetSQLDialect(int dialect) { m_dialect = dialect; }
    // Page cache of this attachment in pages (0: the engine's default); the
    // script connection asks for a larger one.
    int PageBuffers() const { return m_pageBuffers; }
    void SetPageBuffers(int pages) { m_pageBuffers = pages; }
    // The longest wait for a server's answer (see above); no statement of
    // the programs comes near it.
    static constexpr std::chrono::milliseconds kServerWaitLimit{std::chrono::minutes(2)};
    std::chrono::milliseconds ServerWaitLimit() const { return m_serverWaitLimit; }
    void SetServerWaitLimit(std::chrono::milliseconds limit) { m_serverWaitLimit = limit; }
    // What makes a connection what it is, its attachment aside: a second
    // connection made like this one (on another thread, say) takes them all.
    struct Settings {
        QString databaseName;
        QStringList params;
        int dialect = 3;
        int pageBuffers = 0;
        std::chrono::milliseconds serverWaitLimit = kServerWaitLimit;
    };
    Settings CurrentSettings() const;
    // Refused while connected to another database, as SetDatabaseName.
    void SetSettings(const Settings& settings);
    // The wait for a server to take a new attachment: the bound, at most 20 s.
    std::chrono::seconds ConnectTimeout() const;
    // Whether DatabaseName goes through a server.
    static bool IsServerName(const QString& name);

    // Attaches (again, after a loss). Throws the engine's error; a server
    // that cannot be reached, EIBConnectionLost.
    void Open();
    // Ends the transactions (each with its default action), tells the
    // components, then detaches. The connection is closed even when a
    // transaction fails to end; that failure is thrown afterwards.
    void Close();
    // True while attached, and after a loss until the next use attaches again.
    bool Connected() const { return m_attachment != nullptr || m_lost; }

    // For the way out of the process: every connection alive that the
    // calling thread made rolls back its active transactions (whatever their
    // default action) and detaches. Failures are passed over; the engine ends
    // what is left at the detach.
    static void RollbackAndCloseAll() noexcept;
    // For the way out of the process, from any thread: every connection
    // through a server is cut now, and so is every one that makes a call
    // from then on; the calls waiting on a server end with an error at once.
    static void AbortServerCalls() noexcept;
    // From another thread: the request running on this connection, or else
    // the next one, fails as cancelled. Harmless when not connected (also
    // when the connection ends meanwhile); failures are passed over.
    void CancelOperation() noexcept;
    // Drops a cancellation that no request has met yet, so that the
    // connection's transactions and detach can end normally.
    void ClearCancellation() noexcept;
    void SetConnected(bool on) { on ? Open() : Close(); }

    // Creates the database file named by DatabaseName (refused when it
    // exists) with dialect 3 and the given default character set, and leaves
    // it connected. For tools and tests.
    void CreateDatabase(int pageSize = 8192, const QString& defaultCharSet = QStringLiteral("ISO8859_1"));
    // Drops the connected database (the file is deleted).
    void DropDatabase();

    // The text encoding of the connection (from lc_ctype).
    TextEncoding Encoding() const { return m_encoding; }
    // Character-set id of the connection as the engine numbers it.
    unsigned CharSetId() const { return m_charSetId; }

    // The engine's attachment, made again after a loss (EIBConnectionLost
    // when that fails); throws EDatabaseError when not connected.
    Firebird::IAttachment* Handle() const;

    // Runs `body`, a stretch of engine calls on this connection (a prepare,
    // an execute, a fetch, a commit...). Through a server it counts as a
    // wait on the server (see above); an engine error that means the
    // connection is gone makes it lost and leaves as EIBConnectionLost.
    template <class F>
    decltype(auto) OnServer(F&& body) const;
    // Inside a long stretch: an answer came, the bound counts from now.
    void Answered() const;

    // Bookkeeping of the components that use this connection.
    void AddClient(IBDatabaseClient* c);
    void RemoveClient(IBDatabaseClient* c);
    void AddTransaction(TIBTransaction* t);
    void RemoveTransaction(TIBTransaction* t);

    // Marks a stretch of engine calls whose errors are not checked (a
    // cursor's close, a statement's release): bounded like OnServer.
    class Waiting;

private:
    QByteArray buildDpb(bool create, int pageSize, const QString& charSet);
    void parseCharSet();
    void attach();
    // Takes `att` as the connection's attachment: no longer lost.
    void setAttachment(Firebird::IAttachment* att);
    // The wait limit in whole seconds, rounded up.
    std::chrono::seconds waitLimitSeconds() const;
    // Clears the attachment under the lock and hands it over to be detached.
    Firebird::IAttachment* takeAttachment() noexcept;
    // Answers when `e` is not a loss; otherwise lets the connection go and
    // throws EIBConnectionLost.
    void failed(const EIBInterBaseError& e) const;
    void connectionLost() noexcept;

    QString m_databaseName;
    QStringList m_params;
    int m_dialect = 3;
    int m_pageBuffers = 0;
    TextEncoding m_encoding = TextEncoding::Latin1;
    unsigned m_charSetId = 0;
    std::chrono::milliseconds m_serverWaitLimit = kServerWaitLimit;
    Firebird::IAttachment* m_attachment = nullptr;
    // Set and cleared by the connection's own thread; held there while the
    // attachment changes, and by CancelOperation from another thread.
    std::mutex m_attachmentMutex;
    bool m_remote = false;
    // Lost and not attached again yet; being let go of.
    bool m_lost = false;
    bool m_losing = false;
    // Set by the watch when it cut this connection.
    mutable std::atomic<bool> m_cut{false};
    std::vector<IBDatabaseClient*> m_clients;
    std::vector<TIBTransaction*> m_transactions;
};

// Marks a stretch of engine calls on a connection through a server.
class TIBDatabase::Waiting {
public:
    explicit Waiting(const TIBDatabase& db) : Waiting(&db) {}
    // Nothing to mark without a connection.
    explicit Waiting(const TIBDatabase* db);
    ~Waiting();
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    const TIBDatabase* m_db;
};

template <class F>
decltype(auto) TIBDatabase::OnServer(F&& body) const {
    const Waiting waiting(*this);
    try {
        return body();
    } catch (const EIBConnectionLost&) {
        throw;
    } catch (const EIBInterBaseError& e) {
        failed(e);
        throw;
    }
}
