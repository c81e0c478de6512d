#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// Cutting an SQL script into statements and telling what each one asks for.
// Pure code over bytes: scripts are ISO8859_1 and are never decoded, so every
// byte of a statement reaches the engine exactly as it stands in the file.

// One piece of a script as the splitter cuts it.
struct ScriptStatement {
    // The statement without its terminator, without the blanks and comments
    // that precede it and without trailing blanks; comments inside it are
    // kept, so procedure bodies arrive intact.
    QByteArray text;
    // 1-based line of the script where `text` starts (CR, LF and CRLF each
    // end a line).
    int line = 0;
    // A SET TERM command. The splitter has already applied it; it is handed
    // out only so callers can show it, and must not be executed.
    bool setTerm = false;
    // For a SET TERM command: the terminator in force after it.
    QByteArray terminator;
};

// Splits a script at its terminator in a single forward pass.
//
// - Terminators inside '...' and "..." (doubled quotes included), q'{...}'
//   literals, -- line comments and /* */ comments do not count.
// - SET TERM <new> <current> (also written SET TERM <new><current>) changes
//   the terminator for what follows; terminators may be several characters.
// - Pieces that are empty or hold only comments are skipped.
// - A last statement without a terminator is still handed out.
// - A string or comment left open at the end of the script runs to the end
//   and is handed out as it is, so the engine rejects it instead of the
//   statements after it being silently lost.
class ScriptSplitter {
public:
    // Throws std::invalid_argument when `terminator` is empty.
    explicit ScriptSplitter(QByteArray script, QByteArray terminator = QByteArrayLiteral(";"));

    // Moves to the next statement; false at the end of the script.
    bool next(ScriptStatement& statement);

    // The terminator in force at the current position.
    const QByteArray& terminator() const { return m_terminator; }

    // Number of text lines of the whole script (see countLines).
    int lineCount() const { return m_lineCount; }

    // Every piece of the script in order, SET TERM commands included.
    static QList<ScriptStatement> split(const QByteArray& script,
                                        const QByteArray& terminator = QByteArrayLiteral(";"));

    // Lines as a text editor counts them: an empty text has 0 lines, a final
    // line break does not open another line; CR, LF and CRLF are line breaks.
    static int countLines(const QByteArray& script);

private:
    bool takeSetTerm(qsizetype start, ScriptStatement& statement);
    bool matchesTerminator(qsizetype at) const;
    void advanceTo(qsizetype position);

    QByteArray m_script;
    QByteArray m_terminator;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_lineCount = 0;
};

// What a script statement asks the script runner to do.
enum class StatementKind {
    Dml,            // runs in the runner's transaction (INSERT, UPDATE, DELETE, MERGE,
                    // EXECUTE PROCEDURE/BLOCK, SAVEPOINT, ROLLBACK TO SAVEPOINT, ...)
    Select,         // SELECT or WITH ... SELECT: runs, rows are discarded
    Ddl,            // data definition: its own transaction, committed at once
                    // while AUTODDL is on
    Commit,         // COMMIT [WORK] [RETAIN [SNAPSHOT]]: commit the runner's transaction
    Rollback,       // ROLLBACK [WORK] [RETAIN [SNAPSHOT]]: roll it back
    SetAutoDdl,     // SET AUTODDL / SET AUTO [ON | OFF]
    SetSqlDialect,  // SET SQL DIALECT 1 | 2 | 3
    SetNames,       // SET NAMES <charset>
    Ignored,        // console display settings (SET ECHO, SET STATS, ...): nothing to do
    Refused,        // cannot run inside a script on an open connection
};

struct StatementClass {
    StatementKind kind = StatementKind::Dml;
    // Commit/Rollback with RETAIN (RETAINING): the work is committed or
    // undone and the transaction stays open.
    bool retain = false;
    // SetAutoDdl: the new setting; empty when the command toggles it.
    std::optional<bool> autoDdl;
    // SetSqlDialect: 1, 2 or 3.
    int dialect = 0;
    // SetNames: the character set name in upper case.
    QByteArray charset;
    // Refused and Ignored: the leading words of the command in upper case
    // (such as "CREATE DATABASE" or "SET PLANONLY"), for messages.
    QByteArray command;
};

// Classifies a statement by its leading keywords, case-insensitively and
// after any blanks and comments. SET GENERATOR and SET STATISTICS INDEX are
// data definition. Refused: CONNECT, DISCONNECT, CREATE DATABASE/SCHEMA,
// DROP DATABASE, SET TRANSACTION (the runner owns its transactions), console
// commands (INPUT, OUTPUT, SHELL, EDIT, SHOW, HELP, EXIT, QUIT, ...), SET
// commands that are unknown or that would change how the script is read or
// whether it runs (SET PLANONLY, SET AUTOTERM, a malformed SET TERM), and
// COMMIT or ROLLBACK forms other than the ones above.
StatementClass classifyStatement(const QByteArray& statement);
