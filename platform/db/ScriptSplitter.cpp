/*
 * Cuts an SQL script, held as bytes, into statements at a terminator that SET TERM can change,
 * then sorts each statement into a kind. next scans from the current position past blanks,
 * comments, quoted text and q-literals, so a terminator inside them never ends a statement.
 * advanceTo moves the position and counts line breaks, so each statement carries the line it
 * starts on. takeSetTerm is tried only at a piece's first byte; classifyStatement reads leading
 * words through WordReader.
 */
#include "ScriptSplitter.h"

#include <cstring>
#include <utility>
#include <stdexcept>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Bytes above 127 count as word characters so that an ISO8859_1 letter never
// looks like the boundary of a keyword.
bool isWordChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_'
        || u == '$' || u >= 128;
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// True when `word` (upper case) stands at `at` as a whole word.
bool keywordAt(const char* d, qsizetype n, qsizetype at, const char* word)
{
    // Only the script's bytes are upper-cased, so `word` must already be upper case. Example: SET
    // matches at "Set term" but not at "SETTER", where a word character follows.
    const auto len = qsizetype(std::strlen(word));
    if (at + len > n)
        return false;
    for (qsizetype k = 0; k < len; ++k)
        if (upper(d[at + k]) != word[k])
            return false;
    return at + len == n || !isWordChar(d[at + len]);
}

// The scanners below take the position of the opening character and answer
// the position just past the closing one, or `n` when the script ends first.

qsizetype skipQuoted(const QByteArray& s, qsizetype at)
{
    // A doubled quote closes one literal and opens the next at once, which
    // splits the same way as treating it as an escape.
    const qsizetype close = s.indexOf(s[at], at + 1);
    // Example: in 'it''s' the first literal ends just past the second quote, and the scan then
    // skips 's' as a second literal.
    return close < 0 ? s.size() : close + 1;
}

qsizetype skipLineComment(const QByteArray& s, qsizetype at)
{
    // The answer is the newline itself, not past it, so the caller sees a blank and advanceTo
    // still counts the break.
    const qsizetype eol = s.indexOf('\n', at + 2);
    return eol < 0 ? s.size() : eol;
}

qsizetype skipBlockComment(const QByteArray& s, qsizetype at, bool& open)
{
    const qsizetype close = s.indexOf("*/", at + 2);
    // When the comment never closes, `open` is set and the answer is the script's end.
    open = close < 0;
    return open ? s.size() : close + 2;
}

// q'<d>...<d>' literals: the text may hold quotes, so only the closing
// delimiter followed by a quote ends it. Answers `at` when there is no such
// literal here.
qsizetype skipQString(const QByteArray& s, qsizetype at)
{
    const char* d = s.constData();
    const qsizetype n = s.size();
    // Not a literal when the quote is missing, when a word character stands just before the q (as
    // in seq'), or when the delimiter is blank or absent.
    if (at + 2 >= n || d[at + 1] != '\'' || (at > 0 && isWordChar(d[at - 1])) || isBlank(d[at + 2]))
        return at;
    // An opening bracket closes with its partner; any other delimiter closes with itself. Example:
    // q'{it's}' ends just past "}'", since the inner quote follows s, not }.
    char close = d[at + 2];
    switch (close) {
    case '(': close = ')'; break;
    case '[': close = ']'; break;
    case '{': close = '}'; break;
    case '<': close = '>'; break;
    default: break;
    }
    for (qsizetype k = at + 3; k + 1 < n; ++k)
        if (d[k] == close && d[k + 1] == '\'')
            return k + 2;
    return n;
}

} // namespace

ScriptSplitter::ScriptSplitter(QByteArray script, QByteArray terminator)
    : m_script(std::move(script)), m_terminator(std::move(terminator)),
      m_lineCount(countLines(m_script))
{
    // An empty terminator would match at every position, so next would break at once without
    // moving on.
    if (m_terminator.isEmpty())
        throw std::invalid_argument("ScriptSplitter: empty terminator");
}

bool ScriptSplitter::matchesTerminator(qsizetype at) const
{
    const qsizetype len = m_terminator.size();
    return at + len <= m_script.size()
        && std::memcmp(m_script.constData() + at, m_terminator.constData(), size_t(len)) == 0;
}

void ScriptSplitter::advanceTo(qsizetype position)
{
    const char* d = m_script.constData();
    const qsizetype n = m_script.size();
    for (qsizetype k = m_pos; k < position; ++k) {
        // A LF or a lone CR counts as a break, so a CRLF pair counts once.
        if (d[k] == '\n' || (d[k] == '\r' && (k + 1 >= n || d[k + 1] != '\n')))
            ++m_line;
    }
    m_pos = position;
}

