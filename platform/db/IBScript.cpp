/*
 * Runs a script one statement at a time. ExecuteScript splits the bytes with ScriptSplitter,
 * classifies each piece and hands it to runStatement inside the database's OnServer. runStatement
 * either handles the statement itself (COMMIT, ROLLBACK, SET settings, refusals) or sends it to
 * the engine. DDL under AUTODDL goes through runOwnTransaction, SELECT through runSelect, and
 * everything else through the script's Transaction. The dialect and the AUTODDL flag live in
 * locals of ExecuteScript, so SET statements change them for the rest of that run without touching
 * the component's own settings.
 */
#include "IBScript.h"

#include "FbApi.h"
#include "SystemReason.h"

#include <QFile>

using namespace fbapi;

// Carries over the engine's message, SQLCODE, error code, status strings and code list, so callers
// can read the engine's details from the script error.
EIBScriptError::EIBScriptError(const EIBInterBaseError& cause, QString statement, int line)
    : EIBInterBaseError(cause.Message(), cause.SQLCode(), cause.IBErrorCode(), cause.StatusStrings(),
                        cause.ErrorCodes()),
      m_statement(std::move(statement)),
      m_line(line) {}

// Used for errors the runner raises itself; it has no SQLCODE, code or status strings.
EIBScriptError::EIBScriptError(const QString& message, QString statement, int line)
    : EIBInterBaseError(message, 0, 0, {}, {}), m_statement(std::move(statement)), m_line(line) {}

void TIBScript::LoadFromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("No se puede leer el script %1: %2").arg(path, SystemReason(f.errorString())));
    // m_script changes only after the file opened, so a failed load keeps the previous script.
    m_script = f.readAll();
}

void TIBScript::ensureTransaction() {
    if (!m_transaction) throw EDatabaseError(QStringLiteral("Transaction not assigned"));
    // An active transaction is reused as is, and the runner never ends it; that is left to
    // COMMIT/ROLLBACK statements or the caller.
    if (!m_transaction->InTransaction()) m_transaction->StartTransaction();
}

namespace {

// Runs a statement on its own transaction and commits it (DDL under AUTODDL).
void runOwnTransaction(Firebird::IAttachment* att, Status& st, const QByteArray& sql, unsigned dialect) {
    // This transaction is separate from the script's Transaction, so a DDL statement is committed
    // even if later data statements are rolled back.
    Firebird::ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    st.check();
    // The engine's error is the one to report; the rollback only cleans up.
    const auto failIfFailed = [&] {
        if (!st.failed()) return;
        const EIBInterBaseError e = errorFromStatus(&st);
        Status rb;
        tra->rollback(&rb);
        if (rb.failed()) tra->release();
        throw e;
    };
    att->execute(&st, tra, static_cast<unsigned>(sql.size()), sql.constData(), dialect, nullptr, nullptr,
                 nullptr, nullptr);
    failIfFailed();
    tra->commit(&st);
    failIfFailed();
}

// Opens a cursor, reads every row into one buffer and drops it. Only errors matter here.
void runSelect(Firebird::IAttachment* att, Firebird::ITransaction* tra, Status& st, const QByteArray& sql,
               unsigned dialect) {
    Firebird::IResultSet* rs = att->openCursor(&st, tra, static_cast<unsigned>(sql.size()), sql.constData(),
                                               dialect, nullptr, nullptr, nullptr, nullptr, 0);
    st.check();
    Ref<Firebird::IMessageMetadata> meta(rs->getMetadata(&st));
    // check() throws, so the cursor is released first. The same pattern repeats after the fetch
    // loop and the close.
    if (st.failed()) { rs->release(); st.check(); }
    // Sized to the output message so fetchNext has room for one row; each row overwrites the last.
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    int rc;
    // The loop ends on any result other than RESULT_OK: either no more data, or an error that the
    // next check picks up.
    while ((rc = rs->fetchNext(&st, buf.data())) == Firebird::IStatus::RESULT_OK) {}
    if (st.failed()) { rs->release(); st.check(); }
    rs->close(&st);
    if (st.failed()) { rs->release(); st.check(); }
}

}  // namespace

