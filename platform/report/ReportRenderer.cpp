#include "ReportRenderer.h"

#include "FormatSettings.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

#include <algorithm>
#include <functional>

namespace {

// An exact number without a pattern: every stored decimal that is not a
// trailing zero ("12,5").
QString plainScaled(qint64 value, int scale) {
    return FormatScaled(scale > 0 ? QStringLiteral("0.") + QString(scale, QLatin1Char('#')) : QStringLiteral("0"),
                        value, scale);
}

// The rows of a query (an empty table when the data has none by that name).
const ReportTable& tableOf(const ReportData& data, const QString& query) {
    static const ReportTable empty;
    const auto it = data.tables.constFind(query.toLower());
    return it == data.tables.cend() ? empty : *it;
}

bool isIntegerType(TFieldType t) {
    return t == TFieldType::ftSmallint || t == TFieldType::ftInteger || t == TFieldType::ftLargeint;
}

}  // namespace

QString FormatReportValue(const ReportValue& v, const QString& format) {
    if (!v.value.isValid() || v.value.isNull()) return QString();
    switch (v.type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return format.isEmpty() ? QString::number(v.value.toLongLong()) : FormatScaled(format, v.value.toLongLong(), 0);
    case TFieldType::ftBCD:
        return format.isEmpty() ? plainScaled(v.value.toLongLong(), v.scale)
                                : FormatScaled(format, v.value.toLongLong(), v.scale);
    case TFieldType::ftFloat:
        return format.isEmpty() ? FloatToStr(v.value.toDouble()) : FormatFloat(format, v.value.toDouble());
    case TFieldType::ftDate:
        return format.isEmpty() ? DateToStr(v.value.toDate())
                                : FormatDateTime(format, QDateTime(v.value.toDate(), QTime(0, 0)));
    case TFieldType::ftTime:
        return format.isEmpty() ? TimeToStr(v.value.toTime())
                                : FormatDateTime(format, QDateTime(QDate(1899, 12, 30), v.value.toTime()));
    case TFieldType::ftDateTime:
        return format.isEmpty() ? DateTimeToStr(v.value.toDateTime()) : FormatDateTime(format, v.value.toDateTime());
    case TFieldType::ftBoolean:
        return v.value.toBool() ? QStringLiteral("S") : QStringLiteral("N");
    case TFieldType::ftBlob:
        return QString();
    default:
        return v.value.toString();
    }
}

int ReportTable::FieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

namespace {

QFont fontOf(const ReportTemplate& t, const ReportElement& e) {
    QFont font(t.fontFamily);
    font.setPointSizeF(e.size > 0 ? e.size : t.fontSize);
    font.setBold(e.bold);
    font.setItalic(e.italic);
    return font;
}

// Wrapped texts are laid out at this resolution, for measuring and for
// painting alike (the painter is scaled to it), as a text document is
// printed: a device of another resolution or hinting never breaks a line
// elsewhere than the band's height was measured for.
constexpr double kLayoutDpmm = 300 / 25.4;

const QImage& layoutDevice() {
    static const QImage device = [] {
        QImage d(1, 1, QImage::Format_RGB32);
        d.setDotsPerMeterX(qRound(kLayoutDpmm * 1000));
        d.setDotsPerMeterY(qRound(kLayoutDpmm * 1000));
        return d;
    }();
    return device;
}

// The lines of a wrapped text in a column `width` mm wide: broken between
// words, and inside a word that is wider than the column; the line breaks
// the text holds are kept. Answers the height of its lines in mm; `bottoms`,
// when given, gets the bottom of each line, in mm from the text's top.
double wrapText(QTextLayout& layout, const QString& text, const QFont& font, double width, ReportAlign align,
                std::vector<double>* bottoms = nullptr) {
    QString lines = text;
    lines.remove(QLatin1Char('\r'));
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(lines);
    layout.setFont(QFont(font, &layoutDevice()));
    QTextOption option(align == ReportAlign::Right    ? Qt::AlignRight
                       : align == ReportAlign::Center ? Qt::AlignHCenter
                                                      : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width * kLayoutDpmm);
        line.setPosition(QPointF(0, y));
        y += line.height();
        if (bottoms) bottoms->push_back(y / kLayoutDpmm);
    }
    layout.endLayout();
    return y / kLayoutDpmm;
}

