#pragma once

#include "Field.h"
#include "ReportTemplate.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

class QPagedPaintDevice;

// A value as the report shows it: canonical value of its field type (see
// TField), the scale of an exact number. An invalid QVariant is NULL.
struct ReportValue {
    QVariant value;
    TFieldType type = TFieldType::ftUnknown;
    int scale = 0;
};

// Text of a value: NULL is empty; numbers and dates follow the pattern when
// one is given (FormatFloat / FormatScaled / FormatDateTime), otherwise the
// application's plain forms (decimal comma, dd/mm/yyyy).
QString FormatReportValue(const ReportValue& value, const QString& format);

// The rows one query returned, read into memory.
struct ReportTable {
    std::vector<TFieldDef> fields;
    std::vector<std::vector<QVariant>> rows;

    // -1 when the query has no such column (names ignore case).
    int FieldIndex(const QString& name) const;
};

// Everything a template is painted from: parameter values and query rows,
// both keyed by lower-case name.
struct ReportData {
    QHash<QString, ReportValue> parameters;
    QHash<QString, ReportTable> tables;
};

// Lays a template out on pages and paints it. The data must already have
// been checked against the template (every field it names exists, sums are
// numeric, one-row queries have their row); painting then does not fail.
//
// A band grows with its wrapped texts: a `wrap` text takes the lines its
// value needs, at least its own height, and whatever starts below its bottom
// edge moves down by as much as it grew; the band is taller by as much as
// anything in it went down. A `fit` text stays on its one line and is drawn
// smaller when it is wider than its box. Texts are laid out once, at a fixed
// resolution, so the lines measured are the lines painted on every device.
class ReportRenderer {
public:
    ReportRenderer(const ReportTemplate& tmpl, const ReportData& data);

    // Where the elements of a band go for one row: each element's top and
    // height (mm, from the band's top) in the order of the band's elements,
    // and the band's height.
    // Of a wrapped text, also the bottom of each of its lines (mm, from the
    // element's top); empty for the other elements and an empty text.
    struct Arrangement {
        std::vector<double> tops;
        std::vector<double> heights;
        std::vector<std::vector<double>> lines;
        double height = 0;
    };

    // A band, or a part of it, placed on a page: its top in mm from the
    // printable area's top; row is the detail row it shows (-1 for the other
    // bands). A band split over pages is placed once per page: the part
    // shows what lies between `start` and `end` (mm from the band's top), the
    // elements that start there and the wrapped lines that end there, with
    // the band's `from` at `y`. A whole band has end < 0.
    struct Placement {
        const ReportBand* band;
        double y;
        int row;
        Arrangement shape;
        double from = 0;
        double start = 0;
        double end = -1;
    };
    using Page = std::vector<Placement>;

    // Pages for a printable area of the given height (mm): page header and
    // footer on every page, the document header once, the column header
    // above the lines on every page that holds lines, the totals after the
    // last line. A band taller than what is left of a page goes on on the
    // next one, its wrapped texts split between their lines (a detail line
    // or the totals that fit a page start on the next page instead). A page
    // header or footer that would take more than a third of the page is
    // printed once, whole, before or after the document. Throws
    // EReportError only for a template whose captions and empty detail line
    // do not fit a page.
    std::vector<Page> Layout(double areaHeight) const;

    // Paints every page on the device with its current page layout (the
    // painter's origin at the top-left corner inside the margins). Throws
    // EReportError when the device cannot be painted on.
    void Paint(QPagedPaintDevice& device) const;

    // The arrangement of a band for a detail row (-1 outside the detail band)
    // with its texts as they read on the given page.
    Arrangement Arrange(const ReportBand& band, int row, int page, int pages) const;

    // The text of an element for a detail row (-1 outside the detail band).
    QString Evaluate(const std::vector<ReportSegment>& segments, int row, int page, int pages) const;

private:
    const ReportTemplate& m_t;
    const ReportData& m_data;
};