void TIBScript::runStatement(const TIBScriptStatement& s, const StatementClass& cls, unsigned& dialect,
                             bool& autoDdl) {
    Firebird::IAttachment* att = m_database->Handle();
    Status st;
    switch (cls.kind) {
    case StatementKind::Commit:
        // A COMMIT or ROLLBACK with no active transaction does nothing rather than failing.
        if (m_transaction && m_transaction->InTransaction()) {
            if (cls.retain) m_transaction->CommitRetaining(); else m_transaction->Commit();
        }
        return;
    case StatementKind::Rollback:
        if (m_transaction && m_transaction->InTransaction()) {
            if (cls.retain) m_transaction->RollbackRetaining(); else m_transaction->Rollback();
        }
        return;
    case StatementKind::SetAutoDdl:
        // SET AUTODDL with no ON/OFF flips the current value.
        autoDdl = cls.autoDdl.has_value() ? *cls.autoDdl : !autoDdl;
        return;
    case StatementKind::SetSqlDialect:
        dialect = static_cast<unsigned>(cls.dialect);
        return;
    case StatementKind::SetNames: {
        // Takes the character set from the last "lc_ctype=" line of the connection parameters, or
        // NONE if there is none. For example, "lc_ctype = utf8" gives UTF8.
        QByteArray connection = "NONE";
        for (const QString& p : m_database->Params()) {
            const QString line = p.trimmed();
            if (line.startsWith(QLatin1String("lc_ctype"), Qt::CaseInsensitive) && line.contains(QLatin1Char('=')))
                connection = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed().toUpper().toLatin1();
        }
        // SET NAMES cannot change the connection's character set mid-script, so it is accepted
        // only when it matches.
        if (cls.charset != connection)
            throw EIBScriptError(QStringLiteral("SET NAMES %1 no coincide con el juego de caracteres de la conexión (%2)")
                                     .arg(QString::fromLatin1(cls.charset), QString::fromLatin1(connection)),
                                 s.Text(), s.Line);
        return;
    }
    case StatementKind::Ignored:
        return;
    case StatementKind::Refused:
        // When the classifier names no command, the message shows the first 40 bytes of the
        // statement.
        throw EIBScriptError(QStringLiteral("Sentencia no permitida en un script: %1")
                                 .arg(QString::fromLatin1(cls.command.isEmpty() ? s.Bytes.left(40) : cls.command)),
                             s.Text(), s.Line);
    case StatementKind::Ddl:
        if (autoDdl) {
            runOwnTransaction(att, st, s.Bytes, dialect);
            return;
        }
        // With AUTODDL off, DDL falls through to the shared path and runs in Transaction like data
        // statements.
        break;
    case StatementKind::Select:
        ensureTransaction();
        runSelect(att, m_transaction->Handle(), st, s.Bytes, dialect);
        return;
    case StatementKind::Dml:
        break;
    }
    ensureTransaction();
    // Called before execute, so the transaction counts as written even when the statement fails.
    m_transaction->NoteWrite();
    att->execute(&st, m_transaction->Handle(), static_cast<unsigned>(s.Bytes.size()), s.Bytes.constData(), dialect,
                 nullptr, nullptr, nullptr, nullptr);
    st.check();
}

void TIBScript::ExecuteScript() {
    // Reset before the checks, so StatementsExecuted reads 0 when the run cannot start.
    m_executed = 0;
    if (!m_database) throw EDatabaseError(QStringLiteral("Database not assigned"));
    if (!m_database->Connected()) throw EDatabaseError(QStringLiteral("Database not connected"));
    if (!m_transaction) throw EDatabaseError(QStringLiteral("Transaction not assigned"));
    unsigned dialect = static_cast<unsigned>(m_database->SQLDialect());
    bool autoDdl = m_autoDdl;
    ScriptSplitter splitter(m_script, m_terminator);
    ScriptStatement piece;
    while (splitter.next(piece)) {
        // SET TERM pieces only change the splitter's terminator. They get no index and no
        // callbacks.
        if (piece.setTerm) continue;
        TIBScriptStatement s;
        // Index is 1 plus the count of statements run so far.
        s.Index = m_executed + 1;
        s.Line = piece.line;
        s.Bytes = std::move(piece.text);
        const StatementClass cls = classifyStatement(s.Bytes);
        s.Kind = cls.kind;
        if (BeforeStatement) BeforeStatement(s);
        try {
            m_database->OnServer([&] { runStatement(s, cls, dialect, autoDdl); });
        } catch (const EIBScriptError& e) {
            if (OnError) OnError(s.Text(), e.Message());
            throw;
        } catch (const EIBInterBaseError& e) {
            if (OnError) OnError(s.Text(), e.Message());
            throw EIBScriptError(e, s.Text(), s.Line);
        } catch (const EDatabaseError& e) {
            if (OnError) OnError(s.Text(), e.Message());
            throw EIBScriptError(e.Message(), s.Text(), s.Line);
        }
        // Counted only after success, so the failing statement is never included and
        // AfterStatement never sees it.
        ++m_executed;
        if (AfterStatement) AfterStatement(s);
    }
}
