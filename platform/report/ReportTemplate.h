#pragma once

#include "Exception.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <vector>

// Every failure of a report: a missing or malformed template, an unknown
// parameter, a query the engine refuses. The message names the template file.
class EReportError : public Exception {
public:
    using Exception::Exception;
};

// A report template of our own text format (".rep", UTF-8). It describes a
// page, the parameters the caller passes, named queries and the bands that
// are painted from their rows. The full description of the format is in
// resources/reportes/README.md; in short:
//
//   ; a comment line
//   [report]                      title, page (A4 A5 Letter Legal),
//   title = Nota de Pedido        orientation (portrait landscape),
//   page = A4                     margins (left top right bottom, mm),
//   margins = 15 12 15 12         font (family), font size (points)
//
//   [parameters]                  NAME = text | integer | number | date
//   I_ID_PEDIDO = integer
//
//   [query cabecera]              SQL with :NAME parameters; a query that
//   select ... where x = :I_ID    is not the detail's must return a row
//
//   [page header] [document header] [column header] [detail] [totals]
//   [page footer]                 bands: "height = mm", the detail also
//   height = 30                   "query = name", then one element a line:
//   text x=0 y=0 w=80 h=6 bold size=12 align=right "Nº {cabecera.NUMERO}"
//                                 (texts: "wrap" breaks a long one into
//                                 lines, "fit" keeps it on its line, smaller;
//                                 otherwise it is cut with an ellipsis)
//   image x=0 y=0 w=40 h=25 "{PATH_LOGO}{cabecera.LOGO}"
//   line x=0 y=29 w=180           (to x+w, y+h; h defaults to 0)
//   rect x=0 y=0 w=180 h=20
//
// Texts hold expressions in braces: {PARAM}, {query.FIELD}, {sum(q.FIELD)},
// {count(q)}, {page}, {pages}, each optionally followed by "|format" (number
// patterns as FormatFloat, date patterns as FormatDateTime); "{{" and "}}"
// stand for braces.

// One piece of a text: a literal or an expression.
struct ReportSegment {
    enum Kind { Literal, Parameter, Field, Sum, Count, Page, Pages };
    Kind kind = Literal;
    QString text;    // the literal, or the parameter name
    QString query;   // Field, Sum, Count
    QString field;   // Field, Sum
    QString format;  // after '|', may be empty
};

enum class ReportAlign { Left, Center, Right };

struct ReportElement {
    enum Kind { Text, Image, Line, Rect };
    Kind kind = Text;
    double x = 0, y = 0, w = 0, h = 0;  // mm, from the band's top-left corner
    ReportAlign align = ReportAlign::Left;
    bool bold = false;
    bool italic = false;
    bool wrap = false;       // text: break into lines instead of eliding
    bool fit = false;        // text: one line, drawn smaller when it is wider than w
    double size = 0;         // text: points; 0 takes the report's font size
    double penWidth = 0.2;   // line and rect: mm
    std::vector<ReportSegment> content;  // text, or the image's file path
    int lineNumber = 0;
};

struct ReportBand {
    bool present = false;
    double height = 0;  // mm
    QString query;      // the detail's query
    std::vector<ReportElement> elements;
};

struct ReportParameterDef {
    enum Type { Text, Integer, Number, Date };
    QString name;
    Type type = Text;
};

struct ReportQueryDef {
    QString name;
    QString sql;
    int lineNumber = 0;
};

class ReportTemplate {
public:
    // Reads and checks a template file. Throws EReportError naming the file
    // when it is missing or unreadable, and with the line of the first fault
    // when its text is not a valid template.
    static ReportTemplate FromFile(const QString& path);
    // The same for a text in memory; sourceName is what messages call it.
    static ReportTemplate Parse(const QString& text, const QString& sourceName);

    QString sourceName;
    QString title;
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{15, 12, 15, 12};  // mm
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;

    std::vector<ReportParameterDef> parameters;
    std::vector<ReportQueryDef> queries;

    ReportBand pageHeader;
    ReportBand documentHeader;  // once, on the first page
    ReportBand columnHeader;    // above the detail lines of every page
    ReportBand detail;          // once per row of its query
    ReportBand totals;          // once, after the last line
    ReportBand pageFooter;

    const ReportParameterDef* FindParameter(const QString& name) const;
    const ReportQueryDef* FindQuery(const QString& name) const;
    // The bands in the order they are described, for checks that visit all.
    std::vector<const ReportBand*> Bands() const;
};
