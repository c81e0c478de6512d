/*
 * Turns report template text into a ReportTemplate in one pass over its lines, then checks the
 * references between its parts. Each line is a ';' comment, a bracketed section header, a raw SQL
 * line inside a query section, or a key/value or element line for the open section. openSection
 * ends the previous section (storing the query SQL, requiring a band height) before starting the
 * next one, and run calls it once more at the end. check runs only after every section is read, so
 * expressions and SQL can name parameters and queries declared further down. FromFile decodes a
 * UTF-8 file and hands its text to Parse; every error is an EReportError that names the source.
 */
#include "ReportTemplate.h"

#include "SqlParams.h"
#include "SystemReason.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Identifier rule shared by query headers, parameter names and the expression patterns in content,
// so a declared name matches the same way wherever it is written.
const QString kIdent = QStringLiteral("[A-Za-z_][A-Za-z0-9_$]*");

// Holds the template being built and the state of the open section; run moves the template out at
// the end, so the member is left moved-from after one run.
class Parser {
public:
    explicit Parser(QString source) { m_t.sourceName = std::move(source); }

    ReportTemplate run(const QString& text);

private:
    // None is the state before the first header and after a band or query closes; any non-blank
    // text in it is an error.
    enum class Section { None, Report, Parameters, Query, Band };

    // Never returns, so callers need no break or return after it, as in run's switch.
    [[noreturn]] void fail(int line, const QString& what) const {
        throw EReportError(QStringLiteral("El reporte \"%1\" tiene un error en la línea %2: %3")
                               .arg(m_t.sourceName).arg(line).arg(what));
    }
    // For errors tied to no single line, such as a band without height or a missing detail query.
    [[noreturn]] void failCheck(const QString& what) const {
        throw EReportError(QStringLiteral("El reporte \"%1\" tiene un error: %2").arg(m_t.sourceName, what));
    }

    void openSection(const QString& header, int line);
    void closeQuery();
    void reportKey(const QString& key, const QString& value, int line);
    void parameterKey(const QString& key, const QString& value, int line);
    void bandLine(const QString& trimmed, int line);
    ReportElement element(const QString& kind, const QString& rest, int line);
    std::vector<ReportSegment> content(const QString& text, int line) const;
    double number(const QString& text, int line, const QString& what, bool positive) const;
    void check();
    void checkSegments(const ReportBand& band, const std::vector<ReportSegment>& segs, int line) const;

    ReportTemplate m_t;
    Section m_section = Section::None;
    // Points at one of m_t's band members while a band section is open; stays valid because m_t is
    // moved only once run has finished.
    ReportBand* m_band = nullptr;
    bool m_bandHeightSet = false;
    QString m_bandName;
    // Raw lines of the open query section, indentation and blank lines kept, joined by closeQuery.
    QStringList m_queryLines;
    // Lower-cased names of the non-query sections seen so far, used to reject a repeated section;
    // query names are kept unique through FindQuery instead.
    QStringList m_seenSections;
};

// "key = value" with the key lower-cased and its blanks collapsed.
bool splitKeyValue(const QString& trimmed, QString& key, QString& value) {
    // eq <= 0 rejects both a line without '=' and one with an empty key; "Font  Size = 10" gives
    // key "font size" and value "10".
    const int eq = trimmed.indexOf(QLatin1Char('='));
    if (eq <= 0) return false;
    key = trimmed.left(eq).simplified().toLower();
    value = trimmed.mid(eq + 1).trimmed();
    return true;
}

