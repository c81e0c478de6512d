#pragma once

#include "TextCodec.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace Firebird { class IAttachment; }
class TIBTransaction;

// Something that holds engine handles of a connection (a prepared statement,
// an open cursor) and must let go of them before the connection closes.
class IBDatabaseClient {
public:
    virtual void DatabaseClosing() = 0;
    virtual void DatabaseDestroyed() = 0;

protected:
    ~IBDatabaseClient() = default;
};

// One attachment to a Firebird database. A plain file path opens it with the
// embedded engine; "host:path" goes through a server.
//
// Params are lines "name=value": user_name, password, lc_ctype (ISO8859_1,
// UTF8 or NONE), sql_role_name, num_buffers, sql_dialect. An unknown name is
// refused when connecting.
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

    void Open();
    // Ends the transactions (each with its default action), tells the
    // components, then detaches. The connection is closed even when a
    // transaction fails to end; that failure is thrown afterwards.
    void Close();
    bool Connected() const { return m_attachment != nullptr; }

    // For the way out of the process: every connection alive that the
    // calling thread made rolls back its active transactions (whatever their
    // default action) and detaches. Failures are passed over; the engine ends
    // what is left at the detach.
    static void RollbackAndCloseAll() noexcept;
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

    // The engine's attachment; throws EDatabaseError when not connected.
    Firebird::IAttachment* Handle() const;

    // Bookkeeping of the components that use this connection.
    void AddClient(IBDatabaseClient* c);
    void RemoveClient(IBDatabaseClient* c);
    void AddTransaction(TIBTransaction* t);
    void RemoveTransaction(TIBTransaction* t);

private:
    QByteArray buildDpb(bool create, int pageSize, const QString& charSet);
    void parseCharSet();

    QString m_databaseName;
    QStringList m_params;
    int m_dialect = 3;
    int m_pageBuffers = 0;
    TextEncoding m_encoding = TextEncoding::Latin1;
    unsigned m_charSetId = 0;
    Firebird::IAttachment* m_attachment = nullptr;
    std::vector<IBDatabaseClient*> m_clients;
    std::vector<TIBTransaction*> m_transactions;
};