// A text on one line in a box of `width` x `height` mm, with the painter's
// origin at the box's top-left corner and its unit the layout's dot: a line
// wider than the box is drawn smaller, so that it is always whole (an amount
// never breaks in the middle of a number nor loses digits). It stands where
// the first line of a wrapped text would, and a smaller one in the middle of
// that line.
void drawFitted(QPainter& painter, const QString& text, const QFont& font, double width, double height,
                ReportAlign align) {
    QString line = text;
    line.remove(QLatin1Char('\r'));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(line, QFont(font, &layoutDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return;
    }
    first.setNumColumns(static_cast<int>(line.size()));
    first.setPosition(QPointF(0, 0));
    layout.endLayout();
    const double natural = first.naturalTextWidth();
    const double box = width * kLayoutDpmm;
    // A hair narrower than the box: the clip never takes a glyph's edge.
    const double scale = natural > box ? box / natural * 0.995 : 1.0;
    painter.setClipRect(QRectF(0, 0, box, height * kLayoutDpmm), Qt::IntersectClip);
    const double room = box / scale;
    const double x = align == ReportAlign::Right    ? room - natural
                     : align == ReportAlign::Center ? (room - natural) / 2
                                                    : 0;
    painter.translate(0, first.height() * (1 - scale) / 2);
    painter.scale(scale, scale);
    layout.draw(&painter, QPointF(x, 0));
}

constexpr double kEpsilon = 1e-6;

} // namespace

ReportRenderer::ReportRenderer(const ReportTemplate& tmpl, const ReportData& data) : m_t(tmpl), m_data(data) {}

QString ReportRenderer::Evaluate(const std::vector<ReportSegment>& segments, int row, int page, int pages) const {
    QString out;
    for (const ReportSegment& s : segments) {
        switch (s.kind) {
        case ReportSegment::Literal:
            out += s.text;
            break;
        case ReportSegment::Parameter:
            out += FormatReportValue(m_data.parameters.value(s.text.toLower()), s.format);
            break;
        case ReportSegment::Page:
            out += FormatReportValue({page, TFieldType::ftInteger, 0}, s.format);
            break;
        case ReportSegment::Pages:
            out += FormatReportValue({pages, TFieldType::ftInteger, 0}, s.format);
            break;
        case ReportSegment::Count: {
            const ReportTable& table = tableOf(m_data, s.query);
            out += FormatReportValue({static_cast<int>(table.rows.size()), TFieldType::ftInteger, 0}, s.format);
            break;
        }
        case ReportSegment::Field: {
            const ReportTable& table = tableOf(m_data, s.query);
            const bool isDetail = s.query.compare(m_t.detail.query, Qt::CaseInsensitive) == 0;
            const int r = isDetail ? row : 0;
            const int f = table.FieldIndex(s.field);
            if (r < 0 || r >= static_cast<int>(table.rows.size()) || f < 0) break;
            const TFieldDef& def = table.fields[static_cast<size_t>(f)];
            out += FormatReportValue({table.rows[static_cast<size_t>(r)][static_cast<size_t>(f)], def.DataType, def.Scale},
                                     s.format);
            break;
        }
        case ReportSegment::Sum: {
            const ReportTable& table = tableOf(m_data, s.query);
            const int f = table.FieldIndex(s.field);
            if (f < 0) break;
            const TFieldDef& def = table.fields[static_cast<size_t>(f)];
            // Exact columns add up exactly; doubles add up as doubles.
            qint64 exact = 0;
            double approx = 0;
            for (const auto& r : table.rows) {
                const QVariant& v = r[static_cast<size_t>(f)];
                if (!v.isValid() || v.isNull()) continue;
                if (def.DataType == TFieldType::ftFloat)
                    approx += v.toDouble();
                else
                    exact += v.toLongLong();
            }
            if (def.DataType == TFieldType::ftFloat)
                out += FormatReportValue({approx, TFieldType::ftFloat, 0}, s.format);
            else if (isIntegerType(def.DataType))
                out += FormatReportValue({static_cast<qlonglong>(exact), TFieldType::ftLargeint, 0}, s.format);
            else
                out += FormatReportValue({static_cast<qlonglong>(exact), TFieldType::ftBCD, def.Scale}, s.format);
            break;
        }
        }
    }
    return out;
}

