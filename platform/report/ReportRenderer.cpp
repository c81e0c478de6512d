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
// the text holds are kept. Answers the height of its lines in mm.
double wrapText(QTextLayout& layout, const QString& text, const QFont& font, double width, ReportAlign align) {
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
    }
    layout.endLayout();
    return y / kLayoutDpmm;
}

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
    std::vector<double> growth(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const ReportElement& e = elements[i];
        if (e.kind != ReportElement::Text || !e.wrap)
            continue;
        const QString text = Evaluate(e.content, row, page, pages);
        if (text.isEmpty())
            continue;
        QTextLayout layout;
        growth[i] = std::max(0.0, wrapText(layout, text, fontOf(m_t, e), e.w, e.align) - e.h);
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

std::vector<ReportRenderer::Page> ReportRenderer::Layout(double areaHeight) const {
    // The bands outside the detail read the same on every page but for the
    // page numbers, which never need more than the room of a few digits.
    auto shape = [&](const ReportBand& band) { return band.present ? Arrange(band, -1, 1, 1) : Arrangement(); };
    const Arrangement head = shape(m_t.pageHeader);
    const Arrangement foot = shape(m_t.pageFooter);
    const Arrangement document = shape(m_t.documentHeader);
    const Arrangement captionsShape = shape(m_t.columnHeader);
    const Arrangement totals = shape(m_t.totals);
    const double top = head.height;
    const double bottom = areaHeight - foot.height;
    const double columnHeight = captionsShape.height;
    const double room = bottom - top;
    auto tooTall = [&](double h, const char* what) {
        if (h > room + 1e-6)
            throw EReportError(QStringLiteral("El reporte \"%1\": la banda [%2] no entra en la página.")
                                   .arg(m_t.sourceName, QLatin1String(what)));
    };
    if (room <= 0) tooTall(1, "page header");
    if (m_t.documentHeader.present) tooTall(document.height, "document header");
    if (m_t.detail.present) tooTall(columnHeight + m_t.detail.height, "detail");
    if (m_t.totals.present) tooTall(totals.height, "totals");

    std::vector<Page> pages;
    double y = 0;
    auto newPage = [&] {
        pages.emplace_back();
        if (m_t.pageHeader.present) pages.back().push_back({&m_t.pageHeader, 0, -1, head});
        if (m_t.pageFooter.present) pages.back().push_back({&m_t.pageFooter, bottom, -1, foot});
        y = top;
    };
    auto fits = [&](double h) { return y + h <= bottom + 1e-6; };
    auto place = [&](const ReportBand& band, int row, const Arrangement& a) {
        pages.back().push_back({&band, y, row, a});
        y += a.height;
    };

    newPage();
    if (m_t.documentHeader.present) place(m_t.documentHeader, -1, document);
    if (m_t.detail.present) {
        const int rows = static_cast<int>(tableOf(m_data, m_t.detail.query).rows.size());
        // The captions never stand alone at the foot of a page: they go
        // where at least one line fits under them.
        bool captionsOnPage = false;
        auto captions = [&] {
            if (!fits(columnHeight + m_t.detail.height)) newPage();
            if (m_t.columnHeader.present) place(m_t.columnHeader, -1, captionsShape);
            captionsOnPage = true;
        };
        if (rows == 0) captions();
        for (int r = 0; r < rows; ++r) {
            Arrangement line = Arrange(m_t.detail, r, 1, 1);
            // A line taller than a page is cut at the page's foot.
            line.height = std::min(line.height, std::max(room - columnHeight, m_t.detail.height));
            if (!captionsOnPage) {
                captions();
                if (!fits(line.height)) {
                    newPage();
                    captions();
                }
            } else if (!fits(line.height)) {
                newPage();
                captions();
            }
            place(m_t.detail, r, line);
        }
    }
    if (m_t.totals.present) {
        if (!fits(totals.height)) newPage();
        place(m_t.totals, -1, totals);
    }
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
            for (size_t i = 0; i < elements.size(); ++i) {
                const ReportElement& e = elements[i];
                const double elementTop = item.shape.tops[i];
                // A wrapped text never runs below its band (a line cut at a
                // page's foot).
                const double elementHeight =
                    e.wrap ? std::max(0.0, std::min(item.shape.heights[i], item.shape.height - elementTop))
                           : item.shape.heights[i];
                const QRectF r = px(e.x, item.y + elementTop, e.w, elementHeight);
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
                        const QRectF area(0, 0, e.w * kLayoutDpmm, elementHeight * kLayoutDpmm);
                        painter.setClipRect(area);
                        layout.draw(&painter, QPointF(0, 0));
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
                        painter.setClipRect(r);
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
