// Workbooks are read back by xlrd, an independent reader, through
// xls_dump.py, which prints what it sees as JSON.

#include "FileSizeLimit.h"
#include "XlsTableWriter.h"
#include "XlsWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>

namespace {

// xlrd comes with the system's Python; a python3 earlier on PATH may lack it.
QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3");
}

// Chooses what xls_dump.py prints. Full gives type, value, format, bold and colour per cell.
// Values gives a plain grid of values. Sparse lists only the cells present, as row, column, value
// triples.
enum class Detail { Full, Values, Sparse };

// Runs the dump script on a saved workbook and returns its JSON. A run past three minutes, a crash
// or a non-zero exit is recorded with ADD_FAILURE and returns an empty object, so the caller's own
// checks then fail instead of crashing.
QJsonObject readBack(const QString& file, Detail detail = Detail::Full)
{
    QProcess p;
    QStringList args{QStringLiteral(ARV_SOURCE_DIR "/tests/platform/xls/xls_dump.py"), file};
    if (detail == Detail::Values)
        args << QStringLiteral("--values");
    if (detail == Detail::Sparse)
        args << QStringLiteral("--sparse");
    p.start(python(), args);
    if (!p.waitForFinished(180000)) {
        // The killed process is waited for, so QProcess is not destroyed while it still runs.
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "xls_dump.py did not finish";
        return {};
    }
    // Standard error is read before the exit check so its text can go into the failure message.
    const QByteArray err = p.readAllStandardError();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "xls_dump.py failed: " << err.toStdString();
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parseError);
    EXPECT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();
    return doc.object();
}

// Index lookups outside the JSON give an undefined value rather than throwing, so a short result
// makes comparisons fail without crashing.
QJsonObject sheetOf(const QJsonObject& book, int index)
{
    return book[QStringLiteral("sheets")].toArray().at(index).toObject();
}

QJsonValue cellOf(const QJsonObject& sheet, int row, int column)
{
    return sheet[QStringLiteral("cells")].toArray().at(row).toArray().at(column);
}

std::string str(const QJsonValue& v)
{
    // QJsonDocument holds only an array or an object, so the value is wrapped in a one-element
    // array; a string prints as ["x"] on one line.
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).toStdString();
}