bool ScriptSplitter::next(ScriptStatement& statement)
{
    const QByteArray& s = m_script;
    const char* d = s.constData();
    const qsizetype n = s.size();

    // Each round scans one piece up to the terminator or the script's end; a piece with no text
    // (only blanks, comments or a bare terminator) is skipped.
    while (m_pos < n) {
        qsizetype i = m_pos;
        qsizetype start = -1;
        while (i < n) {
            const char c = d[i];
            if (isBlank(c)) {
                ++i;
                continue;
            }
            if (c == '-' && i + 1 < n && d[i + 1] == '-') {
                i = skipLineComment(s, i);
                continue;
            }
            if (c == '/' && i + 1 < n && d[i + 1] == '*') {
                bool open = false;
                const qsizetype after = skipBlockComment(s, i, open);
                // An unclosed block comment before any text becomes the piece's start, so it is
                // handed out as a statement.
                if (open && start < 0)
                    start = i;
                i = after;
                continue;
            }
            // Tested after blanks and comments and before quotes, so a terminator counts only
            // outside quoted text and comments.
            if (matchesTerminator(i))
                break;
            if (start < 0) {
                start = i;
                if ((c == 'S' || c == 's') && takeSetTerm(start, statement))
                    return true;
            }
            if (c == '\'' || c == '"') {
                i = skipQuoted(s, i);
            } else if (c == 'q' || c == 'Q') {
                const qsizetype after = skipQString(s, i);
                i = after == i ? i + 1 : after;
            } else {
                ++i;
            }
        }

        // Past the terminator when one was found; otherwise the script ended without one and the
        // last piece still counts.
        const qsizetype after = i < n ? i + m_terminator.size() : n;
        if (start < 0) {
            advanceTo(after);
            continue;
        }
        qsizetype end = i;
        // Only trailing blanks are cut; comments inside or after the text stay in it.
        while (end > start && isBlank(d[end - 1]))
            --end;
        // Advancing to start first makes line the line of the statement's first byte; the second
        // advance moves past the terminator. Example: with ";", "SELECT 1;\n\nSELECT 2;" gives
        // "SELECT 1", then "SELECT 2" two lines later.
        advanceTo(start);
        statement.text = QByteArray(d + start, end - start);
        statement.line = m_line;
        statement.setTerm = false;
        statement.terminator.clear();
        advanceTo(after);
        return true;
    }
    return false;
}

// SET TERM at the start of a piece. The new terminator is the next run of
// non-blank bytes; the current terminator may follow after blanks or be glued
// to its end (SET TERM ^; while ; is current). Anything else is left to the
// ordinary scan, which hands the piece out as a statement to be refused.
bool ScriptSplitter::takeSetTerm(qsizetype start, ScriptStatement& statement)
{
    const char* d = m_script.constData();
    const qsizetype n = m_script.size();

    if (!keywordAt(d, n, start, "SET"))
        return false;
    // SET must be followed by a blank; keywordAt alone would accept "SET;".
    qsizetype k = start + 3;
    if (k >= n || !isBlank(d[k]))
        return false;
    while (k < n && isBlank(d[k]))
        ++k;
    if (keywordAt(d, n, k, "TERMINATOR"))
        k += 10;
    else if (keywordAt(d, n, k, "TERM"))
        k += 4;
    else
        return false;
    while (k < n && isBlank(d[k]))
        ++k;

    const qsizetype tokenStart = k;
    // The new terminator runs up to the next blank or to the start of a comment.
    while (k < n && !isBlank(d[k]) && !(d[k] == '-' && k + 1 < n && d[k + 1] == '-')
           && !(d[k] == '/' && k + 1 < n && d[k + 1] == '*'))
        ++k;
    const qsizetype tokenEnd = k;
    if (tokenEnd == tokenStart)
        return false;

    qsizetype newEnd = tokenEnd; // end of the new terminator inside the token
    qsizetype after = tokenEnd;  // where the next piece begins
    while (k < n && isBlank(d[k]))
        ++k;
    const qsizetype termLen = m_terminator.size();
    // Three accepted shapes, with ";" current: "SET TERM ^ ;" takes "^" and moves past the ";";
    // "SET TERM ^;" cuts the glued ";" off the token; "SET TERM ^" at the script's end takes "^".
    // Anything else falls back to the ordinary scan.
    if (k < n && matchesTerminator(k))
        after = k + termLen;
    else if (tokenEnd - tokenStart > termLen && matchesTerminator(tokenEnd - termLen))
        newEnd = tokenEnd - termLen;
    else if (k >= n)
        after = n;
    else
        return false;

    advanceTo(start);
    statement.line = m_line;
    statement.setTerm = true;
    statement.terminator = QByteArray(d + tokenStart, newEnd - tokenStart);
    statement.text = QByteArray(d + start, newEnd - start);
    // From here on, next ends statements at the new terminator; the text handed out stops before
    // the old one.
    m_terminator = statement.terminator;
    advanceTo(after);
    return true;
}

