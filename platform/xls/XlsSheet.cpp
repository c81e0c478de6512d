/*
 * Encodes each cell as a BIFF record straight into the sheet's XlsSpool at the moment it is
 * written, and keeps the cell bounds and whether cells arrived in row-major order. Text cells hold
 * only a 4-byte index into the workbook's string table. Numbers use the 4-byte RK form when it
 * reads back exactly, and an 8-byte Number record otherwise. sortCells, head and tail are private
 * and reached only by the friend XlsWorkbook. They put the spooled records in order and frame
 * them: BOF, ColInfo and Dimensions before the cells, then Window2, MergedCells and EOF after
 * them.
 */
#include "XlsSheet.h"

#include "BiffBuffer.h"
#include "XlsWorkbook.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Numbers that fit the 4-byte RK form: integers of 30 bits, doubles whose
// low 34 bits are zero, and either of these divided by 100 (prices with two
// decimals). The value read back must be exactly the value written.
bool toRk(double v, quint32& rk)
{
    // The bounds are the signed 30-bit range, -2^29 to 2^29-1. An integer is shifted left by 2 to
    // make room for the two flag bits.
    constexpr double lo = -536870912.0, hi = 536870911.0;
    // Negative zero would pass the integer test and be stored as +0, so it is left to the Number
    // record, which keeps its sign.
    if (v == 0 && std::signbit(v))
        return false;
    if (v >= lo && v <= hi && v == std::floor(v)) {
        // Flag bits 10 mean "integer, not divided by 100". For example 5 becomes (5 << 2) | 2 =
        // 22.
        rk = (quint32(qint32(v)) << 2) | 2u;
        return true;
    }
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    // The mask covers the low 32 bits plus bits 32 and 33. When all are zero, the upper word keeps
    // the whole value and its low two bits, the flags, are 00. For example 0.5
    // (0x3FE0000000000000) becomes rk 0x3FE00000.
    if ((bits & 0x3FFFFFFFFull) == 0) {
        rk = quint32(bits >> 32);
        return true;
    }
    const double h = v * 100.0;
    if (h >= lo && h <= hi && h == std::floor(h)) {
        const qint32 i = qint32(h);
        // A reader divides the stored integer by 100. The value is accepted only when that
        // division gives back exactly v, so no rounding slips in.
        if (double(i) / 100.0 == v) {
            // Flag bits 11 mean "integer, divided by 100".
            rk = (quint32(i) << 2) | 3u;
            return true;
        }
    }
    return false;
}

// Appends a cell record whose data starts with row, column and XF.
inline char* appendCell(XlsSpool& out, quint16 type, int dataLength, int row, int column, quint16 xf)
{
    // Header and data are reserved in one grow call, so a record is never split across a flush.
    // The pointer is good only until the next grow.
    char* p = out.grow(4 + dataLength);
    biff::put16(p, type);
    biff::put16(p + 2, quint16(dataLength));
    biff::put16(p + 4, quint16(row));
    biff::put16(p + 6, quint16(column));
    biff::put16(p + 8, xf);
    // The 6 bytes of row, column and XF count toward dataLength. For example LabelSst and Rk pass
    // 10 (6 + 4), Number passes 14 (6 + 8) and Blank passes 6.
    return p + 10;
}

} // namespace

XlsSheet::XlsSheet(XlsWorkbook& book, QString name) : m_book(book), m_name(std::move(name))
{
}

void XlsSheet::setColumnWidth(int column, double characters)
{
    if (column < 0 || column >= MaxColumns)
        throw XlsError(QStringLiteral("La columna %1 está fuera de los límites de una hoja de Excel (%2 columnas).")
                           .arg(column + 1)
                           .arg(MaxColumns));
    // Written negated so that NaN also fails.
    if (!(characters >= 0 && characters <= 255))
        throw XlsError(QStringLiteral("El ancho de columna %1 no es válido (0 a 255 caracteres).").arg(characters));
    // The width is stored in 1/256 of a character, so 15 characters becomes 3840. The map is keyed
    // by column: a later call replaces the width, and head emits the columns in ascending order.
    m_widths[column] = quint16(std::lround(characters * 256));
}