// Each test gets a fresh temporary folder, which QTemporaryDir removes with its contents when the
// fixture is destroyed.
class XlsWorkbookTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList folderEntries() const
    {
        // Hidden entries are listed too, so a leftover temporary file is seen even if its name
        // starts with a dot; entries come sorted by name.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

TEST_F(XlsWorkbookTest, CellsReadBackWithTypesFormatsFontsAndMerges)
{
    XlsWorkbook book;
    // XlsFormat fields go by position: number format, bold, colour. An empty format string reads
    // back as General.
    const XlsFormat header = book.addFormat({QString(), true});
    const XlsFormat group = book.addFormat({QString(), true, XlsColour::DarkBlue});
    const XlsFormat money = book.addFormat({QStringLiteral("#,##0.00")});
    const XlsFormat whole = book.addFormat({QStringLiteral("0")});
    const XlsFormat custom = book.addFormat({QStringLiteral("0.000;[Red]-0.000")});
    // A spec seen before returns its existing handle, and an all-default spec returns the default
    // handle rather than a new one.
    EXPECT_EQ(book.addFormat({QStringLiteral("#,##0.00")}), money);
    EXPECT_EQ(book.addFormat({}), XlsFormat());

    XlsSheet& sheet = book.addSheet(QStringLiteral("Artículos"));
    sheet.setColumnWidth(0, 15);
    // Widths are given in characters and stored in 256ths: 15 gives 3840, and 40.5 gives 40 * 256
    // + 128 = 10368.
    sheet.setColumnWidth(2, 40.5);
    sheet.writeText(0, 0, QStringLiteral("Código"), header);
    sheet.writeText(0, 1, QStringLiteral("Precio Neto"), header);
    sheet.writeText(0, 2, QStringLiteral("Nombre"), header);
    sheet.writeText(1, 0, QStringLiteral("Rubro: Frenos"), group);
    sheet.writeBlank(1, 1, group);
    sheet.writeBlank(1, 2, group);
    // Merges row 1, columns 0 to 2 inclusive; the reader reports this as [1, 2, 0, 3], with the
    // end row and column one past the last.
    sheet.mergeCells(1, 0, 1, 2);
    sheet.mergeCells(5, 5, 5, 5); // a single cell is no range

    // Values that take each numeric record form: small integers, prices with
    // two decimals, doubles with short mantissas, and full doubles.
    const double values[] = {0, 7, -536870912, 536870911, 536870912, 12.34, -0.01, 1e9, 0.5,
                             0.1, 1234567.891, 1e-300, -2.5e300, 21474836.47};
    int row = 2;
    // Rows start at 2, under the header and group rows, and texts alternate between one-byte and
    // wider characters. After the 14 values the loop ends at row 16, which becomes lastRow.
    for (double v : values) {
        sheet.writeText(row, 0, QStringLiteral("A-%1").arg(row));
        sheet.writeNumber(row, 1, v, money);
        sheet.writeText(row, 2, row % 2 ? QStringLiteral("€ Ñandú ελ") : QStringLiteral("Ñandú ½"));
        ++row;
    }
    sheet.writeNumber(row, 1, 42, whole);
    sheet.writeNumber(row, 2, -3.25, custom);
    sheet.writeText(row, 3, QString(), money); // empty text: a blank cell keeping its format
    sheet.writeText(row, 4, QStringLiteral("😀 emoji"));
    const int lastRow = row;

    book.addSheet(QStringLiteral("Ελλάδα € 2")).writeText(0, 0, QStringLiteral("x"));
    book.save(path(QStringLiteral("a.xls")));

    const QJsonObject read = readBack(path(QStringLiteral("a.xls")));
    ASSERT_EQ(read[QStringLiteral("sheets")].toArray().size(), 2);
    const QJsonObject s = sheetOf(read, 0);
    EXPECT_EQ(s[QStringLiteral("name")].toString(), QStringLiteral("Artículos"));
    EXPECT_EQ(sheetOf(read, 1)[QStringLiteral("name")].toString(), QStringLiteral("Ελλάδα € 2"));
    EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), lastRow + 1);
    // Five columns because the last row writes up to column 4; nrows counts rows 0 to lastRow.
    EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), 5);
    EXPECT_EQ(s[QStringLiteral("merged")].toArray(), (QJsonArray{QJsonArray{1, 2, 0, 3}}));
    EXPECT_EQ(s[QStringLiteral("widths")].toObject()[QStringLiteral("0")].toInt(), 15 * 256);
    EXPECT_EQ(s[QStringLiteral("widths")].toObject()[QStringLiteral("2")].toInt(), 40 * 256 + 128);
    EXPECT_TRUE(read[QStringLiteral("extsst")].toBool());

    struct Expect {
        int row, column;
        const char* type;
        QJsonValue value;
        const char* format;
        bool bold;
        int colour;
    };
    const Expect expected[] = {
        {0, 0, "text", QStringLiteral("Código"), "General", true, 0x7FFF},
        {0, 2, "text", QStringLiteral("Nombre"), "General", true, 0x7FFF},
        {1, 0, "text", QStringLiteral("Rubro: Frenos"), "General", true, 30},
        {1, 2, "blank", QStringLiteral(""), "General", true, 30},
        {2, 0, "text", QStringLiteral("A-2"), "General", false, 0x7FFF},
        {2, 2, "text", QStringLiteral("Ñandú ½"), "General", false, 0x7FFF},
        {3, 2, "text", QStringLiteral("€ Ñandú ελ"), "General", false, 0x7FFF},
        {lastRow, 1, "number", 42, "0", false, 0x7FFF},
        {lastRow, 2, "number", -3.25, "0.000;[Red]-0.000", false, 0x7FFF},
        {lastRow, 3, "blank", QStringLiteral(""), "#,##0.00", false, 0x7FFF},
        {lastRow, 4, "text", QStringLiteral("😀 emoji"), "General", false, 0x7FFF},
    };
    for (const Expect& e : expected) {
        const QJsonObject c = cellOf(s, e.row, e.column).toObject();
        SCOPED_TRACE(::testing::Message() << "cell " << e.row << "," << e.column);
        EXPECT_EQ(c[QStringLiteral("type")].toString(), QLatin1String(e.type));
        // str() prints the value read back, so a mismatch shows it in JSON form.
        EXPECT_EQ(c[QStringLiteral("value")], e.value) << str(c[QStringLiteral("value")]);
        EXPECT_EQ(c[QStringLiteral("format")].toString(), QLatin1String(e.format));
        EXPECT_EQ(c[QStringLiteral("bold")].toBool(), e.bold);
        EXPECT_EQ(c[QStringLiteral("colour")].toInt(), e.colour);
    }
    row = 2;
    for (double v : values) {
        const QJsonObject c = cellOf(s, row++, 1).toObject();
        EXPECT_EQ(c[QStringLiteral("type")].toString(), QStringLiteral("number"));
        EXPECT_EQ(c[QStringLiteral("format")].toString(), QStringLiteral("#,##0.00"));
        // Exact equality: each double, from 1e-300 to -2.5e300, must come back unchanged.
        EXPECT_EQ(c[QStringLiteral("value")].toDouble(), v) << "value " << v;
    }
}