QList<ScriptStatement> ScriptSplitter::split(const QByteArray& script, const QByteArray& terminator)
{
    ScriptSplitter splitter(script, terminator);
    QList<ScriptStatement> all;
    ScriptStatement statement;
    while (splitter.next(statement))
        all.append(statement);
    return all;
}

int ScriptSplitter::countLines(const QByteArray& script)
{
    const char* d = script.constData();
    const qsizetype n = script.size();
    // Example: an empty script has no lines; "a\nb" has one break and no final one, so two lines;
    // "a\n" has one.
    if (n == 0)
        return 0;
    int breaks = 0;
    for (qsizetype k = 0; k < n; ++k) {
        if (d[k] == '\n' || (d[k] == '\r' && (k + 1 >= n || d[k + 1] != '\n')))
            ++breaks;
    }
    const bool endsWithBreak = d[n - 1] == '\n' || d[n - 1] == '\r';
    return endsWithBreak ? breaks : breaks + 1;
}

// ---------------------------------------------------------------------------
// Classification

namespace {

// Reads the leading words of a statement: upper-cased runs of word
// characters, or single punctuation bytes, skipping blanks and comments.
class WordReader {
public:
    // Holds a reference to text, so the array must outlive the reader; next yields one word per
    // call and an empty array once the text is used up.
    explicit WordReader(const QByteArray& text) : m_s(text) {}