ReportRenderer::Arrangement ReportRenderer::Arrange(const ReportBand& band, int row, int page, int pages) const {
    const std::vector<ReportElement>& elements = band.elements;
    const size_t n = elements.size();
    Arrangement a;
    a.tops.resize(n);
    a.heights.resize(n);
    a.lines.resize(n);
    std::vector<double> growth(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const ReportElement& e = elements[i];
        if (e.kind != ReportElement::Text || !e.wrap)
            continue;
        const QString text = Evaluate(e.content, row, page, pages);
        if (text.isEmpty())
            continue;
        QTextLayout layout;
        growth[i] = std::max(0.0, wrapText(layout, text, fontOf(m_t, e), e.w, e.align, &a.lines[i]) - e.h);
    }
    // Top to bottom: an element goes down by the most that anything ending
    // above its top went down and grew.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) { return elements[l].y < elements[r].y; });
    std::vector<double> shift(n, 0);
    double extra = 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = order[k];
        for (size_t m = 0; m < k; ++m) {
            const size_t j = order[m];
            if (elements[j].y + elements[j].h <= elements[i].y + 1e-6)
                shift[i] = std::max(shift[i], shift[j] + growth[j]);
        }
        a.tops[i] = elements[i].y + shift[i];
        a.heights[i] = elements[i].h + growth[i];
        extra = std::max(extra, shift[i] + growth[i]);
    }
    a.height = band.height + extra;
    return a;
}

namespace {

// Where a band that does not fit what is left of a page is cut, and where
// its next part starts. Everything is in mm from the band's top.
//
// A part shows what lies between the cut before it (`start`) and its own
// cut: the elements that start there, and of a wrapped text the lines that
// end there. So a cut may run through a wrapped text, whose lines go on in
// the next part, but through nothing else: a label, a picture, a line or a
// frame goes whole to the part it starts in.

// The last cut at or above `limit` that crosses no element but wrapped
// texts; `start` or less when none of the band's rest fits above `limit`.
double cutAbove(const ReportBand& band, const ReportRenderer::Arrangement& a, double start, double limit) {
    if (limit >= a.height - kEpsilon) return a.height;
    double cut = limit;
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < band.elements.size(); ++i) {
            const ReportElement& e = band.elements[i];
            if (e.kind == ReportElement::Text && e.wrap) continue;
            const double top = a.tops[i], bottom = a.tops[i] + a.heights[i];
            if (top >= start - kEpsilon && top < cut - kEpsilon && bottom > cut + kEpsilon) {
                cut = top;
                moved = true;
            }
        }
    }
    return cut;
}

// The top of the part that follows a cut: the cut, or higher up the top of
// a wrapped line that the cut runs through, which that part shows whole.
double partTop(const ReportBand& band, const ReportRenderer::Arrangement& a, double cut) {
    double top = cut;
    for (size_t i = 0; i < band.elements.size(); ++i) {
        double lineTop = a.tops[i];
        for (const double bottom : a.lines[i]) {
            const double lineBottom = a.tops[i] + bottom;
            if (lineTop < cut - kEpsilon && lineBottom > cut + kEpsilon) top = std::min(top, lineTop);
            lineTop = lineBottom;
        }
    }
    return top;
}

}  // namespace