TEST_F(XlsWorkbookTest, CellsInAnyOrderAreStoredInOrderAndTheLastWriteWins)
{
    XlsWorkbook book;
    XlsSheet& sheet = book.addSheet(QStringLiteral("Hoja"));
    // Writes arrive out of row order and overwrite each other; the saved file must hold them
    // sorted, keeping only the last write to each cell.
    sheet.writeText(3, 1, QStringLiteral("d"));
    sheet.writeText(0, 2, QStringLiteral("first"));
    sheet.writeNumber(2, 0, 5);
    sheet.writeText(0, 2, QStringLiteral("second")); // overwrites
    sheet.writeNumber(3, 0, 1.5);
    sheet.writeText(2, 0, QStringLiteral("text now")); // a number becomes text
    // rowCount is one past the highest row written, 3.
    EXPECT_EQ(sheet.rowCount(), 4);
    book.save(path(QStringLiteral("b.xls")));

    const QJsonObject s = sheetOf(readBack(path(QStringLiteral("b.xls")), Detail::Values), 0);
    // In Values mode each row is padded with nulls to the widest row, and the unwritten row 1
    // comes back as nulls.
    const QJsonArray expected{QJsonArray{QJsonValue(), QJsonValue(), QStringLiteral("second")},
                              QJsonArray{QJsonValue(), QJsonValue(), QJsonValue()},
                              QJsonArray{QStringLiteral("text now"), QJsonValue(), QJsonValue()},
                              QJsonArray{1.5, QStringLiteral("d"), QJsonValue()}};
    EXPECT_EQ(s[QStringLiteral("cells")].toArray(), expected) << str(s[QStringLiteral("cells")]);
}

