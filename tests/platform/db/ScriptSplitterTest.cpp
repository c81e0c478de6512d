/*
 * Tests cutting SQL scripts held as bytes into statements with the line where each one starts,
 * following SET TERM changes to the terminator. It also covers line counting, reading statements
 * one at a time so that terminator changes apply in order, and sorting single statements into
 * kinds with their arguments. Each case table is walked with SCOPED_TRACE, so a failure names its
 * case.
 */
#include "ScriptSplitter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// One expected statement. `line` counts from 1 and is the line where the statement's first token
// stands, after any leading comments.
struct Piece {
    QByteArray text;
    int line = 0;
    const char* newTerminator = nullptr; // set for SET TERM commands
};

struct SplitCase {
    const char* name;
    QByteArray script;
    std::vector<Piece> expected;
};

// Bytes above 127 as ISO8859_1 stores them: "Ñandú".
const QByteArray kNandu = QByteArray("\xD1" "and" "\xFA");

TEST(ScriptSplitterTest, CutsScriptsIntoStatements)
{
    // Expected texts lose their terminator and any surrounding blanks and leading comments, but
    // keep inner comments and line breaks. A piece holding only comments or blanks yields nothing;
    // an unclosed comment takes the rest of the script as one piece; a malformed SET TERM stays a
    // plain statement and leaves ';' in force.
    const std::vector<SplitCase> cases = {
        {"last statement without terminator",
         "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2)",
         {{"INSERT INTO T VALUES (1)", 1}, {"INSERT INTO T VALUES (2)", 2}}},
        {"terminators inside literals and quoted identifiers",
         "INSERT INTO \"A;B\" VALUES ('x;''y;', 'z');\"\";SELECT 'it''s' FROM RDB$DATABASE;",
         {{"INSERT INTO \"A;B\" VALUES ('x;''y;', 'z')", 1},
          {"\"\"", 1},
          {"SELECT 'it''s' FROM RDB$DATABASE", 1}}},
        {"q literals hold quotes and terminators",
         "INSERT INTO T VALUES (q'{it's; fine}', Q'!a;'b!');SELECT 1 FROM RDB$DATABASE",
         {{"INSERT INTO T VALUES (q'{it's; fine}', Q'!a;'b!')", 1},
          {"SELECT 1 FROM RDB$DATABASE", 1}}},
        {"comments around and inside statements",
         "-- header; not a statement\n/* block; comment */\nINSERT /* inner; */ INTO T -- tail;\n"
         " VALUES (1);\n-- trailing comment only\n",
         {{"INSERT /* inner; */ INTO T -- tail;\n VALUES (1)", 3}}},
        {"empty and comment-only pieces are skipped",
         ";;\n ; /* nothing */ ;\n-- x\n;DELETE FROM T;;\n",
         {{"DELETE FROM T", 4}}},
        {"SET TERM around a procedure body and back",
         "SET TERM ^ ;\n"
         "CREATE PROCEDURE P AS\n"
         "BEGIN\n"
         "  INSERT INTO T VALUES (';'); -- one; two\n"
         "END^\n"
         "SET TERM ; ^\n"
         "INSERT INTO T VALUES (2);\n",
         {{"SET TERM ^", 1, "^"},
          {"CREATE PROCEDURE P AS\nBEGIN\n  INSERT INTO T VALUES (';'); -- one; two\nEND", 2},
          {"SET TERM ;", 6, ";"},
          {"INSERT INTO T VALUES (2)", 7}}},
        {"multi-character terminators, glued and lower case",
         "SET TERM !! ;\nA;B!!\nset term ;;!!\nC;;D;;\nSET TERMINATOR ^;;\nE^\nSET TERM ;^",
         {{"SET TERM !!", 1, "!!"},
          {"A;B", 2},
          {"set term ;;", 3, ";;"},
          {"C", 4},
          {"D", 4},
          {"SET TERMINATOR ^", 5, "^"},
          {"E", 6},
          {"SET TERM ;", 7, ";"}}},
        {"CRLF line endings",
         "INSERT INTO T VALUES (1);\r\n\r\n/* c */\r\nUPDATE T SET X = 2\r\n;\r\nDELETE FROM T;\r\n",
         {{"INSERT INTO T VALUES (1)", 1}, {"UPDATE T SET X = 2", 4}, {"DELETE FROM T", 6}}},
        {"bytes above 127 are kept as they are",
         "INSERT INTO T VALUES ('" + kNandu + "');\n/* " + kNandu + "; */ SELECT \"" + kNandu + "\" FROM T",
         {{"INSERT INTO T VALUES ('" + kNandu + "')", 1}, {"SELECT \"" + kNandu + "\" FROM T", 2}}},
        {"an unclosed comment reaches the engine instead of hiding the rest",
         "DELETE FROM T;\n/* forgotten\nDROP TABLE T;",
         {{"DELETE FROM T", 1}, {"/* forgotten\nDROP TABLE T;", 2}}},
        {"a malformed SET TERM stays a statement and changes nothing",
         "SET TERM ^ X;\nSELECT 1 FROM RDB$DATABASE;",
         {{"SET TERM ^ X", 1}, {"SELECT 1 FROM RDB$DATABASE", 2}}},
    };

    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // split returns every statement at once, starting with ';' as the terminator.
        const QList<ScriptStatement> got = ScriptSplitter::split(c.script);
        ASSERT_EQ(got.size(), qsizetype(c.expected.size()));
        for (qsizetype k = 0; k < got.size(); ++k) {
            const Piece& want = c.expected[size_t(k)];
            SCOPED_TRACE(k);
            EXPECT_EQ(got[k].text, want.text);
            EXPECT_EQ(got[k].line, want.line);
            // setTerm must be true exactly when the case names a new terminator.
            EXPECT_EQ(got[k].setTerm, want.newTerminator != nullptr);
            if (want.newTerminator) {
                EXPECT_EQ(got[k].terminator, QByteArray(want.newTerminator));
            }
        }
    }
}

