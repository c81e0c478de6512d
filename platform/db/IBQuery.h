#pragma once

#include "DataSet.h"
#include "IBDatabase.h"
#include "IBParams.h"
#include "IBSqlClient.h"
#include "IBTransaction.h"

#include <QStringList>

#include <memory>

namespace Firebird { class IStatement; class IResultSet; class IMessageMetadata; }
namespace ibmsg { struct Column; }

// A prepared statement with ":name" parameters (internal helper shared by the
// queries, the dataset's modify statements and the stored procedures).
class IBStatement {
public:
    IBStatement();
    ~IBStatement();
    IBStatement(const IBStatement&) = delete;
    IBStatement& operator=(const IBStatement&) = delete;

    // Prepares `sql` (":name" markers translated unless paramCheck is false).
    void Prepare(TIBDatabase& db, TIBTransaction& tra, const QString& sql, bool paramCheck = true);
    void Free();
    bool Prepared() const { return m_stmt != nullptr; }
    const QStringList& Markers() const { return m_markers; }
    unsigned Type() const { return m_type; }
    Firebird::IStatement* Handle() const { return m_stmt; }
    Firebird::IMessageMetadata* InputMetadata() const { return m_in; }
    Firebird::IMessageMetadata* OutputMetadata() const { return m_out; }

private:
    const TIBDatabase* m_db = nullptr;
    Firebird::IStatement* m_stmt = nullptr;
    Firebird::IMessageMetadata* m_in = nullptr;
    Firebird::IMessageMetadata* m_out = nullptr;
    QStringList m_markers;
    unsigned m_type = 0;
};

// A read-only query over a connection and a transaction (TIBQuery). The
// transaction must be active: the query never starts it. Open fetches the
// first row only; further rows come in blocks as the cursor or a grid asks.
// Committing or rolling back the transaction closes the query.
class TIBQuery : public TDataSet, public IBSqlClient {
    Q_OBJECT
public:
    explicit TIBQuery(QObject* parent = nullptr);
    ~TIBQuery() override;

    // Database (defaulting to the transaction's default database) and
    // transaction: IBSqlClient. Changing either closes the query.

    QString SQL() const { return m_sql; }
    // Changing the text closes the query, unprepares it and rebuilds Params.
    void SetSQL(const QString& sql);
    void SetSQL(const QStringList& lines) { SetSQL(lines.join(QLatin1Char('\n'))); }
    // A statement that gives the same rows in the same order and costs less
    // to read whole (the main one being quicker to its first rows): when
    // every row is asked for (FetchAll, Last) before more than
    // kWholeReadRestartRows rows have come, they are all read from it
    // instead. Its ":name" markers take the values of the query's parameters
    // of the same names. Changing the main text clears it.
    QString WholeReadSQL() const { return m_wholeSql; }
    void SetWholeReadSQL(const QString& sql);
    static constexpr int kWholeReadRestartRows = 1000;
    // True when the rows held were read by that statement (until closed).
    bool ReadingWhole() const { return m_readingWhole; }
    // When false, ":name" is sent to the engine unchanged (PSQL blocks).
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool on);

    TParams& Params() { return m_params; }
    TParam& ParamByName(const QString& name) { return m_params.ParamByName(name); }

    void Prepare();
    void UnPrepare() override;
    bool Prepared() const;
    // Runs a statement that returns no rows.
    void ExecSQL();
    qint64 RowsAffected() const { return m_rowsAffected; }

    bool ReadOnly() const override { return true; }

    // When on, text and binary blob columns of the rows fetched from then on
    // keep their blob ids, and a blob is read (through this query's
    // connection and transaction) only when its value is asked for: a full
    // fetch then reads no blob at all. A value asked for after the
    // transaction ended (or the query closed) is an EDatabaseError. Off by
    // default: every blob is read as its row arrives.
    bool LazyBlobs() const { return m_lazyBlobs; }
    void SetLazyBlobs(bool on) { m_lazyBlobs = on; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int InternalFetch(int maxRows) override;
    bool InternalCanFetch() const override { return m_cursor != nullptr; }
    bool InternalRestartFetch() override;

    void ConnectionChanging() override { Close(); }
    void DatabaseClosing() override;
    void TransactionEnding() override;
    // A lost connection closes a list, but a record being edited or inserted
    // stays for the user to save again: only the engine's handles go.
    void ConnectionLost() override;
    void TransactionLost() override;
    bool Editing() const { return State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert; }
    QVariant InternalReadDeferred(int field, const QByteArray& ref) const override;

    std::vector<BindValue> ParamValues(const IBStatement& stmt) const;
    void closeCursor();

private:
    void rebuildParams();
    void forgetBlobs();

    QString m_sql;
    bool m_paramCheck = true;
    TParams m_params;
    std::unique_ptr<IBStatement> m_stmt;
    QString m_wholeSql;
    std::unique_ptr<IBStatement> m_wholeStmt;
    bool m_readingWhole = false;  // the rows (and the open cursor, if any) are m_wholeStmt's
    Firebird::IResultSet* m_cursor = nullptr;
    std::unique_ptr<std::vector<ibmsg::Column>> m_columns;
    std::vector<unsigned char> m_outBuffer;
    std::vector<QByteArray> m_scratch;
    qint64 m_rowsAffected = 0;
    bool m_lazyBlobs = false;
    // Blob ids kept in the rows are read in the transaction that fetched
    // them; cleared when it ends or the query closes.
    bool m_blobsReadable = false;
    // The blobs read last, by blob id, so that a pane or a grid asking again
    // for the same value does not read it again.
    mutable QHash<QByteArray, QByteArray> m_blobCache;
    mutable qsizetype m_blobCacheBytes = 0;
};
