#pragma once

#include "IBDatabase.h"
#include "IBError.h"
#include "IBTransaction.h"
#include "ScriptSplitter.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A statement of a script as the runner hands it to its callbacks.
struct TIBScriptStatement {
    int Index = 0;        // 1-based among the statements run
    int Line = 0;         // 1-based line where it starts in the script
    QByteArray Bytes;     // exactly as in the script
    StatementKind Kind = StatementKind::Dml;
    QString Text() const { return QString::fromLatin1(Bytes); }
};

// The first failing statement of a script: the engine's error (SQLCODE, code,
// status strings, text as message) when the engine refused it, plus the
// statement and where it stands.
class EIBScriptError : public EIBInterBaseError {
public:
    EIBScriptError(const EIBInterBaseError& cause, QString statement, int line);
    EIBScriptError(const QString& message, QString statement, int line);
    const QString& Statement() const { return m_statement; }
    int Line() const { return m_line; }

private:
    QString m_statement;
    int m_line;
};

// Runs an SQL script (TIBScript) against a connection, statement by statement:
//
// - the terminator is ";" and SET TERM changes it; strings and comments are
//   respected (ScriptSplitter);
// - data statements run in Transaction, which is started when needed and is
//   left as it is at the end: the caller commits or rolls back. Give it
//   "read_committed" so that statements see the objects that earlier DDL
//   statements of the script committed (a snapshot would not);
// - COMMIT [WORK] / ROLLBACK [WORK] commit or roll back Transaction;
// - each DDL statement runs in a transaction of its own, committed at once
//   (AUTODDL on, the default); with SET AUTODDL OFF it joins Transaction;
// - SET SQL DIALECT, SET NAMES (the connection's own character set) and the
//   console display settings are accepted; CONNECT, CREATE DATABASE, INPUT and
//   the like are refused with an error;
// - SELECT statements run and their rows are discarded;
// - the script's bytes reach the engine unchanged (ISO8859_1 scripts are
//   never re-encoded).
//
// The first failing statement stops the run: OnError gets the statement and
// the engine's text (it may throw an error of its own, which then leaves
// ExecuteScript), otherwise EIBScriptError is thrown. A failing DDL
// statement's own transaction is rolled back; Transaction is left for the
// caller.
class TIBScript {
public:
    using StatementEvent = std::function<void(const TIBScriptStatement&)>;
    using ErrorEvent = std::function<void(const QString& statement, const QString& error)>;

    TIBScript() = default;

    TIBDatabase* Database() const { return m_database; }
    void SetDatabase(TIBDatabase* db) { m_database = db; }
    TIBTransaction* Transaction() const { return m_transaction; }
    void SetTransaction(TIBTransaction* tra) { m_transaction = tra; }

    const QByteArray& Script() const { return m_script; }
    void SetScript(const QByteArray& script) { m_script = script; }
    // Reads the script's bytes; throws EDatabaseError when the file cannot be read.
    void LoadFromFile(const QString& path);

    const QByteArray& Terminator() const { return m_terminator; }
    void SetTerminator(const QByteArray& t) { m_terminator = t; }
    bool AutoDDL() const { return m_autoDdl; }
    void SetAutoDDL(bool on) { m_autoDdl = on; }

    StatementEvent BeforeStatement;
    StatementEvent AfterStatement;
    ErrorEvent OnError;

    void ExecuteScript();
    // Statements run by the last ExecuteScript (the failing one not counted).
    int StatementsExecuted() const { return m_executed; }

private:
    void runStatement(const TIBScriptStatement& s, const StatementClass& cls, unsigned& dialect, bool& autoDdl);
    void ensureTransaction();

    TIBDatabase* m_database = nullptr;
    TIBTransaction* m_transaction = nullptr;
    QByteArray m_script;
    QByteArray m_terminator = QByteArrayLiteral(";");
    bool m_autoDdl = true;
    int m_executed = 0;
};