TEST(ScriptSplitterTest, StreamingAppliesTerminatorChangesAsItGoes)
{
    // Starts with "^" as the terminator; the script has 4 lines.
    ScriptSplitter splitter("SELECT 1 FROM RDB$DATABASE^\nSET TERM ; ^\nCOMMIT;\nSET TERM ^ ;", "^");
    EXPECT_EQ(splitter.lineCount(), 4);

    std::vector<QByteArray> texts;
    std::vector<QByteArray> terminators;
    ScriptStatement statement;
    while (splitter.next(statement)) {
        texts.push_back(statement.text);
        // After a SET TERM is returned, terminator() already gives the new value, so "SET TERM ;"
        // is paired with ";".
        terminators.push_back(splitter.terminator());
    }
    EXPECT_EQ(texts, (std::vector<QByteArray>{"SELECT 1 FROM RDB$DATABASE", "SET TERM ;", "COMMIT",
                                               "SET TERM ^"}));
    EXPECT_EQ(terminators, (std::vector<QByteArray>{"^", ";", ";", "^"}));
    // Once the script is exhausted, further calls keep returning false.
    EXPECT_FALSE(splitter.next(statement));
}

TEST(ScriptSplitterTest, CountsLinesLikeATextEditor)
{
    // A final line break adds no line, a lone "\n" counts as one line, and CR alone or CRLF each
    // end a line once: "a\r\nb\r\n" gives 2.
    const std::vector<std::pair<QByteArray, int>> cases = {
        {"", 0}, {"a", 1}, {"a\n", 1}, {"\n", 1}, {"a\nb", 2}, {"a\r\nb\r\n", 2},
        {"a\rb\r", 2}, {"a\n\n\nb", 4},
    };
    for (const auto& [script, lines] : cases)
        EXPECT_EQ(ScriptSplitter::countLines(script), lines) << script.toStdString();
}

// Defaults match what classifyStatement gives when a field does not apply: no retain, no AUTODDL
// value, dialect 0, empty charset.
struct ClassCase {
    const char* text;
    StatementKind kind;
    bool retain = false;
    std::optional<bool> autoDdl = std::nullopt;
    int dialect = 0;
    const char* charset = "";
    const char* command = "";
};