TEST_F(XlsWorkbookTest, LongStringTableGoesOnInContinueRecords)
{
    XlsWorkbook book;
    XlsSheet& sheet = book.addSheet(QStringLiteral("Textos"));
    QStringList texts;
    // 6000 short texts, then 2 long ones and 4 of surrogate pairs: 6006 in all.
    for (int i = 0; i < 6000; ++i)
        texts << (i % 3 ? QStringLiteral("Artículo número %1 ñ").arg(i) : QStringLiteral("Δ %1 € ελ").arg(i));
    // Strings longer than a record, in one byte and two byte characters, and
    // rows of surrogate pairs whose split points fall on either half.
    texts << QString(20000, QLatin1Char('x')) << QString(9000, QChar(0x03A9));
    for (int prefix = 0; prefix < 4; ++prefix)
        texts << QString(prefix, QLatin1Char('a')) + QStringLiteral("😀").repeated(3000);
    for (int i = 0; i < texts.size(); ++i) {
        sheet.writeText(i, 0, texts[i]);
        // Column 1 takes the text at (i * 7) modulo the count, so texts already written recur
        // there.
        sheet.writeText(i, 1, texts[(i * 7) % texts.size()]); // repeats share one entry
    }
    book.save(path(QStringLiteral("c.xls")));

    const QJsonObject read = readBack(path(QStringLiteral("c.xls")), Detail::Values);
    // The dump counts records by type, and the string table must fill more than ten records under
    // the 0x003C key.
    EXPECT_GT(read[QStringLiteral("records")].toObject()[QStringLiteral("0x003C")].toInt(), 10);
    EXPECT_TRUE(read[QStringLiteral("extsst")].toBool());
    const QJsonArray cells = sheetOf(read, 0)[QStringLiteral("cells")].toArray();
    ASSERT_EQ(cells.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        const QJsonArray row = cells[i].toArray();
        // Stops at the first bad row, so a broken table gives one failure rather than thousands.
        if (row.at(0).toString() != texts[i] || row.at(1).toString() != texts[(i * 7) % texts.size()]) {
            ADD_FAILURE() << "row " << i << " differs";
            return;
        }
    }
}

TEST_F(XlsWorkbookTest, UniqueTextsReadBackBesideSharedOnes)
{
    XlsWorkbook book;
    XlsSheet& sheet = book.addSheet(QStringLiteral("Hoja"));
    const XlsFormat bold = book.addFormat({QString(), true});
    for (int i = 0; i < 3; ++i) {
        sheet.writeText(i, 0, QStringLiteral("Rubro"));
        // Cells written with writeUniqueText read back like shared ones, even when the same text
        // is written this way on every row.
        sheet.writeUniqueText(i, 1, QStringLiteral("Código ñ"), bold);  // the same text each time
        sheet.writeUniqueText(i, 2, QStringLiteral("Ω %1").arg(i));
    }
    sheet.writeUniqueText(3, 0, QString());  // empty: a blank cell
    // Column 256 is past the last column, so this write throws and leaves nothing behind.
    EXPECT_THROW(sheet.writeUniqueText(0, 256, QStringLiteral("x")), XlsError);
    book.save(path(QStringLiteral("u.xls")));

    const QJsonObject s = sheetOf(readBack(path(QStringLiteral("u.xls")), Detail::Values), 0);
    const QJsonArray expected{QJsonArray{QStringLiteral("Rubro"), QStringLiteral("Código ñ"), QStringLiteral("Ω 0")},
                              QJsonArray{QStringLiteral("Rubro"), QStringLiteral("Código ñ"), QStringLiteral("Ω 1")},
                              QJsonArray{QStringLiteral("Rubro"), QStringLiteral("Código ñ"), QStringLiteral("Ω 2")},
                              QJsonArray{QJsonValue(), QJsonValue(), QJsonValue()}};
    EXPECT_EQ(s[QStringLiteral("cells")].toArray(), expected) << str(s[QStringLiteral("cells")]);
}