ReportTemplate Parser::run(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        // Drops the CR of CRLF files; raw stays untrimmed so query lines keep their indentation.
        if (raw.endsWith(QLatin1Char('\r'))) raw.chop(1);
        const QString trimmed = raw.trimmed();
        const int lineNo = i + 1;
        // Comment lines are skipped before the query check, so a ';' line inside a query never
        // reaches the SQL.
        if (trimmed.startsWith(QLatin1Char(';'))) continue;
        // Headers are recognised before lines are collected, so any bracketed line ends a query
        // section.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            openSection(trimmed.mid(1, trimmed.size() - 2), lineNo);
            continue;
        }
        if (m_section == Section::Query) {
            m_queryLines << raw;
            continue;
        }
        // Blank lines are skipped only outside queries; inside one they were already kept above.
        if (trimmed.isEmpty()) continue;
        QString key, value;
        switch (m_section) {
        case Section::None:
            fail(lineNo, QStringLiteral("texto fuera de una sección"));
        case Section::Report:
            if (!splitKeyValue(trimmed, key, value)) fail(lineNo, QStringLiteral("se esperaba «clave = valor»"));
            reportKey(key, value, lineNo);
            break;
        case Section::Parameters:
            if (!splitKeyValue(trimmed, key, value)) fail(lineNo, QStringLiteral("se esperaba «NOMBRE = tipo»"));
            // The name is cut from the line again because splitKeyValue lower-cases its key;
            // "FechaDesde = date" keeps "FechaDesde" as written.
            parameterKey(trimmed.left(trimmed.indexOf(QLatin1Char('='))).trimmed(), value, lineNo);
            break;
        case Section::Band:
            bandLine(trimmed, lineNo);
            break;
        case Section::Query:
            break;
        }
    }
    openSection(QString(), 0);  // closes the last section
    check();
    return std::move(m_t);
}

void Parser::openSection(const QString& header, int line) {
    // Finishing the query here is what stores its SQL, whether a new header or the end of the text
    // closes it.
    if (m_section == Section::Query) closeQuery();
    // A band must set height before it closes; the error is raised by whichever header or the end
    // of text that follows it.
    if (m_section == Section::Band && !m_bandHeightSet)
        failCheck(QStringLiteral("la banda [%1] no indica su altura (height)").arg(m_bandName));
    m_band = nullptr;
    m_bandHeightSet = false;
    m_section = Section::None;
    if (line == 0) return;

    // Blanks are collapsed and case ignored, so "[ Page   Header ]" names "page header".
    const QStringList words = header.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString name = words.join(QLatin1Char(' ')).toLower();
    if (!words.isEmpty() && words[0].compare(QLatin1String("query"), Qt::CaseInsensitive) == 0) {
        // Exactly two words, the second a valid identifier; the query name keeps its written case.
        if (words.size() != 2 || !QRegularExpression(QStringLiteral("^%1$").arg(kIdent)).match(words[1]).hasMatch())
            fail(line, QStringLiteral("la sección de una consulta se escribe [query nombre]"));
        if (m_t.FindQuery(words[1])) fail(line, QStringLiteral("la consulta «%1» ya está definida").arg(words[1]));
        // The SQL is filled in by closeQuery; the header line is kept for later errors about this
        // query.
        m_t.queries.push_back({words[1], QString(), line});
        m_queryLines.clear();
        m_section = Section::Query;
        return;
    }
    if (m_seenSections.contains(name)) fail(line, QStringLiteral("la sección [%1] está repetida").arg(name));
    m_seenSections << name;
    if (name == QLatin1String("report")) {
        m_section = Section::Report;
        return;
    }
    if (name == QLatin1String("parameters")) {
        m_section = Section::Parameters;
        return;
    }
    // Both arrays are parallel: the i-th name selects the i-th band.
    ReportBand* bands[] = {&m_t.pageHeader, &m_t.documentHeader, &m_t.columnHeader,
                           &m_t.detail, &m_t.totals, &m_t.pageFooter};
    const char* names[] = {"page header", "document header", "column header", "detail", "totals", "page footer"};
    for (int i = 0; i < 6; ++i) {
        if (name == QLatin1String(names[i])) {
            m_band = bands[i];
            // present is set by the header alone, so a band with no elements still counts as
            // declared.
            m_band->present = true;
            m_bandName = name;
            m_section = Section::Band;
            return;
        }
    }
    fail(line, QStringLiteral("sección desconocida [%1]").arg(header));
}

// Assumes a query was just pushed by openSection; only called while the section is Query.
void Parser::closeQuery() {
    ReportQueryDef& q = m_t.queries.back();
    // Lines are joined and trimmed, so a query section of only blank lines counts as empty and
    // fails at its header line.
    q.sql = m_queryLines.join(QLatin1Char('\n')).trimmed();
    if (q.sql.isEmpty()) fail(q.lineNumber, QStringLiteral("la consulta «%1» está vacía").arg(q.name));
}