std::vector<ReportRenderer::Page> ReportRenderer::Layout(double areaHeight) const {
    // The bands outside the detail read the same on every page but for the
    // page numbers, which never need more than the room of a few digits.
    auto shape = [&](const ReportBand& band) { return band.present ? Arrange(band, -1, 1, 1) : Arrangement(); };
    const Arrangement head = shape(m_t.pageHeader);
    const Arrangement foot = shape(m_t.pageFooter);
    const Arrangement document = shape(m_t.documentHeader);
    const Arrangement captionsShape = shape(m_t.columnHeader);
    const Arrangement totals = shape(m_t.totals);
    // A page header or footer that the texts of the settings make taller
    // than a third of the page would leave no room to the document: it is
    // printed once, whole, the header before the document and the footer
    // after it, over as many pages as it takes.
    const bool headOnEveryPage = m_t.pageHeader.present && head.height <= areaHeight / 3 + kEpsilon;
    const bool footOnEveryPage = m_t.pageFooter.present && foot.height <= areaHeight / 3 + kEpsilon;
    const double top = headOnEveryPage ? head.height : 0;
    const double bottom = areaHeight - (footOnEveryPage ? foot.height : 0);
    const double columnHeight = captionsShape.height;
    const double room = bottom - top;
    auto tooTall = [&](double h, const char* what) {
        if (h > room + kEpsilon)
            throw EReportError(QStringLiteral("El reporte \"%1\": la banda [%2] no entra en la página.")
                                   .arg(m_t.sourceName, QLatin1String(what)));
    };
    if (room <= 0) tooTall(1, "page header");
    if (m_t.detail.present) tooTall(columnHeight + m_t.detail.height, "detail");

    std::vector<Page> pages;
    double y = 0;
    // Nothing but the page's header, footer and captions on it yet.
    bool emptyPage = true;
    auto newPage = [&] {
        pages.emplace_back();
        if (headOnEveryPage) pages.back().push_back({&m_t.pageHeader, 0, -1, head});
        if (footOnEveryPage) pages.back().push_back({&m_t.pageFooter, bottom, -1, foot});
        y = top;
        emptyPage = true;
    };
    auto fits = [&](double h) { return y + h <= bottom + kEpsilon; };
    auto place = [&](const ReportBand& band, int row, const Arrangement& a) {
        pages.back().push_back({&band, y, row, a});
        y += a.height;
    };
    // Places a band at the current place, on as many pages as it takes: a
    // band taller than what is left of the page goes on on the next one
    // (after `onNewPage`). `keepTogether`: a band that fits a page starts on
    // the next page rather than being split.
    auto flow = [&](const ReportBand& band, int row, const Arrangement& a, bool keepTogether, double pageRoom,
                    const std::function<void()>& onNewPage) {
        if (fits(a.height)) {
            place(band, row, a);
            emptyPage = false;
            return;
        }
        if (keepTogether && !emptyPage && a.height <= pageRoom + kEpsilon) {
            newPage();
            onNewPage();
            place(band, row, a);
            emptyPage = false;
            return;
        }
        double start = 0, partTopY = 0;
        for (;;) {
            const double left = bottom - y;
            double cut = cutAbove(band, a, start, partTopY + left);
            if (cut <= start + kEpsilon) {
                if (!emptyPage) {
                    newPage();
                    onNewPage();
                    continue;
                }
                // Something taller than a whole page (a frame, a picture or
                // a line of text in a huge font) is cut at the page's foot.
                if (partTopY + left <= start + kEpsilon) partTopY = start;
                cut = std::min(a.height, partTopY + left);
            }
            Placement part{&band, y, row, a};
            part.from = partTopY;
            part.start = start;
            part.end = cut;
            pages.back().push_back(part);
            y += cut - partTopY;
            emptyPage = false;
            if (cut >= a.height - kEpsilon) return;
            newPage();
            onNewPage();
            start = cut;
            partTopY = partTop(band, a, cut);
        }
    };
    const std::function<void()> nothing = [] {};

    newPage();
    if (m_t.pageHeader.present && !headOnEveryPage) flow(m_t.pageHeader, -1, head, false, room, nothing);
    if (m_t.documentHeader.present) flow(m_t.documentHeader, -1, document, false, room, nothing);
    if (m_t.detail.present) {
        const int rows = static_cast<int>(tableOf(m_data, m_t.detail.query).rows.size());
        const double lineRoom = room - columnHeight;
        auto captions = [&] {
            if (m_t.columnHeader.present) place(m_t.columnHeader, -1, captionsShape);
        };
        // The captions never stand alone at the foot of a page: they go
        // where the first line fits under them, or its first part when it
        // is taller than a page.
        const Arrangement first = rows > 0 ? Arrange(m_t.detail, 0, 1, 1) : Arrangement();
        if (!emptyPage) {
            const double left = bottom - y - columnHeight;
            const bool fitsUnder = rows == 0 ? m_t.detail.height <= left + kEpsilon
                                   : first.height <= left + kEpsilon
                                       || (first.height > lineRoom + kEpsilon
                                           && cutAbove(m_t.detail, first, 0, left) > kEpsilon);
            if (!fitsUnder) newPage();
        }
        captions();
        for (int r = 0; r < rows; ++r)
            flow(m_t.detail, r, r == 0 ? first : Arrange(m_t.detail, r, 1, 1), true, lineRoom, captions);
    }
    if (m_t.totals.present) flow(m_t.totals, -1, totals, true, room, nothing);
    if (m_t.pageFooter.present && !footOnEveryPage) flow(m_t.pageFooter, -1, foot, true, room, nothing);
    return pages;
}

