#pragma once

#include "XlsFormat.h"
#include "XlsSpool.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>

class XlsWorkbook;

// One worksheet of an XlsWorkbook, made by XlsWorkbook::addSheet and owned by
// it. Cells are encoded as they are written and kept in a temporary file
// past a block of memory (XlsSpool). Writing cells row by row, left to right
// is the fast path; any other order works too (put in order when saving, in
// memory, and a cell written twice keeps its last value).
//
// Rows and columns count from 0. A sheet holds MaxRows rows and MaxColumns
// columns: writing outside them throws XlsError and writes nothing, so that a
// caller never ends up with a silently shortened table (XlsTableWriter
// continues a long table on further sheets).
class XlsSheet {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    // Longest text a cell holds.
    static constexpr int MaxTextLength = 32767;

    XlsSheet(const XlsSheet&) = delete;
    XlsSheet& operator=(const XlsSheet&) = delete;

    const QString& name() const { return m_name; }

    // Width of a column in characters of the default font (0 to 255).
    void setColumnWidth(int column, double characters);

    // A text cell. An empty text leaves a blank cell with the format. Throws
    // XlsError beyond the sheet's limits or for a text longer than
    // MaxTextLength.
    void writeText(int row, int column, const QString& text, XlsFormat format = {});
    // The same for a text that is seldom repeated (an article's code or
    // name): it goes into the file's string table without a search for an
    // equal text there, which is most of the time of a long export. A text
    // written twice this way is then stored twice; readers show it alike.
    void writeUniqueText(int row, int column, const QString& text, XlsFormat format = {});
    // A number cell shown with the format's number format. Throws XlsError
    // beyond the limits and for NaN or infinity, which a cell cannot hold.
    void writeNumber(int row, int column, double value, XlsFormat format = {});
    // An empty cell that still carries a format (bold group rows, ...).
    void writeBlank(int row, int column, XlsFormat format);

    // Merges the range into one cell showing the top-left cell's value, as
    // for a group caption over all visible columns. Ranges must not overlap;
    // a single cell is no range and is ignored.
    void mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn);

    // One past the last row that holds a cell; 0 for an empty sheet.
    int rowCount() const { return m_maxRow + 1; }

private:
    friend class XlsWorkbook;
    XlsSheet(XlsWorkbook& book, QString name);

    struct Range {
        quint16 firstRow, lastRow, firstColumn, lastColumn;
    };

    void checkCell(int row, int column, XlsFormat format) const;
    void writeLabel(int row, int column, const QString& text, XlsFormat format, bool shared);
    void noteCell(int row, int column);
    // Puts the cell records in row order, dropping overwritten cells.
    void sortCells();
    // The records before and after the cells.
    QByteArray head() const;
    QByteArray tail(bool active) const;
    int labelCount() const { return m_labels; }

    XlsWorkbook& m_book;
    QString m_name;
    XlsSpool m_cells;
    int m_labels = 0;
    bool m_ordered = true;
    int m_lastRow = -1;
    int m_lastColumn = -1;
    int m_minRow = -1, m_maxRow = -1, m_minColumn = -1, m_maxColumn = -1;
    std::map<int, quint16> m_widths;
    QList<Range> m_merges;
};