    QByteArray next()
    {
        const char* d = m_s.constData();
        const qsizetype n = m_s.size();
        for (;;) {
            while (m_pos < n && isBlank(d[m_pos]))
                ++m_pos;
            if (m_pos + 1 < n && d[m_pos] == '-' && d[m_pos + 1] == '-') {
                m_pos = skipLineComment(m_s, m_pos);
                continue;
            }
            if (m_pos + 1 < n && d[m_pos] == '/' && d[m_pos + 1] == '*') {
                bool open = false;
                m_pos = skipBlockComment(m_s, m_pos, open);
                continue;
            }
            break;
        }
        if (m_pos >= n)
            return {};
        QByteArray word;
        // A punctuation byte is a word of its own, so "(" or ";" come back one at a time.
        if (!isWordChar(d[m_pos])) {
            word.append(d[m_pos++]);
            return word;
        }
        while (m_pos < n && isWordChar(d[m_pos]))
            word.append(upper(d[m_pos++]));
        return word;
    }

private:
    const QByteArray& m_s;
    qsizetype m_pos = 0;
};

StatementClass make(StatementKind kind, QByteArray command = {})
{
    StatementClass result;
    result.kind = kind;
    result.command = std::move(command);
    return result;
}

// COMMIT/ROLLBACK [WORK] [RETAIN [SNAPSHOT] | RETAINING]. `words` follows the
// leading keyword. ROLLBACK [WORK] TO [SAVEPOINT] x stays in the transaction.
StatementClass classifyEnd(StatementKind kind, const QByteArray& keyword, WordReader& words)
{
    QByteArray w = words.next();
    // Example: "COMMIT WORK RETAIN SNAPSHOT" gives Commit with retain set; "COMMIT RETAIN X"
    // leaves X over and is refused.
    if (w == "WORK")
        w = words.next();
    // ROLLBACK TO a savepoint keeps the transaction running, so it is handled as an ordinary
    // statement.
    if (kind == StatementKind::Rollback && w == "TO")
        return make(StatementKind::Dml);
    StatementClass result = make(kind);
    if (w == "RETAIN") {
        result.retain = true;
        w = words.next();
        if (w == "SNAPSHOT")
            w = words.next();
    } else if (w == "RETAINING") {
        result.retain = true;
        w = words.next();
    }
    if (!w.isEmpty())
        return make(StatementKind::Refused, keyword);
    return result;
}

// Console settings that only change what an interactive tool prints.
bool isDisplaySetting(const QByteArray& w)
{
    static const char* const names[] = {
        "ECHO", "STATS", "STAT", "COUNT", "LIST", "PLAN", "TIME", "HEADING", "BLOBDISPLAY",
        "BLOB", "WARNINGS", "WNG", "BAIL", "WIDTH", "ROWCOUNT", "SQLDA_DISPLAY", "EXPLAIN",
    };
    for (const char* name : names)
        if (w == name)
            return true;
    return false;
}

StatementClass classifySet(WordReader& words)
{
    const QByteArray w = words.next();
    // The command names the setting in a refusal or an ignored setting, e.g. "SET BLOB" for SET
    // BLOB ALL.
    const QByteArray command = w.isEmpty() ? QByteArray("SET") : "SET " + w;
    if (w == "GENERATOR")
        return make(StatementKind::Ddl);
    if (w == "STATISTICS") {
        // SET STATISTICS INDEX reaches the database; any other SET STATISTICS only changes console
        // output.
        if (words.next() == "INDEX")
            return make(StatementKind::Ddl);
        return make(StatementKind::Ignored, command);
    }
    if (w == "AUTODDL" || w == "AUTO") {
        StatementClass result = make(StatementKind::SetAutoDdl);
        const QByteArray value = words.next();
        if (value == "ON")
            result.autoDdl = true;
        else if (value == "OFF")
            result.autoDdl = false;
        else if (!value.isEmpty())
            return make(StatementKind::Refused, command);
        if (!words.next().isEmpty())
            return make(StatementKind::Refused, command);
        return result;
    }
    if (w == "SQL") {
        if (words.next() != "DIALECT")
            return make(StatementKind::Refused, command);
        const QByteArray value = words.next();
        // Only dialects 1 to 3 are accepted, with nothing after them; e.g. SET SQL DIALECT 3 gives
        // dialect 3.
        if ((value == "1" || value == "2" || value == "3") && words.next().isEmpty()) {
            StatementClass result = make(StatementKind::SetSqlDialect);
            result.dialect = value.toInt();
            return result;
        }
        return make(StatementKind::Refused, "SET SQL DIALECT");
    }
    if (w == "NAMES") {
        const QByteArray charset = words.next();
        // The character set must be a single word starting with a word character, e.g. SET NAMES
        // UTF8.
        if (charset.isEmpty() || !isWordChar(charset[0]) || !words.next().isEmpty())
            return make(StatementKind::Refused, command);
        StatementClass result = make(StatementKind::SetNames);
        result.charset = charset;
        return result;
    }
    if (isDisplaySetting(w))
        return make(StatementKind::Ignored, command);
    return make(StatementKind::Refused, command);
}

} // namespace

StatementClass classifyStatement(const QByteArray& statement)
{
    WordReader words(statement);
    const QByteArray first = words.next();

    if (first == "SELECT" || first == "WITH")
        return make(StatementKind::Select);
    if (first == "COMMIT")
        return classifyEnd(StatementKind::Commit, first, words);
    if (first == "ROLLBACK")
        return classifyEnd(StatementKind::Rollback, first, words);
    if (first == "SET")
        return classifySet(words);
    if (first == "CREATE" || first == "DROP") {
        const QByteArray second = words.next();
        // Creating or dropping a whole database is refused; every other CREATE or DROP is DDL.
        if (second == "DATABASE" || second == "SCHEMA")
            return make(StatementKind::Refused, first + ' ' + second);
        return make(StatementKind::Ddl);
    }
    if (first == "ALTER" || first == "RECREATE" || first == "GRANT" || first == "REVOKE")
        return make(StatementKind::Ddl);
    if (first == "COMMENT")
        return words.next() == "ON" ? make(StatementKind::Ddl) : make(StatementKind::Dml);
    if (first == "DECLARE") {
        const QByteArray second = words.next();
        // DECLARE EXTERNAL and DECLARE FILTER are DDL; any other DECLARE runs as an ordinary
        // statement.
        if (second == "EXTERNAL" || second == "FILTER")
            return make(StatementKind::Ddl);
        return make(StatementKind::Dml);
    }
    static const char* const refused[] = {
        "CONNECT", "DISCONNECT", "INPUT", "OUTPUT", "OUT", "SHELL", "EDIT", "SHOW",
        "HELP", "EXIT", "QUIT", "BLOBDUMP", "BLOBVIEW", "COPY", "ADD",
    };
    for (const char* name : refused)
        if (first == name)
            return make(StatementKind::Refused, first);
    // Everything else, an empty statement included, runs as an ordinary statement.
    return make(StatementKind::Dml);
}
