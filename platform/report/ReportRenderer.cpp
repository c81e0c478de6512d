#include "ReportRenderer.h"

#include "FormatSettings.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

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

double ReportRenderer::DetailHeight(int row, double limit) const {
    double height = m_t.detail.height;
    // Measured at 300 dpi, with half a millimetre to spare for the hinting
    // of the device it is painted on.
    constexpr double dpi = 300;
    constexpr double dpmm = dpi / 25.4;
    QImage measure(1, 1, QImage::Format_RGB32);
    measure.setDotsPerMeterX(qRound(dpmm * 1000));
    measure.setDotsPerMeterY(qRound(dpmm * 1000));
    for (const ReportElement& e : m_t.detail.elements) {
        if (e.kind != ReportElement::Text || !e.wrap)
            continue;
        const QString text = Evaluate(e.content, row, 1, 1);
        if (text.isEmpty())
            continue;
        const QRectF need = QFontMetricsF(fontOf(m_t, e), &measure)
                                .boundingRect(QRectF(0, 0, e.w * dpmm, 1e7), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        height = std::max(height, e.y + need.height() / dpmm + 0.5);
    }
    return std::min(std::max(height, m_t.detail.height), std::max(limit, m_t.detail.height));
}

std::vector<ReportRenderer::Page> ReportRenderer::Layout(double areaHeight) const {
    const double top = m_t.pageHeader.present ? m_t.pageHeader.height : 0;
    const double bottom = areaHeight - (m_t.pageFooter.present ? m_t.pageFooter.height : 0);
    const double columnHeight = m_t.columnHeader.present ? m_t.columnHeader.height : 0;
    const double room = bottom - top;
    auto tooTall = [&](double h, const char* what) {
        if (h > room + 1e-6)
            throw EReportError(QStringLiteral("El reporte \"%1\": la banda [%2] no entra en la página.")
                                   .arg(m_t.sourceName, QLatin1String(what)));
    };
    if (room <= 0) tooTall(1, "page header");
    if (m_t.documentHeader.present) tooTall(m_t.documentHeader.height, "document header");
    if (m_t.detail.present) tooTall(columnHeight + m_t.detail.height, "detail");
    if (m_t.totals.present) tooTall(m_t.totals.height, "totals");

    std::vector<Page> pages;
    double y = 0;
    auto newPage = [&] {
        pages.emplace_back();
        if (m_t.pageHeader.present) pages.back().push_back({&m_t.pageHeader, 0, -1, m_t.pageHeader.height});
        if (m_t.pageFooter.present) pages.back().push_back({&m_t.pageFooter, bottom, -1, m_t.pageFooter.height});
        y = top;
    };
    auto fits = [&](double h) { return y + h <= bottom + 1e-6; };
    auto place = [&](const ReportBand& band, int row, double height) {
        pages.back().push_back({&band, y, row, height});
        y += height;
    };

    newPage();
    if (m_t.documentHeader.present) place(m_t.documentHeader, -1, m_t.documentHeader.height);
    if (m_t.detail.present) {
        const int rows = static_cast<int>(tableOf(m_data, m_t.detail.query).rows.size());
        // The captions never stand alone at the foot of a page: they go
        // where at least one line fits under them.
        bool captionsOnPage = false;
        auto captions = [&] {
            if (!fits(columnHeight + m_t.detail.height)) newPage();
            if (m_t.columnHeader.present) place(m_t.columnHeader, -1, m_t.columnHeader.height);
            captionsOnPage = true;
        };
        if (rows == 0) captions();
        for (int r = 0; r < rows; ++r) {
            const double height = DetailHeight(r, room - columnHeight);
            if (!captionsOnPage) {
                captions();
                if (!fits(height)) {
                    newPage();
                    captions();
                }
            } else if (!fits(height)) {
                newPage();
                captions();
            }
            place(m_t.detail, r, height);
        }
    }
    if (m_t.totals.present) {
        if (!fits(m_t.totals.height)) newPage();
        place(m_t.totals, -1, m_t.totals.height);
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
            for (const ReportElement& e : item.band->elements) {
                QRectF r = px(e.x, item.y + e.y, e.w, e.h);
                switch (e.kind) {
                case ReportElement::Text: {
                    const QFont font = fontOf(m_t, e);
                    painter.setFont(font);
                    painter.setPen(Qt::black);
                    QString text = Evaluate(e.content, item.row, p + 1, pageCount);
                    int flags = e.align == ReportAlign::Right    ? Qt::AlignRight
                                : e.align == ReportAlign::Center ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft;
                    if (e.wrap) {
                        flags |= Qt::AlignTop | Qt::TextWordWrap;
                        // A grown detail row gives its wrapped texts the room.
                        if (item.height > item.band->height)
                            r.setHeight((item.height - e.y) * dpmmY);
                    } else {
                        // One line: a long name is cut with an ellipsis
                        // rather than running into the next column.
                        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                        text = QFontMetricsF(font, &device).elidedText(text, Qt::ElideRight, r.width());
                        flags |= Qt::AlignVCenter;
                    }
                    painter.save();
                    painter.setClipRect(r);
                    painter.drawText(r, flags, text);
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
