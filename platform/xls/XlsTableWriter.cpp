/*
 * Hands out data row numbers across as many sheets as the table needs. openSheet adds a sheet,
 * runs the header writer and starts rows below its header. nextRow opens a new sheet once the
 * current one reaches MaxRows.
 */
#include "XlsTableWriter.h"

XlsTableWriter::XlsTableWriter(XlsWorkbook& book, const QString& sheetName, HeaderWriter header)
    : m_book(book), m_baseName(sheetName), m_header(std::move(header))
{
    openSheet();
}

void XlsTableWriter::openSheet()
{
    QString name = m_baseName;
    if (m_sheetCount > 0) {
        const QString suffix = QStringLiteral(" (%1)").arg(m_sheetCount + 1);
        // The base name is cut so that name plus suffix fits MaxSheetNameLength. For example the
        // third sheet adds " (3)", which is 4 characters.
        name = m_baseName.left(XlsWorkbook::MaxSheetNameLength - suffix.size()) + suffix;
    }
    XlsSheet& sheet = m_book.addSheet(name);
    const int used = m_header ? m_header(sheet) : 0;
    // The check comes before any member changes, so on a throw the writer keeps its previous
    // sheet, but the added sheet stays in the workbook.
    if (used < 0 || used >= XlsSheet::MaxRows)
        throw XlsError(QStringLiteral("La cabecera de la hoja \"%1\" no deja filas para los datos.").arg(name));
    m_sheet = &sheet;
    ++m_sheetCount;
    m_nextRow = used;
}

int XlsTableWriter::nextRow()
{
    if (m_nextRow >= XlsSheet::MaxRows)
        openSheet();
    return m_nextRow++;
}