void Parser::reportKey(const QString& key, const QString& value, int line) {
    if (key == QLatin1String("title")) {
        m_t.title = value;
    } else if (key == QLatin1String("page")) {
        // Page size names match case-insensitively; an unknown name fails after the loop.
        static const std::pair<const char*, QPageSize::PageSizeId> sizes[] = {
            {"a4", QPageSize::A4}, {"a5", QPageSize::A5}, {"letter", QPageSize::Letter}, {"legal", QPageSize::Legal}};
        bool found = false;
        for (const auto& [n, id] : sizes)
            if (value.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                m_t.pageSize = id;
                found = true;
            }
        if (!found) fail(line, QStringLiteral("tamaño de página desconocido «%1»").arg(value));
    } else if (key == QLatin1String("orientation")) {
        if (value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
            m_t.orientation = QPageLayout::Portrait;
        else if (value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
            m_t.orientation = QPageLayout::Landscape;
        else
            fail(line, QStringLiteral("orientación desconocida «%1»").arg(value));
    } else if (key == QLatin1String("margins")) {
        // Four blank-separated numbers in QMarginsF order: left, top, right, bottom; zero is
        // allowed, negatives are not.
        const QStringList parts = value.simplified().split(QLatin1Char(' '));
        if (parts.size() != 4) fail(line, QStringLiteral("los márgenes son cuatro números: izquierdo, superior, derecho, inferior"));
        m_t.margins = QMarginsF(number(parts[0], line, QStringLiteral("margen"), false),
                                number(parts[1], line, QStringLiteral("margen"), false),
                                number(parts[2], line, QStringLiteral("margen"), false),
                                number(parts[3], line, QStringLiteral("margen"), false));
    } else if (key == QLatin1String("font")) {
        if (value.isEmpty()) fail(line, QStringLiteral("falta el nombre de la fuente"));
        m_t.fontFamily = value;
    } else if (key == QLatin1String("font size")) {
        // The font size must be greater than zero.
        m_t.fontSize = number(value, line, QStringLiteral("tamaño de fuente"), true);
    } else {
        fail(line, QStringLiteral("clave desconocida «%1»").arg(key));
    }
}

void Parser::parameterKey(const QString& name, const QString& value, int line) {
    // The name must be a plain identifier so it can be written as {name} and as a ':name' marker
    // in SQL.
    if (!QRegularExpression(QStringLiteral("^%1$").arg(kIdent)).match(name).hasMatch())
        fail(line, QStringLiteral("nombre de parámetro inválido «%1»").arg(name));
    // Names are unique regardless of case, matching the case-insensitive FindParameter.
    if (m_t.FindParameter(name)) fail(line, QStringLiteral("el parámetro «%1» está repetido").arg(name));
    static const std::pair<const char*, ReportParameterDef::Type> types[] = {
        {"text", ReportParameterDef::Text}, {"integer", ReportParameterDef::Integer},
        {"number", ReportParameterDef::Number}, {"date", ReportParameterDef::Date}};
    for (const auto& [n, type] : types)
        if (value.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            m_t.parameters.push_back({name, type});
            return;
        }
    fail(line, QStringLiteral("tipo de parámetro desconocido «%1» (text, integer, number o date)").arg(value));
}

void Parser::bandLine(const QString& trimmed, int line) {
    // The first word ends at whitespace or '=', so "text=1" yields "text" with "=1" as the rest.
    const int sp = trimmed.indexOf(QRegularExpression(QStringLiteral("[\\s=]")));
    const QString first = (sp < 0 ? trimmed : trimmed.left(sp)).toLower();
    if (first == QLatin1String("text") || first == QLatin1String("image") || first == QLatin1String("line")
        || first == QLatin1String("rect")) {
        const QString rest = sp < 0 ? QString() : trimmed.mid(sp);
        // An element word directly followed by '=' is read as a key instead, and then fails as an
        // unknown key.
        if (!rest.trimmed().startsWith(QLatin1Char('='))) {
            m_band->elements.push_back(element(first, rest, line));
            return;
        }
    }
    QString key, value;
    if (!splitKeyValue(trimmed, key, value))
        fail(line, QStringLiteral("se esperaba «clave = valor» o un elemento (text, image, line, rect)"));
    if (key == QLatin1String("height")) {
        m_band->height = number(value, line, QStringLiteral("altura"), true);
        m_bandHeightSet = true;
    } else if (key == QLatin1String("query") && m_band == &m_t.detail) {
        m_band->query = value;
    } else {
        fail(line, QStringLiteral("clave desconocida «%1»").arg(key));
    }
}

ReportElement Parser::element(const QString& kind, const QString& rest, int line) {
    ReportElement e;
    e.lineNumber = line;
    e.kind = kind == QLatin1String("text")    ? ReportElement::Text
             : kind == QLatin1String("image") ? ReportElement::Image
             : kind == QLatin1String("line")  ? ReportElement::Line
                                              : ReportElement::Rect;
    // These flags record which required attributes were given; they are checked after all tokens
    // are read.
    bool hasX = false, hasY = false, hasW = false, hasH = false, hasContent = false;

    // Tokens: word, key=value, key="quoted", "quoted"; "" inside quotes is a quote.
    int i = 0;
    const int n = rest.size();
    // Starts on the opening quote and leaves i just past the closing one; a doubled quote adds one
    // quote, so "a""b" reads as a"b.
    auto readQuoted = [&]() {
        QString out;
        ++i;  // opening quote
        for (;;) {
            if (i >= n) fail(line, QStringLiteral("falta cerrar las comillas"));
            const QChar c = rest[i++];
            if (c == QLatin1Char('"')) {
                if (i < n && rest[i] == QLatin1Char('"')) {
                    out += c;
                    ++i;
                    continue;
                }
                return out;
            }
            out += c;
        }
    };
    while (i < n) {
        if (rest[i].isSpace()) {
            ++i;
            continue;
        }
        if (rest[i] == QLatin1Char('"')) {
            if (hasContent) fail(line, QStringLiteral("el elemento tiene dos textos"));
            if (e.kind == ReportElement::Line || e.kind == ReportElement::Rect)
                fail(line, QStringLiteral("una línea o un rectángulo no llevan texto"));
            e.content = content(readQuoted(), line);
            hasContent = true;
            // The closing quote must be followed by a blank or the end, so "Total"x=1 fails.
            if (i < n && !rest[i].isSpace()) fail(line, QStringLiteral("falta un espacio después de las comillas"));
            continue;
        }
        QString word;
        while (i < n && !rest[i].isSpace() && rest[i] != QLatin1Char('=')) word += rest[i++];
        word = word.toLower();
        if (i < n && rest[i] == QLatin1Char('=')) {
            ++i;
            QString value;
            // A value may be quoted, which lets it contain blanks.
            if (i < n && rest[i] == QLatin1Char('"')) {
                value = readQuoted();
            } else {
                while (i < n && !rest[i].isSpace()) value += rest[i++];
            }
            // Coordinates and sizes may be zero; size and width must be greater than zero, and
            // each attribute applies only to the element kinds tested here.
            if (word == QLatin1String("x")) { e.x = number(value, line, word, false); hasX = true; }
            else if (word == QLatin1String("y")) { e.y = number(value, line, word, false); hasY = true; }
            else if (word == QLatin1String("w")) { e.w = number(value, line, word, false); hasW = true; }
            else if (word == QLatin1String("h")) { e.h = number(value, line, word, false); hasH = true; }
            else if (word == QLatin1String("size") && e.kind == ReportElement::Text) e.size = number(value, line, word, true);
            else if (word == QLatin1String("width") && (e.kind == ReportElement::Line || e.kind == ReportElement::Rect))
                e.penWidth = number(value, line, word, true);
            else if (word == QLatin1String("align") && (e.kind == ReportElement::Text || e.kind == ReportElement::Image)) {
                const QString a = value.toLower();
                if (a == QLatin1String("left")) e.align = ReportAlign::Left;
                else if (a == QLatin1String("center")) e.align = ReportAlign::Center;
                else if (a == QLatin1String("right")) e.align = ReportAlign::Right;
                else fail(line, QStringLiteral("alineación desconocida «%1» (left, center o right)").arg(value));
            } else {
                fail(line, QStringLiteral("atributo desconocido «%1»").arg(word));
            }
            continue;
        }
        // Bare words are flags and exist only for texts; anything else is an unknown attribute.
        if (e.kind == ReportElement::Text && word == QLatin1String("bold")) e.bold = true;
        else if (e.kind == ReportElement::Text && word == QLatin1String("italic")) e.italic = true;
        else if (e.kind == ReportElement::Text && word == QLatin1String("wrap")) e.wrap = true;
        else if (e.kind == ReportElement::Text && word == QLatin1String("fit")) e.fit = true;
        else fail(line, QStringLiteral("atributo desconocido «%1»").arg(word));
    }
    if (e.wrap && e.fit) fail(line, QStringLiteral("un texto lleva «wrap» o «fit», no los dos"));
    // A line needs no h; every other kind needs all four of x, y, w and h.
    if (!hasX || !hasY || !hasW || (!hasH && e.kind != ReportElement::Line))
        fail(line, QStringLiteral("el elemento necesita x, y, w y h"));
    // Images take their quoted text through content too, so it may hold expressions.
    if ((e.kind == ReportElement::Text || e.kind == ReportElement::Image) && !hasContent)
        fail(line, QStringLiteral("falta el texto entre comillas"));
    return e;
}

// Splits a quoted text into literal and expression segments in order, with {{ and }} as escaped
// braces. For "Total: {sum(orders.amount)|0.00}" it gives the literal "Total: " and a Sum segment
// with query orders, field amount and format "0.00".
std::vector<ReportSegment> Parser::content(const QString& text, int line) const {
    static const QRegularExpression sumRe(QStringLiteral("^sum\\s*\\(\\s*(%1)\\s*\\.\\s*(%1)\\s*\\)$").arg(kIdent),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression countRe(QStringLiteral("^count\\s*\\(\\s*(%1)\\s*\\)$").arg(kIdent),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fieldRe(QStringLiteral("^(%1)\\s*\\.\\s*(%1)$").arg(kIdent));
    static const QRegularExpression nameRe(QStringLiteral("^(%1)$").arg(kIdent));

    std::vector<ReportSegment> out;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) out.push_back({ReportSegment::Literal, literal, {}, {}, {}});
        literal.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone '}' outside an expression is an error; only "}}" stands for a brace.
        if (c == QLatin1Char('}')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('}')) {
                literal += c;
                ++i;
                continue;
            }
            fail(line, QStringLiteral("«}» sin su «{» (escriba «}}» para una llave)"));
        }
        if (c != QLatin1Char('{')) {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('{')) {
            literal += c;
            ++i;
            continue;
        }
        // The expression ends at the first '}' after its '{', so neither the body nor the format
        // can contain a brace.
        const int close = text.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0) fail(line, QStringLiteral("falta cerrar la expresión «%1»").arg(text.mid(i)));
        const QString inner = text.mid(i + 1, close - i - 1);
        // The loop's ++i then moves past the closing brace.
        i = close;
        const int bar = inner.indexOf(QLatin1Char('|'));
        const QString body = (bar < 0 ? inner : inner.left(bar)).trimmed();
        ReportSegment s;
        // The format is everything after the first '|', untrimmed; with no '|' it is empty.
        s.format = bar < 0 ? QString() : inner.mid(bar + 1);
        QRegularExpressionMatch m;
        // page and pages are tested first, so {page} or {pages} never refer to a parameter of that
        // name.
        if (body.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0) {
            s.kind = ReportSegment::Page;
        } else if (body.compare(QLatin1String("pages"), Qt::CaseInsensitive) == 0) {
            s.kind = ReportSegment::Pages;
        } else if ((m = sumRe.match(body)).hasMatch()) {
            s.kind = ReportSegment::Sum;
            s.query = m.captured(1);
            s.field = m.captured(2);
        } else if ((m = countRe.match(body)).hasMatch()) {
            s.kind = ReportSegment::Count;
            s.query = m.captured(1);
        } else if ((m = fieldRe.match(body)).hasMatch()) {
            s.kind = ReportSegment::Field;
            s.query = m.captured(1);
            s.field = m.captured(2);
        } else if ((m = nameRe.match(body)).hasMatch()) {
            s.kind = ReportSegment::Parameter;
            s.text = m.captured(1);
        } else {
            fail(line, QStringLiteral("expresión inválida «{%1}»").arg(inner));
        }
        // Any pending literal is pushed before the expression so the segments keep their order in
        // the text.
        flush();
        out.push_back(s);
    }
    flush();
    return out;
}