TEST(ScriptSplitterTest, ClassifiesStatements)
{
    using K = StatementKind;
    // Keywords are matched case-insensitively after leading comments and only as whole words
    // (COMMITTED_ITEMS is DML). ROLLBACK TO a savepoint is DML, not a rollback. SET AUTO with no
    // value leaves autoDdl empty, and the charset comes back upper-cased.
    const std::vector<ClassCase> cases = {
        {.text = "commit", .kind = K::Commit},
        {.text = "/* done */ Commit\n  Work", .kind = K::Commit},
        {.text = "COMMIT WORK RETAIN", .kind = K::Commit, .retain = true},
        {.text = "commit retaining", .kind = K::Commit, .retain = true},
        {.text = "ROLLBACK", .kind = K::Rollback},
        {.text = "rollback work", .kind = K::Rollback},
        {.text = "ROLLBACK RETAIN SNAPSHOT", .kind = K::Rollback, .retain = true},
        {.text = "ROLLBACK TO SAVEPOINT S1", .kind = K::Dml},
        {.text = "ROLLBACK WORK TO S1", .kind = K::Dml},
        {.text = "SAVEPOINT S1", .kind = K::Dml},
        {.text = "COMMIT EVERYTHING", .kind = K::Refused, .command = "COMMIT"},
        {.text = "SET AUTODDL OFF", .kind = K::SetAutoDdl, .autoDdl = false},
        {.text = "set autoddl on", .kind = K::SetAutoDdl, .autoDdl = true},
        {.text = "SET AUTO", .kind = K::SetAutoDdl},
        {.text = "SET AUTODDL MAYBE", .kind = K::Refused, .command = "SET AUTODDL"},
        {.text = "SET SQL DIALECT 3", .kind = K::SetSqlDialect, .dialect = 3},
        {.text = "SET SQL DIALECT 4", .kind = K::Refused, .command = "SET SQL DIALECT"},
        {.text = "set names iso8859_1", .kind = K::SetNames, .charset = "ISO8859_1"},
        {.text = "SET GENERATOR GEN_ARTICULO TO 10", .kind = K::Ddl},
        {.text = "SET STATISTICS INDEX IX_ARTICULO", .kind = K::Ddl},
        {.text = "SET ECHO ON", .kind = K::Ignored, .command = "SET ECHO"},
        {.text = "SET STATS", .kind = K::Ignored, .command = "SET STATS"},
        {.text = "SET PLANONLY ON", .kind = K::Refused, .command = "SET PLANONLY"},
        {.text = "SET TRANSACTION READ COMMITTED", .kind = K::Refused, .command = "SET TRANSACTION"},
        {.text = "SET TERM ^ X", .kind = K::Refused, .command = "SET TERM"},
        {.text = "SET", .kind = K::Refused, .command = "SET"},
        {.text = "CONNECT 'otra.fdb'", .kind = K::Refused, .command = "CONNECT"},
        {.text = "create database 'x.fdb'", .kind = K::Refused, .command = "CREATE DATABASE"},
        {.text = "CREATE SCHEMA 'x.fdb'", .kind = K::Refused, .command = "CREATE SCHEMA"},
        {.text = "DROP DATABASE", .kind = K::Refused, .command = "DROP DATABASE"},
        {.text = "-- next file\nINPUT otro.sql", .kind = K::Refused, .command = "INPUT"},
        {.text = "EXIT", .kind = K::Refused, .command = "EXIT"},
        {.text = "CREATE TABLE T (X INTEGER)", .kind = K::Ddl},
        {.text = "create or alter procedure P as begin end", .kind = K::Ddl},
        {.text = "RECREATE VIEW V AS SELECT 1 FROM RDB$DATABASE", .kind = K::Ddl},
        {.text = "ALTER TABLE T ADD Y INTEGER", .kind = K::Ddl},
        {.text = "DROP INDEX IX", .kind = K::Ddl},
        {.text = "DECLARE EXTERNAL FUNCTION F RETURNS INTEGER ENTRY_POINT 'f' MODULE_NAME 'm'", .kind = K::Ddl},
        {.text = "DECLARE FILTER F INPUT_TYPE 1 OUTPUT_TYPE -4 ENTRY_POINT 'f' MODULE_NAME 'm'", .kind = K::Ddl},
        {.text = "GRANT SELECT ON T TO PUBLIC", .kind = K::Ddl},
        {.text = "REVOKE SELECT ON T FROM PUBLIC", .kind = K::Ddl},
        {.text = "COMMENT ON TABLE T IS 'x'", .kind = K::Ddl},
        {.text = "SELECT*FROM T", .kind = K::Select},
        {.text = "\n  /* c */ select 1 from rdb$database", .kind = K::Select},
        {.text = "with x as (select 1 a from rdb$database) select a from x", .kind = K::Select},
        {.text = "INSERT INTO T VALUES (1)", .kind = K::Dml},
        {.text = "UPDATE OR INSERT INTO T (X) VALUES (1) MATCHING (X)", .kind = K::Dml},
        {.text = "DELETE FROM T", .kind = K::Dml},
        {.text = "MERGE INTO T USING S ON T.X = S.X WHEN MATCHED THEN DELETE", .kind = K::Dml},
        {.text = "EXECUTE PROCEDURE P", .kind = K::Dml},
        {.text = "EXECUTE BLOCK AS BEGIN END", .kind = K::Dml},
        {.text = "COMMITTED_ITEMS", .kind = K::Dml},
    };

    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.text);
        const StatementClass got = classifyStatement(c.text);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.retain, c.retain);
        EXPECT_EQ(got.autoDdl, c.autoDdl);
        EXPECT_EQ(got.dialect, c.dialect);
        EXPECT_EQ(got.charset, QByteArray(c.charset));
        // `command` is compared only for refused and ignored statements.
        if (c.kind == K::Refused || c.kind == K::Ignored) {
            EXPECT_EQ(got.command, QByteArray(c.command));
        }
    }
}

} // namespace