TEST_F(XlsWorkbookTest, LongTableContinuesOnNewSheetsWithTheHeaderRepeated)
{
    // Each sheet holds 65536 rows: one header and 65535 data rows. So 140000 rows fill two sheets
    // and leave 140000 - 131070 = 8930 for the third, 8931 rows with its header.
    constexpr int rows = 140000;
    XlsWorkbook book;
    const XlsFormat bold = book.addFormat({QString(), true});
    // The callback sets up each new sheet, width included, and returns the first row free for
    // data, here 1.
    XlsTableWriter table(book, QStringLiteral("Listado"), [&](XlsSheet& s) {
        s.writeText(0, 0, QStringLiteral("Código"), bold);
        s.writeText(0, 1, QStringLiteral("Precio"), bold);
        s.setColumnWidth(0, 12);
        return 1;
    });
    for (int i = 0; i < rows; ++i) {
        // nextRow moves to a new sheet when the current one is full, so sheet() is asked for again
        // on every row rather than kept.
        const int row = table.nextRow();
        table.sheet().writeText(row, 0, QStringLiteral("C%1").arg(i));
        table.sheet().writeNumber(row, 1, i);
    }
    EXPECT_EQ(table.sheetCount(), 3);
    book.save(path(QStringLiteral("d.xls")));

    const QJsonArray sheets = readBack(path(QStringLiteral("d.xls")), Detail::Values)[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(sheets.size(), 3);
    // Continuation sheets take the first name with (2) or (3) appended.
    const QString names[] = {QStringLiteral("Listado"), QStringLiteral("Listado (2)"), QStringLiteral("Listado (3)")};
    const int sheetRows[] = {65536, 65536, rows - 2 * 65535 + 1};
    int next = 0;
    for (int i = 0; i < 3; ++i) {
        const QJsonObject s = sheets[i].toObject();
        EXPECT_EQ(s[QStringLiteral("name")].toString(), names[i]);
        ASSERT_EQ(s[QStringLiteral("nrows")].toInt(), sheetRows[i]);
        EXPECT_EQ(s[QStringLiteral("widths")].toObject()[QStringLiteral("0")].toInt(), 12 * 256);
        const QJsonArray cells = s[QStringLiteral("cells")].toArray();
        EXPECT_EQ(cells[0].toArray(), (QJsonArray{QStringLiteral("Código"), QStringLiteral("Precio")}));
        // Data goes on where the previous sheet stopped, nothing lost or doubled.
        for (int r = 1; r < cells.size(); ++r, ++next) {
            const QJsonArray row = cells[r].toArray();
            if (row != QJsonArray{QStringLiteral("C%1").arg(next), next}) {
                ADD_FAILURE() << "sheet " << i << " row " << r << ": " << str(row);
                return;
            }
        }
    }
    EXPECT_EQ(next, rows);
}

TEST_F(XlsWorkbookTest, RefusesWhatTheFormatCannotHold)
{
    XlsWorkbook book;
    XlsSheet& sheet = book.addSheet(QStringLiteral("Hoja"));
    // The last cell inside the limits, row 65535 and column 255, is accepted.
    sheet.writeText(65535, 255, QStringLiteral("last cell"));
    struct Case {
        const char* what;
        std::function<void()> write;
    };
    // Each case must throw XlsError, and the read-back below shows none of them reached the file.
    // HOJA clashes with the existing Hoja, so sheet names compare without case.
    const Case cases[] = {
        {"row past the end", [&] { sheet.writeText(65536, 0, QStringLiteral("x")); }},
        {"column past the end", [&] { sheet.writeNumber(0, 256, 1); }},
        {"negative row", [&] { sheet.writeBlank(-1, 0, XlsFormat()); }},
        {"NaN", [&] { sheet.writeNumber(0, 0, std::numeric_limits<double>::quiet_NaN()); }},
        {"infinity", [&] { sheet.writeNumber(0, 0, std::numeric_limits<double>::infinity()); }},
        {"text too long", [&] { sheet.writeText(0, 0, QString(32768, QLatin1Char('x'))); }},
        {"merge past the end", [&] { sheet.mergeCells(65535, 0, 65536, 3); }},
        {"reversed merge", [&] { sheet.mergeCells(3, 0, 2, 3); }},
        {"column width", [&] { sheet.setColumnWidth(0, 300); }},
        {"format of another workbook", [&] {
             // This workbook adds no formats of its own, so the handle names a format it never
             // made.
             XlsWorkbook other;
             XlsFormat f;
             for (int i = 0; i < 3; ++i)
                 f = other.addFormat({QStringLiteral("0.%1").arg(QString(i + 1, QLatin1Char('0')))});
             sheet.writeNumber(0, 0, 1, f);
         }},
        {"empty sheet name", [&] { book.addSheet(QString()); }},
        {"sheet name too long", [&] { book.addSheet(QString(32, QLatin1Char('a'))); }},
        {"sheet name with a bracket", [&] { book.addSheet(QStringLiteral("a[1]")); }},
        {"repeated sheet name", [&] { book.addSheet(QStringLiteral("HOJA")); }},
        {"format code too long", [&] { book.addFormat({QString(256, QLatin1Char('0'))}); }},
    };
    for (const Case& c : cases)
        EXPECT_THROW(c.write(), XlsError) << c.what;

    book.save(path(QStringLiteral("e.xls")));
    const QJsonObject read = readBack(path(QStringLiteral("e.xls")), Detail::Sparse);
    ASSERT_EQ(read[QStringLiteral("sheets")].toArray().size(), 1);
    const QJsonObject s = sheetOf(read, 0);
    // The row and column counts come from the one accepted cell at the far corner.
    EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), 65536);
    EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), 256);
    // Only the one cell inside the limits: refused writes left nothing.
    EXPECT_EQ(s[QStringLiteral("cells")].toArray(), (QJsonArray{QJsonArray{65535, 255, QStringLiteral("last cell")}}))
        << str(s[QStringLiteral("cells")]);
    EXPECT_TRUE(s[QStringLiteral("merged")].toArray().isEmpty());
    // The refused width of 300 left no width entry.
    EXPECT_TRUE(s[QStringLiteral("widths")].toObject().isEmpty());
}

