#pragma once

#include "XlsFormat.h"
#include "XlsSheet.h"
#include "XlsSpool.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// An Excel 97 workbook (.xls, BIFF8 records in the "Workbook" stream of an
// OLE2 compound file): sheets of text and number cells, number formats, bold
// or coloured fonts, merged ranges and column widths. Cells and texts are
// encoded as they are written and, past a block of memory each, kept in
// temporary files (XlsSpool), so that a workbook of any length costs little
// memory; save() puts the file together from them.
//
//     XlsWorkbook book;
//     XlsFormat money = book.addFormat({QStringLiteral("#,##0.00")});
//     XlsSheet& sheet = book.addSheet(QStringLiteral("Artículos"));
//     sheet.writeText(0, 0, QStringLiteral("Código"));
//     sheet.writeNumber(1, 1, 12.5, money);
//     book.save(path);
//
// Texts go to the shared string table once each, one byte per character when
// they fit Latin-1 and as UTF-16 otherwise.
//
// Writing a cell may throw XlsError when the temporary file cannot be written
// (disk full, no folder for temporary files); the workbook then cannot be
// saved any more, and save() says why.
class XlsWorkbook {
public:
    // Longest sheet name the file format allows.
    static constexpr int MaxSheetNameLength = 31;

    XlsWorkbook();
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    // Appends a sheet; the reference stays valid as long as the workbook.
    // The first sheet is the one shown when the file is opened. Throws
    // XlsError for a name that is empty, longer than MaxSheetNameLength,
    // holds one of : \ / ? * [ ], starts or ends with an apostrophe, or
    // repeats another sheet's name (case-insensitively).
    XlsSheet& addSheet(const QString& name);
    int sheetCount() const { return int(m_sheets.size()); }
    XlsSheet& sheet(int index) { return *m_sheets.at(index); }

    // Registers a style and returns its handle; the same style gives the same
    // handle. Throws XlsError for a number format longer than 255 characters
    // and past the 4,000 distinct formats Excel 97 accepts.
    XlsFormat addFormat(const XlsStyle& style);

    // Writes the workbook to path. The file is first written under a
    // temporary name in the same folder and then renamed over path, so path
    // is either the complete new file or untouched. Throws XlsError with the
    // reason when the workbook has no sheet or the file cannot be written;
    // no temporary file is left behind.
    void save(const QString& path);

private:
    friend class XlsSheet;

    struct FontKey {
        bool bold;
        quint16 colour;
    };
    struct XfKey {
        quint16 font;
        quint16 format;
    };

    // Index of text in the shared string table, adding it when new.
    quint32 stringIndex(const QString& text);
    // Index of text as a new entry of the table, equal entries or not.
    quint32 appendString(const QString& text);
    bool validFormat(XlsFormat format) const { return format.m_xf < 16 + m_xfs.size(); }

    // The workbook globals before the string table; sheetOffsetFields
    // receives where each sheet's stream position goes.
    QByteArray globals(std::vector<qsizetype>& sheetOffsetFields) const;
    // Closes the string table's open record and writes its counts.
    void finishSharedStrings(quint32 labelTotal);
    qint64 sharedStringsSize() const { return m_sstDone + m_sstOpen.size(); }
    // The string table's index (EXTSST) for a table starting at sstStart in
    // the stream, then the globals' EOF.
    QByteArray globalsEnd(qint64 sstStart) const;
    // Starts a CONTINUE record of the string table.
    void nextSharedStringRecord();

    std::vector<std::unique_ptr<XlsSheet>> m_sheets;
    // A text of the shared string table with its hash, worked out once: the
    // general string hash was most of the time of a large export, and the
    // table rehashes every text each time it grows.
    struct TextKey {
        QString text;
        size_t hash;
        friend bool operator==(const TextKey& a, const TextKey& b) { return a.hash == b.hash && a.text == b.text; }
        friend size_t qHash(const TextKey& key, size_t = 0) { return key.hash; }
    };
    QHash<TextKey, quint32> m_stringIndex;

    // The shared string table, encoded as the texts come: its first record
    // (SST) once complete, kept apart so that its counts can be written at
    // the end; the complete CONTINUE records after it; the record being
    // filled. Every SstMarkEvery-th string's position goes to the index.
    static constexpr quint32 SstMarkEvery = 8;
    struct SstMark {
        qint64 streamPos;       // from the start of the SST record
        quint16 recordOffset;   // from the start of its record's header
    };
    QByteArray m_sstFirst;
    XlsSpool m_sstRest;
    QByteArray m_sstOpen;
    qint64 m_sstDone = 0;       // bytes of the complete records
    quint32 m_stringCount = 0;
    std::vector<SstMark> m_sstMarks;
    QList<FontKey> m_fonts;               // fonts after the four default ones
    QList<QString> m_numberFormats;       // custom formats, from index 164 on
    QList<XfKey> m_xfs;                   // cell XFs after the 16 standard ones
};
