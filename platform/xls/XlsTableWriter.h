#pragma once

#include "XlsWorkbook.h"

#include <functional>

// Writes a table that may be longer than one sheet: when a sheet is full the
// table continues on a new sheet that starts with the header again, so a long
// export is never cut short. Sheets are named after the first one: "Listado",
// "Listado (2)", "Listado (3)", ...
//
//     XlsTableWriter table(book, QStringLiteral("Listado"), [&](XlsSheet& s) {
//         s.writeText(0, 0, QStringLiteral("Código"), bold);
//         s.setColumnWidth(0, 15);
//         return 1; // rows used by the header
//     });
//     for (...) {
//         const int row = table.nextRow();
//         table.sheet().writeText(row, 0, code);
//     }
class XlsTableWriter {
public:
    // Writes the header into a new sheet (column widths too) and returns the
    // number of rows it used, which must leave room for data.
    using HeaderWriter = std::function<int(XlsSheet&)>;

    // Opens the first sheet and writes its header. Throws XlsError for a
    // sheet name the workbook refuses or a header that fills the sheet.
    XlsTableWriter(XlsWorkbook& book, const QString& sheetName, HeaderWriter header);

    // The row for the next data row, on the sheet sheet() returns afterwards;
    // opens a continuation sheet when the current one is full.
    int nextRow();
    XlsSheet& sheet() const { return *m_sheet; }
    int sheetCount() const { return m_sheetCount; }

private:
    void openSheet();

    XlsWorkbook& m_book;
    QString m_baseName;
    HeaderWriter m_header;
    XlsSheet* m_sheet = nullptr;
    int m_sheetCount = 0;
    int m_nextRow = 0;
};