void XlsSheet::checkCell(int row, int column, XlsFormat format) const
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        throw XlsError(QStringLiteral("La celda (fila %1, columna %2) de la hoja \"%3\" está fuera de los límites "
                                      "de una hoja de Excel (%4 filas, %5 columnas).")
                           .arg(row + 1)
                           .arg(column + 1)
                           .arg(m_name)
                           .arg(MaxRows)
                           .arg(MaxColumns));
    // This rejects a handle made by another workbook, whose XF index would point to the wrong
    // style.
    if (!m_book.validFormat(format))
        throw XlsError(QStringLiteral("El formato de celda no pertenece a este libro."));
}

void XlsSheet::noteCell(int row, int column)
{
    // A cell that is not strictly after the previous one in row-major order clears m_ordered, and
    // that includes the same cell written again. It stays cleared until sortCells.
    if (row < m_lastRow || (row == m_lastRow && column <= m_lastColumn))
        m_ordered = false;
    m_lastRow = row;
    m_lastColumn = column;
    // m_maxRow below 0 means no cell has been noted yet, so the first cell sets all four bounds.
    if (m_maxRow < 0) {
        m_minRow = m_maxRow = row;
        m_minColumn = m_maxColumn = column;
    } else {
        m_minRow = std::min(m_minRow, row);
        m_maxRow = std::max(m_maxRow, row);
        m_minColumn = std::min(m_minColumn, column);
        m_maxColumn = std::max(m_maxColumn, column);
    }
}

void XlsSheet::writeText(int row, int column, const QString& text, XlsFormat format)
{
    writeLabel(row, column, text, format, true);
}

void XlsSheet::writeUniqueText(int row, int column, const QString& text, XlsFormat format)
{
    writeLabel(row, column, text, format, false);
}

void XlsSheet::writeLabel(int row, int column, const QString& text, XlsFormat format, bool shared)
{
    // An empty text becomes a blank cell, and writeBlank makes its own checks.
    if (text.isEmpty()) {
        writeBlank(row, column, format);
        return;
    }
    checkCell(row, column, format);
    if (text.size() > MaxTextLength)
        throw XlsError(QStringLiteral("El texto de la celda (fila %1, columna %2) tiene %3 caracteres; "
                                      "una celda de Excel admite %4.")
                           .arg(row + 1)
                           .arg(column + 1)
                           .arg(text.size())
                           .arg(MaxTextLength));
    // Both routes return an index into the workbook's string table. The checks above run first, so
    // a failing call adds no string.
    const quint32 index = shared ? m_book.stringIndex(text) : m_book.appendString(text);
    char* p = appendCell(m_cells, biff::rec::LabelSst, 10, row, column, format.m_xf);
    biff::put32(p, index);
    // The count of label records. sortCells recounts it once overwritten cells are dropped.
    ++m_labels;
    noteCell(row, column);
}

void XlsSheet::writeNumber(int row, int column, double value, XlsFormat format)
{
    // Every check runs before anything is appended, so a throw leaves the spool unchanged.
    checkCell(row, column, format);
    if (!std::isfinite(value))
        throw XlsError(QStringLiteral("La celda (fila %1, columna %2) no puede guardar el valor %3.")
                           .arg(row + 1)
                           .arg(column + 1)
                           .arg(value));
    quint32 rk;
    if (toRk(value, rk)) {
        char* p = appendCell(m_cells, biff::rec::Rk, 10, row, column, format.m_xf);
        biff::put32(p, rk);
    } else {
        char* p = appendCell(m_cells, biff::rec::Number, 14, row, column, format.m_xf);
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        biff::put32(p, quint32(bits & 0xFFFFFFFFu));
        biff::put32(p + 4, quint32(bits >> 32));
    }
    noteCell(row, column);
}

void XlsSheet::writeBlank(int row, int column, XlsFormat format)
{
    checkCell(row, column, format);
    appendCell(m_cells, biff::rec::Blank, 6, row, column, format.m_xf);
    noteCell(row, column);
}

void XlsSheet::mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    if (firstRow < 0 || firstColumn < 0 || lastRow >= MaxRows || lastColumn >= MaxColumns || firstRow > lastRow
        || firstColumn > lastColumn)
        throw XlsError(QStringLiteral("El rango combinado (filas %1 a %2, columnas %3 a %4) de la hoja \"%5\" "
                                      "no es válido.")
                           .arg(firstRow + 1)
                           .arg(lastRow + 1)
                           .arg(firstColumn + 1)
                           .arg(lastColumn + 1)
                           .arg(m_name));
    // A range of one cell is dropped after validation, so an out-of-bounds single cell still
    // throws.
    if (firstRow == lastRow && firstColumn == lastColumn)
        return;
    // The field order matches the order in which tail writes each range.
    m_merges.append({quint16(firstRow), quint16(lastRow), quint16(firstColumn), quint16(lastColumn)});
}