double Parser::number(const QString& text, int line, const QString& what, bool positive) const {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);  // '.' as the decimal point, as written in the file
    // Negative values always fail; with positive set, zero fails too.
    if (!ok || v < 0 || (positive && v <= 0))
        fail(line, QStringLiteral("valor inválido «%1» para %2").arg(text, what));
    return v;
}

// Field segments of the detail query are allowed only in the detail band; fields of any other
// query may be used in any band. If there is no detail band, detailQuery is empty and matches no
// query name.
void Parser::checkSegments(const ReportBand& band, const std::vector<ReportSegment>& segs, int line) const {
    const QString& detailQuery = m_t.detail.query;
    for (const ReportSegment& s : segs) {
        switch (s.kind) {
        case ReportSegment::Parameter:
            if (!m_t.FindParameter(s.text))
                fail(line, QStringLiteral("«%1» no es un parámetro del reporte").arg(s.text));
            break;
        case ReportSegment::Field:
            if (!m_t.FindQuery(s.query)) fail(line, QStringLiteral("no hay una consulta «%1»").arg(s.query));
            if (s.query.compare(detailQuery, Qt::CaseInsensitive) == 0 && &band != &m_t.detail)
                fail(line, QStringLiteral("los campos de «%1» solo se usan en la banda [detail]; fuera de ella, sum() o count()")
                               .arg(s.query));
            break;
        case ReportSegment::Sum:
        case ReportSegment::Count:
            // sum() and count() need a detail band and must name its query, compared without case.
            if (!m_t.detail.present || s.query.compare(detailQuery, Qt::CaseInsensitive) != 0)
                fail(line, QStringLiteral("sum() y count() se aplican a la consulta de la banda [detail]"));
            break;
        default:
            break;
        }
    }
}