void ReportRenderer::Paint(QPagedPaintDevice& device) const {
    const QRectF area = device.pageLayout().paintRect(QPageLayout::Millimeter);
    const std::vector<Page> pages = Layout(area.height());
    const double dpmm = device.logicalDpiX() / 25.4;
    const double dpmmY = device.logicalDpiY() / 25.4;
    auto px = [&](double x, double y, double w, double h) { return QRectF(x * dpmm, y * dpmmY, w * dpmm, h * dpmmY); };

    QPainter painter;
    if (!painter.begin(&device))
        throw EReportError(QStringLiteral("El reporte \"%1\" no se pudo dibujar.").arg(m_t.sourceName));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int pageCount = static_cast<int>(pages.size());
    for (int p = 0; p < pageCount; ++p) {
        if (p > 0) device.newPage();
        for (const Placement& item : pages[static_cast<size_t>(p)]) {
            const std::vector<ReportElement>& elements = item.band->elements;
            const bool whole = item.end < 0;
            const double end = whole ? item.shape.height : item.end;
            const bool last = end >= item.shape.height - kEpsilon;
            // A part of a band never paints outside its stretch of the page.
            if (whole)
                painter.setClipping(false);
            else
                painter.setClipRect(px(-1000, item.y, 3000, end - item.from));
            for (size_t i = 0; i < elements.size(); ++i) {
                const ReportElement& e = elements[i];
                const double elementTop = item.shape.tops[i];
                const std::vector<double>& lines = item.shape.lines[i];
                // A wrapped text never runs below its band (a line cut at a
                // page's foot).
                const double elementHeight =
                    e.wrap ? std::max(0.0, std::min(item.shape.heights[i], item.shape.height - elementTop))
                           : item.shape.heights[i];
                // Of a wrapped text, the lines that end in this part; of
                // anything else, the whole element when it starts in it.
                size_t firstLine = 0, endLine = lines.size();
                if (!whole) {
                    if (e.wrap && !lines.empty()) {
                        while (firstLine < lines.size() && item.start > kEpsilon
                               && elementTop + lines[firstLine] <= item.start + kEpsilon)
                            ++firstLine;
                        while (!last && endLine > firstLine && elementTop + lines[endLine - 1] > end + kEpsilon)
                            --endLine;
                        if (firstLine >= endLine) continue;
                    } else if ((item.start > kEpsilon && elementTop < item.start - kEpsilon)
                               || (!last && elementTop >= end - kEpsilon)) {
                        continue;
                    }
                }
                const QRectF r = px(e.x, item.y - item.from + elementTop, e.w, elementHeight);
                switch (e.kind) {
                case ReportElement::Text: {
                    const QFont font = fontOf(m_t, e);
                    const QString text = Evaluate(e.content, item.row, p + 1, pageCount);
                    painter.save();
                    painter.setPen(Qt::black);
                    if (e.wrap) {
                        QTextLayout layout;
                        wrapText(layout, text, font, e.w, e.align);
                        painter.translate(r.topLeft());
                        painter.scale(dpmm / kLayoutDpmm, dpmmY / kLayoutDpmm);
                        painter.setClipRect(QRectF(0, 0, e.w * kLayoutDpmm, elementHeight * kLayoutDpmm),
                                            Qt::IntersectClip);
                        // Only the lines of this part: a line clipped away
                        // would still be in the document's text.
                        // (Page numbers may take a line more than measured.)
                        const size_t count = static_cast<size_t>(layout.lineCount());
                        const size_t upTo = endLine >= lines.size() ? count : std::min(endLine, count);
                        for (size_t j = firstLine; j < upTo; ++j)
                            layout.lineAt(static_cast<int>(j)).draw(&painter, QPointF(0, 0));
                    } else if (e.fit) {
                        painter.translate(r.topLeft());
                        painter.scale(dpmm / kLayoutDpmm, dpmmY / kLayoutDpmm);
                        drawFitted(painter, text, font, e.w, elementHeight, e.align);
                    } else {
                        // One line: a long text is cut with an ellipsis
                        // rather than running into the next column.
                        QString line = text;
                        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
                        painter.setFont(font);
                        line = QFontMetricsF(font, &device).elidedText(line, Qt::ElideRight, r.width());
                        const int flags = (e.align == ReportAlign::Right    ? Qt::AlignRight
                                           : e.align == ReportAlign::Center ? Qt::AlignHCenter
                                                                            : Qt::AlignLeft)
                                          | Qt::AlignVCenter;
                        painter.setClipRect(r, Qt::IntersectClip);
                        painter.drawText(r, flags, line);
                    }
                    painter.restore();
                    break;
                }
                case ReportElement::Image: {
                    const QString path = Evaluate(e.content, item.row, p + 1, pageCount);
                    // A missing or unreadable picture (no logo configured)
                    // leaves its place empty.
                    if (path.isEmpty() || !QFileInfo(path).isFile()) break;
                    const QImage image(path);
                    if (image.isNull()) break;
                    QSizeF size = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    double left = r.left();
                    if (e.align == ReportAlign::Right) left = r.right() - size.width();
                    else if (e.align == ReportAlign::Center) left = r.left() + (r.width() - size.width()) / 2;
                    painter.drawImage(QRectF(QPointF(left, r.top() + (r.height() - size.height()) / 2), size), image);
                    break;
                }
                case ReportElement::Line:
                    painter.setPen(QPen(Qt::black, e.penWidth * dpmm));
                    painter.drawLine(r.topLeft(), r.bottomRight());
                    break;
                case ReportElement::Rect:
                    painter.setPen(QPen(Qt::black, e.penWidth * dpmm));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(r);
                    break;
                }
            }
        }
    }
    painter.end();
}
