// Time to build and save a large article export: 200,000 rows of 12 columns
// (codes, names, prices, quantities) grouped by category, continued over
// several sheets. Usage: bench_xls [output.xls]

#include "XlsTableWriter.h"
#include "XlsWorkbook.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    constexpr int rows = 200000;
    constexpr int columns = 12;
    QTemporaryDir dir;
    // The default path lies in a temporary directory removed at exit. Only the printed size
    // remains unless a path is given.
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("bench.xls"));

    QElapsedTimer timer;
    timer.start();
    XlsWorkbook book;
    // Formats are added once and reused for every cell.
    const XlsFormat header = book.addFormat({QString(), true});
    const XlsFormat group = book.addFormat({QString(), true, XlsColour::DarkBlue});
    const XlsFormat money = book.addFormat({QStringLiteral("#,##0.00")});
    const XlsFormat whole = book.addFormat({QStringLiteral("0")});
    // The callback writes the 12 header cells on row 0, makes column 2 width 40 and the rest 12,
    // and returns 1.
    XlsTableWriter table(book, QStringLiteral("Listado"), [&](XlsSheet& s) {
        for (int c = 0; c < columns; ++c) {
            s.writeText(0, c, QStringLiteral("Columna %1").arg(c + 1), header);
            s.setColumnWidth(c, c == 2 ? 40 : 12);
        }
        return 1;
    });
    for (int i = 0; i < rows; ++i) {
        const int row = table.nextRow();
        XlsSheet& s = table.sheet();
        // Every 50th index (0, 50, 100 and so on) becomes a group row merged across all 12
        // columns. That makes 4,000 group rows and 196,000 article rows.
        if (i % 50 == 0) {
            s.writeText(row, 0, QStringLiteral("Rubro %1 - Frenos y embragues").arg(i / 50), group);
            for (int c = 1; c < columns; ++c)
                s.writeBlank(row, c, group);
            s.mergeCells(row, 0, row, columns - 1);
            continue;
        }
        // For example, i = 42 writes AR-0000042.
        s.writeText(row, 0, QStringLiteral("AR-%1").arg(i, 7, 10, QLatin1Char('0')));
        s.writeText(row, 1, QStringLiteral("Marca %1").arg(i % 40));
        s.writeText(row, 2, QStringLiteral("Pastilla de freno delantera modelo %1 ñandú").arg(i));
        s.writeNumber(row, 3, (i % 100000) / 100.0 + 0.99, money);
        s.writeNumber(row, 4, (i % 77777) * 1.21 + 0.5, money);
        s.writeNumber(row, 5, i % 500, whole);
        s.writeText(row, 6, i % 3 ? QStringLiteral("Sí") : QStringLiteral("No"));
        s.writeNumber(row, 7, i * 0.137, money);
        s.writeText(row, 8, QStringLiteral("Ubicación %1").arg(i % 1000));
        s.writeNumber(row, 9, i, whole);
        s.writeText(row, 10, QStringLiteral("€ %1").arg(i % 10));
        // i + 1 is never zero here, so the division is always defined.
        s.writeNumber(row, 11, 1.0 / (i + 1));
    }
    // Taken before save, so "built" and "saved" split the total.
    const qint64 built = timer.elapsed();
    book.save(path);
    const qint64 total = timer.elapsed();
    std::printf("bench_xls: %d rows x %d columns on %d sheets: built in %lld ms, saved in %lld ms, "
                "total %lld ms, %lld bytes\n",
                rows, columns, table.sheetCount(), built, total - built, total, QFileInfo(path).size());
    return 0;
}