void Parser::check() {
    // The detail query is checked first, so a missing one is reported before the errors about
    // expressions that use it.
    if (m_t.detail.present) {
        if (m_t.detail.query.isEmpty()) failCheck(QStringLiteral("la banda [detail] no indica su consulta (query)"));
        if (!m_t.FindQuery(m_t.detail.query))
            failCheck(QStringLiteral("la banda [detail] usa la consulta «%1», que no está definida").arg(m_t.detail.query));
    }
    // Every marker that TranslateParams finds in a query's SQL must be a declared parameter; the
    // error points at the query's header line.
    for (const ReportQueryDef& q : m_t.queries)
        for (const QString& marker : TranslateParams(q.sql).markers)
            if (!m_t.FindParameter(marker))
                fail(q.lineNumber, QStringLiteral("la consulta «%1» usa «:%2», que no es un parámetro del reporte")
                                       .arg(q.name, marker));
    // Every element of every band, declared or not, is checked against parameters and queries.
    for (const ReportBand* band : m_t.Bands())
        for (const ReportElement& e : band->elements) checkSegments(*band, e.content, e.lineNumber);
}

}  // namespace

ReportTemplate ReportTemplate::FromFile(const QString& path) {
    QFile file(path);
    // A missing path and an unreadable file give different messages; SystemReason phrases the
    // error of the failed open.
    if (!QFileInfo(path).isFile())
        throw EReportError(QStringLiteral("No se encontró el reporte \"%1\".").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EReportError(
            QStringLiteral("No se pudo leer el reporte \"%1\": %2").arg(path, SystemReason(file.errorString())));
    const QByteArray bytes = file.readAll();
    // hasError after decoding the whole content reports any invalid UTF-8 sequence.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw EReportError(QStringLiteral("El reporte \"%1\" no está escrito en UTF-8.").arg(path));
    // A byte order mark is dropped so that the first line can still be read as a section header.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return Parse(text, path);
}

// sourceName only names the template in error messages; nothing is read from it.
ReportTemplate ReportTemplate::Parse(const QString& text, const QString& sourceName) {
    return Parser(sourceName).run(text);
}

// Case-insensitive, first match; the pointer points into parameters and stays valid only while
// that vector is unchanged.
const ReportParameterDef* ReportTemplate::FindParameter(const QString& name) const {
    for (const ReportParameterDef& p : parameters)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

const ReportQueryDef* ReportTemplate::FindQuery(const QString& name) const {
    for (const ReportQueryDef& q : queries)
        if (q.name.compare(name, Qt::CaseInsensitive) == 0) return &q;
    return nullptr;
}

// Same order as the band table in openSection: page header, document header, column header,
// detail, totals, page footer.
std::vector<const ReportBand*> ReportTemplate::Bands() const {
    return {&pageHeader, &documentHeader, &columnHeader, &detail, &totals, &pageFooter};
}