TEST_F(XlsWorkbookTest, FailedSaveLeavesNoFileBehind)
{
    XlsWorkbook empty;
    // A workbook with no sheets cannot be saved.
    EXPECT_THROW(empty.save(path(QStringLiteral("empty.xls"))), XlsError);

    XlsWorkbook book;
    book.addSheet(QStringLiteral("Hoja")).writeText(0, 0, QStringLiteral("nuevo"));

    const QString missing = path(QStringLiteral("no/existe/listado.xls"));
    try {
        book.save(missing);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const XlsError& e) {
        // The message names the full target path and ends with the reason in Spanish.
        EXPECT_TRUE(e.Message().contains(missing)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(": no existe."))) << e.Message().toStdString();
    }
    // Nothing is created under the name in the missing folder.
    EXPECT_FALSE(QFileInfo::exists(missing));

    // The target name is taken by a folder: the rename fails after writing.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.xls")));
    EXPECT_THROW(book.save(path(QStringLiteral("taken.xls"))), XlsError);
    // Only the folder remains: the temporary file written before the failed rename is gone.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("taken.xls")});

    // A file marked read-only is not replaced, although its folder would
    // let the rename through.
    const QString protegido = path(QStringLiteral("protegido.xls"));
    QFile p(protegido);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write("antes");
    p.close();
    // Only read bits are kept, so the owner also loses write access; write access is given back
    // afterwards so the file can be removed.
    ASSERT_TRUE(QFile::setPermissions(protegido, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_THROW(book.save(protegido), XlsError);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    // The refused save left the old contents, antes, as they were.
    EXPECT_EQ(p.readAll(), QByteArray("antes"));
    p.close();
    ASSERT_TRUE(QFile::setPermissions(protegido, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::remove(protegido));

    // A save replaces an existing file completely.
    QFile old(path(QStringLiteral("listado.xls")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file's 100000 bytes must not survive: the saved file reads back as a workbook with
    // the new cell.
    old.write(QByteArray(100000, 'z'));
    old.close();
    book.save(path(QStringLiteral("listado.xls")));
    EXPECT_EQ(cellOf(sheetOf(readBack(path(QStringLiteral("listado.xls")), Detail::Values), 0), 0, 0).toString(),
              QStringLiteral("nuevo"));
    // Sorted by name, the folder holds only the saved file and the earlier folder.
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("listado.xls"), QStringLiteral("taken.xls")}));
}

// Names that take every form a text has in the string table: one byte a
// character, UTF-16 (Greek, the euro sign), surrogate pairs, and lengths that
// move the record boundaries about.
QString streamedName(int i)
{
    // The i % 37 extra x's and 1 to 5 repeats vary the lengths from row to row. The same i always
    // gives the same text, which the read-back relies on to rebuild the expected rows.
    switch (i % 4) {
    case 0: return QStringLiteral("Pastilla ñandú %1 ").arg(i) + QString(i % 37, QLatin1Char('x'));
    case 1: return QStringLiteral("Δέλτα € %1").arg(i);
    case 2: return QStringLiteral("%1 😀 ").arg(i).repeated(1 + i % 5);
    default: return QStringLiteral("ARTÍCULO %1").arg(i);
    }
}

// A table of articles under group rows, long enough that its cells and its
// strings go beyond the writer's memory into temporary files.
constexpr int StreamedRows = 70000;
// Every 1000th row, counted from 0, is a group row, so 70000 rows hold 70 of them.
constexpr int GroupEvery = 1000;

void writeStreamedTable(XlsWorkbook& book)
{
    const XlsFormat bold = book.addFormat({QString(), true});
    const XlsFormat money = book.addFormat({QStringLiteral("#,##0.00")});
    XlsTableWriter table(book, QStringLiteral("Listado"), [&](XlsSheet& s) {
        s.writeText(0, 0, QStringLiteral("Código"), bold);
        s.writeText(0, 1, QStringLiteral("Nombre"), bold);
        s.writeText(0, 2, QStringLiteral("Precio"), bold);
        return 1;
    });
    // 70000 rows exceed one sheet's 65535 data rows, so the table goes on to a second sheet.
    for (int i = 0; i < StreamedRows; ++i) {
        const int row = table.nextRow();
        XlsSheet& s = table.sheet();
        if (i % GroupEvery == 0) {
            s.writeText(row, 0, QStringLiteral("Rubro : Grupo ñ %1").arg(i / GroupEvery), bold);
            s.writeBlank(row, 1, bold);
            s.writeBlank(row, 2, bold);
            // The group text spans all three columns, and the blank cells under the merge carry
            // the bold format.
            s.mergeCells(row, 0, row, 2);
            continue;
        }
        // Data rows use writeUniqueText while group rows use writeText, so one file holds both
        // kinds of text.
        s.writeUniqueText(row, 0, QStringLiteral("C-%1").arg(i));
        s.writeUniqueText(row, 1, streamedName(i));
        s.writeNumber(row, 2, i / 100.0, money);
    }
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is saved only if the variable was set, so the destructor can tell an empty
    // value from an absent one. name must outlive the object, as the string literals used here do.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        qputenv(name, value);
    }
    // Restores the previous value, or removes the variable if it had none.
    ~ScopedEnv() { m_old ? qputenv(m_name, *m_old) : qunsetenv(m_name); }

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

TEST_F(XlsWorkbookTest, LongWorkbookWrittenAsItComesReadsBackWhole)
{
    XlsWorkbook book;
    writeStreamedTable(book);
    book.save(path(QStringLiteral("largo.xls")));

    const QJsonObject read = readBack(path(QStringLiteral("largo.xls")), Detail::Values);
    // Far more string-table records than a block of memory holds.
    EXPECT_GT(read[QStringLiteral("records")].toObject()[QStringLiteral("0x003C")].toInt(), 200);
    EXPECT_TRUE(read[QStringLiteral("extsst")].toBool());
    const QJsonArray sheets = read[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(sheets.size(), 2);
    // Sheet 1 gets 65535 data rows and sheet 2 the remaining 4465; next counts data rows across
    // both sheets, so the expected text carries on.
    int next = 0;
    for (int k = 0; k < 2; ++k) {
        const QJsonObject s = sheets[k].toObject();
        const QJsonArray cells = s[QStringLiteral("cells")].toArray();
        EXPECT_EQ(cells[0].toArray(),
                  (QJsonArray{QStringLiteral("Código"), QStringLiteral("Nombre"), QStringLiteral("Precio")}));
        QJsonArray merges;
        for (int r = 1; r < cells.size(); ++r, ++next) {
            const QJsonArray row = cells[r].toArray();
            const QJsonArray expected =
                next % GroupEvery == 0
                    ? QJsonArray{QStringLiteral("Rubro : Grupo ñ %1").arg(next / GroupEvery), QJsonValue(), QJsonValue()}
                    : QJsonArray{QStringLiteral("C-%1").arg(next), streamedName(next), next / 100.0};
            // Merges are expected in the dump's form: the group's row within this sheet, one past
            // it, then columns 0 to 3.
            if (next % GroupEvery == 0)
                merges.append(QJsonArray{r, r + 1, 0, 3});
            if (row != expected) {
                ADD_FAILURE() << "sheet " << k << " row " << r << ": " << str(row);
                return;
            }
        }
        EXPECT_EQ(s[QStringLiteral("merged")].toArray(), merges);
    }
    EXPECT_EQ(next, StreamedRows);
}

TEST_F(XlsWorkbookTest, AFailureWhileWritingOrSavingLeavesNothingUnderTheName)
{
    // Every case must leave only anterior.xls in the folder, still holding antes, whatever failed
    // and whichever name the save aimed at.
    const QString target = path(QStringLiteral("listado.xls"));
    const QString kept = path(QStringLiteral("anterior.xls"));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antes");
    }
    // The message names the file and says why in Spanish.
    auto saveFails = [](XlsWorkbook& book, const QString& file, const QString& reason) {
        try {
            book.save(file);
            ADD_FAILURE() << "saved after a failure";
        } catch (const XlsError& e) {
            EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
            // The reason may end the message directly or inside parentheses, so both endings are
            // accepted.
            EXPECT_TRUE(e.Message().endsWith(reason + QStringLiteral(").")) || e.Message().endsWith(reason + '.'))
                << e.Message().toStdString();
        }
    };
    const QString noFolder = QStringLiteral("no existe");
    const QString tooLarge = QStringLiteral("el archivo es demasiado grande");
    // A path under the test folder that is never created, used as TMPDIR so there is no folder for
    // temporary files.
    const QByteArray missingFolder = QFile::encodeName(path(QStringLiteral("no-existe")));
    struct Case {
        const char* what;
        std::function<void(XlsWorkbook&)> fail;
    };
    const Case cases[] = {
        {"no folder for temporary files",
         [&](XlsWorkbook& book) {
             {
                 // TMPDIR points to the missing folder only inside this block. The writing fails
                 // there, and the later save, with TMPDIR restored, still fails and reports that
                 // the folder does not exist.
                 ScopedEnv tmp("TMPDIR", missingFolder);
                 EXPECT_THROW(writeStreamedTable(book), XlsError);
             }
             saveFails(book, target, noFolder);
         }},
        {"disk full while writing the rows",
         [&](XlsWorkbook& book) {
             {
                 // The 300 KiB limit is lifted when this block ends, before the save, which must
                 // still fail and report the file as too large.
                 FileSizeLimit limit(300 * 1024);
                 EXPECT_THROW(writeStreamedTable(book), XlsError);
             }
             saveFails(book, target, tooLarge);
         }},
        {"disk full while putting the file together",
         [&](XlsWorkbook& book) {
             writeStreamedTable(book);
             // Here the table is written without a limit, and the 400 KiB limit stays in force for
             // both saves. The save over anterior.xls must fail without touching it.
             FileSizeLimit limit(400 * 1024);
             saveFails(book, target, tooLarge);
             saveFails(book, kept, tooLarge);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh workbook, so one case's failure does not carry into the
        // next.
        XlsWorkbook book;
        c.fail(book);
        // Nothing under the name, the file that was there as it was, and no
        // temporary file left beside them.
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("anterior.xls")});
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("antes"));
    }
}

} // namespace