void XlsSheet::sortCells()
{
    if (m_ordered)
        return;
    struct Entry {
        quint32 key;
        qsizetype offset;
        int size;
    };
    std::vector<Entry> entries;
    // The whole cell stream is loaded into memory here, so sorting costs the full size of the
    // sheet's records once.
    const QByteArray cells = m_cells.readAll();
    const char* data = cells.constData();
    for (qsizetype at = 0; at < cells.size();) {
        // Each record's length is read from its own header, so the loop walks records of any type.
        const int size = 4 + biff::get16(data + at + 2);
        // Columns are below 256 and fit in 8 bits, so the key sorts row-major. For example row 2,
        // column 5 gives 0x205.
        entries.push_back({(quint32(biff::get16(data + at + 4)) << 8) | biff::get16(data + at + 6), at, size});
        at += size;
    }
    // The sort is stable, so equal keys keep their write order and the last write of a cell comes
    // last.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    QByteArray sorted;
    sorted.reserve(cells.size());
    m_labels = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Of several records for one cell, only the last is kept.
        if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key)
            continue; // overwritten later
        const Entry& e = entries[i];
        if (biff::get16(data + e.offset) == biff::rec::LabelSst)
            ++m_labels;
        sorted.append(data + e.offset, e.size);
    }
    // clear closes any temporary file, then the sorted records are spooled again from the start.
    m_cells.clear();
    m_cells.append(sorted);
    m_ordered = true;
    // entries is never empty here, because m_ordered is cleared only by noteCell, which always
    // runs after a record was appended. Later writes are checked for order against the last sorted
    // cell.
    m_lastRow = int(entries.back().key >> 8);
    m_lastColumn = int(entries.back().key & 0xFF);
}

QByteArray XlsSheet::head() const
{
    QByteArray out;
    biff::RecordWriter w(out);
    biff::writeBof(w, biff::SubstreamWorksheet);
    // One ColInfo record per column with a set width. Its first and last column are the same
    // column.
    for (const auto& [column, width] : m_widths) {
        w.begin(biff::rec::ColInfo);
        w.u16(quint16(column));
        w.u16(quint16(column));
        w.u16(width);
        w.u16(15); // default cell XF
        w.u16(0);
        w.u16(0);
        w.end();
    }
    w.begin(biff::rec::Dimensions);
    // An empty sheet writes all-zero bounds.
    if (m_maxRow < 0) {
        w.zeros(12);
    } else {
        // The last row and column are stored one past the end. For example cells in rows 3 to 10
        // and columns 0 to 2 give 3, 11, 0, 3.
        w.u32(quint32(m_minRow));
        w.u32(quint32(m_maxRow + 1));
        w.u16(quint16(m_minColumn));
        w.u16(quint16(m_maxColumn + 1));
    }
    w.u16(0);
    w.end();
    return out;
}

QByteArray XlsSheet::tail(bool active) const
{
    QByteArray out;
    biff::RecordWriter w(out);
    w.begin(biff::rec::Window2);
    // Grid lines, headers, zeros, automatic grid colour, outline symbols;
    // the first sheet is the selected, shown one.
    w.u16(active ? 0x06B6 : 0x00B6);
    w.u16(0);  // top row
    w.u16(0);  // left column
    w.u16(64); // grid line colour: automatic
    w.u16(0);
    w.u16(0); // zoom of page break preview: default
    w.u16(0); // zoom of normal view: default
    w.u32(0);
    w.end();

    // Each record holds a 2-byte count and 8 bytes per range, which gives (8224 - 2) / 8 = 1027
    // ranges. For example 2000 merges are written as records of 1027 and 973.
    constexpr int perRecord = (biff::MaxRecordData - 2) / 8;
    for (qsizetype from = 0; from < m_merges.size(); from += perRecord) {
        const qsizetype count = std::min<qsizetype>(perRecord, m_merges.size() - from);
        w.begin(biff::rec::MergedCells);
        w.u16(quint16(count));
        for (qsizetype i = from; i < from + count; ++i) {
            const Range& r = m_merges[i];
            w.u16(r.firstRow);
            w.u16(r.lastRow);
            w.u16(r.firstColumn);
            w.u16(r.lastColumn);
        }
        w.end();
    }
    biff::writeEof(w);
    return out;
}
