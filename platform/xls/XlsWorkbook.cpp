#include "XlsWorkbook.h"

#include "BiffBuffer.h"
#include "SystemReason.h"

#include <QFile>
#include <QFileInfo>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Number formats every reader knows by index; anything else is written as a
// FORMAT record of its own.
int builtinNumberFormat(const QString& code)
{
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return 0;
    if (code == QLatin1String("0"))
        return 1;
    if (code == QLatin1String("0.00"))
        return 2;
    if (code == QLatin1String("#,##0"))
        return 3;
    if (code == QLatin1String("#,##0.00"))
        return 4;
    return -1;
}

constexpr int FirstCustomNumberFormat = 164;
constexpr int FirstCustomFont = 5; // the file format has no font number 4
constexpr int StandardXfs = 16;
// Excel 97 refuses workbooks with more cell formats than about 4,000.
constexpr int MaxXfs = 4000;

void writeFont(biff::RecordWriter& w, bool bold, quint16 colour)
{
    w.begin(biff::rec::Font);
    w.u16(200); // 10 points, in twips
    w.u16(bold ? 1 : 0); // older readers take bold from this flag, newer ones from the weight
    w.u16(colour);
    w.u16(bold ? 700 : 400);
    w.u16(0); // no super- or subscript
    w.u8(0);  // no underline
    w.u8(2);  // swiss family
    w.u8(0);  // ANSI character set
    w.u8(0);
    w.shortString(QStringLiteral("Arial"));
    w.end();
}

void writeXf(biff::RecordWriter& w, quint16 font, quint16 format, bool style, quint8 usedAttributes)
{
    w.begin(biff::rec::Xf);
    w.u16(font);
    w.u16(format);
    w.u16(style ? 0xFFF5 : 0x0001); // style XF without parent / locked cell of the Normal style
    w.u8(0x20);                     // general alignment, bottom
    w.u8(0);
    w.u8(0);
    w.u8(usedAttributes);
    w.u32(0);      // no borders
    w.u32(0);      // no fill
    w.u16(0x20C0); // pattern colours: automatic
    w.end();
}

QString systemError(int error)
{
    return SystemReason(error);
}

// libgsf's file errors carry the system's text.
QString gsfError(GsfOutput* output)
{
    const GError* e = output ? gsf_output_error(output) : nullptr;
    return e && e->message ? SystemReason(QString::fromUtf8(e->message)) : QStringLiteral("error de escritura");
}

// Writes the stream into an OLE2 compound file on an open temporary file.
class CompoundFile {
public:
    CompoundFile(const QByteArray& tempName, FILE* file)
    {
        static std::once_flag once;
        std::call_once(once, [] { gsf_init(); });
        m_sink = gsf_output_stdio_new_FILE(tempName.constData(), file, TRUE);
        if (m_sink)
            m_ole = gsf_outfile_msole_new(m_sink);
        if (m_ole)
            m_stream = gsf_outfile_new_child(m_ole, "Workbook", FALSE);
    }
    ~CompoundFile()
    {
        // After a failure: close quietly so that libgsf lets go of the file.
        if (m_stream && !gsf_output_is_closed(m_stream))
            close();
        if (m_stream)
            g_object_unref(m_stream);
        if (m_ole)
            g_object_unref(m_ole);
        if (m_sink)
            g_object_unref(m_sink);
    }
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    QString error() const
    {
        if (!m_stream)
            return QStringLiteral("no pudo crearse el contenedor OLE2");
        if (gsf_output_error(m_stream))
            return gsfError(m_stream);
        if (gsf_output_error(GSF_OUTPUT(m_ole)))
            return gsfError(GSF_OUTPUT(m_ole));
        return gsfError(m_sink);
    }
    bool ready() const { return m_stream != nullptr; }
    bool write(const char* data, qsizetype n)
    {
        return n == 0 || gsf_output_write(m_stream, size_t(n), reinterpret_cast<const guint8*>(data));
    }
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    // Finishes the stream, then the directory of the compound file.
    bool close()
    {
        bool ok = gsf_output_close(m_stream);
        if (!gsf_output_is_closed(GSF_OUTPUT(m_ole)))
            ok = gsf_output_close(GSF_OUTPUT(m_ole)) && ok;
        if (!gsf_output_is_closed(m_sink))
            ok = gsf_output_close(m_sink) && ok;
        return ok;
    }

private:
    GsfOutput* m_sink = nullptr;
    GsfOutfile* m_ole = nullptr;
    GsfOutput* m_stream = nullptr;
};

// A temporary file next to the target; removed unless committed.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString& target)
    {
        const QFileInfo info(target);
        m_name = QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName()
                                   + QLatin1String(".XXXXXX"));
        const int fd = mkstemp(m_name.data());
        if (fd < 0) {
            m_error = errno;
            m_name.clear();
            return;
        }
        // mkstemp makes the file private; the saved file gets the usual mode.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        m_file = fdopen(fd, "wb");
        if (!m_file) {
            m_error = errno;
            ::close(fd);
        }
    }
    ~TemporaryFile()
    {
        if (m_file)
            std::fclose(m_file);
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    FILE* file() const { return m_file; }
    const QByteArray& name() const { return m_name; }
    int error() const { return m_error; }

    // Flushes to disk and closes; false with error() set on failure.
    bool finish()
    {
        FILE* f = m_file;
        m_file = nullptr;
        bool ok = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
        if (!ok)
            m_error = errno;
        if (std::fclose(f) != 0 && ok) {
            m_error = errno;
            ok = false;
        }
        return ok;
    }
    bool commit(const QString& target)
    {
        if (std::rename(m_name.constData(), QFile::encodeName(target).constData()) != 0) {
            m_error = errno;
            return false;
        }
        m_name.clear();
        return true;
    }

private:
    QByteArray m_name;
    FILE* m_file = nullptr;
    int m_error = 0;
};

} // namespace

XlsWorkbook::XlsWorkbook()
{
    // The string table's first record, its counts written at the end.
    m_sstOpen.resize(12);
    biff::put16(m_sstOpen.data(), biff::rec::Sst);
    std::memset(m_sstOpen.data() + 2, 0, 10);
}

XlsWorkbook::~XlsWorkbook() = default;

XlsSheet& XlsWorkbook::addSheet(const QString& name)
{
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    bool valid = !name.isEmpty() && name.size() <= MaxSheetNameLength && !name.startsWith(QLatin1Char('\''))
                 && !name.endsWith(QLatin1Char('\''));
    for (QChar c : name)
        valid = valid && !forbidden.contains(c) && c.unicode() >= 0x20;
    if (!valid)
        throw XlsError(QStringLiteral("\"%1\" no es un nombre válido para una hoja de Excel (hasta %2 caracteres, "
                                      "sin : \\ / ? * [ ]).")
                           .arg(name)
                           .arg(MaxSheetNameLength));
    for (const auto& sheet : m_sheets)
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0)
            throw XlsError(QStringLiteral("El libro ya tiene una hoja llamada \"%1\".").arg(name));
    m_sheets.push_back(std::unique_ptr<XlsSheet>(new XlsSheet(*this, name)));
    return *m_sheets.back();
}

XlsFormat XlsWorkbook::addFormat(const XlsStyle& style)
{
    int format = builtinNumberFormat(style.numberFormat);
    if (format < 0) {
        if (style.numberFormat.size() > 255)
            throw XlsError(QStringLiteral("El formato numérico \"%1\" es demasiado largo.").arg(style.numberFormat));
        qsizetype at = m_numberFormats.indexOf(style.numberFormat);
        if (at < 0) {
            m_numberFormats.append(style.numberFormat);
            at = m_numberFormats.size() - 1;
        }
        format = FirstCustomNumberFormat + int(at);
    }

    int font = 0;
    const quint16 colour = quint16(style.fontColour);
    if (style.bold || style.fontColour != XlsColour::Automatic) {
        qsizetype at = 0;
        while (at < m_fonts.size() && (m_fonts[at].bold != style.bold || m_fonts[at].colour != colour))
            ++at;
        if (at == m_fonts.size())
            m_fonts.append({style.bold, colour});
        font = FirstCustomFont + int(at);
    }

    if (font == 0 && format == 0)
        return XlsFormat();
    qsizetype at = 0;
    while (at < m_xfs.size() && (m_xfs[at].font != font || m_xfs[at].format != format))
        ++at;
    if (at == m_xfs.size()) {
        if (StandardXfs + m_xfs.size() >= MaxXfs)
            throw XlsError(QStringLiteral("El libro tiene demasiados formatos de celda distintos."));
        m_xfs.append({quint16(font), quint16(format)});
    }
    return XlsFormat(quint16(StandardXfs + at));
}

namespace {

// A quick 64-bit hash of a text's UTF-16 code units (multiply and fold, eight
// bytes a step). The texts are the program's own data, so no seed is needed.
size_t textHash(const QString& text)
{
    const char* p = reinterpret_cast<const char*>(text.constData());
    size_t n = size_t(text.size()) * 2;
    quint64 h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        quint64 v;
        std::memcpy(&v, p, 8);
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    quint64 v = 0;
    std::memcpy(&v, p, n);
    h = (h ^ v) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return size_t(h);
}

} // namespace

quint32 XlsWorkbook::stringIndex(const QString& text)
{
    TextKey key{text, textHash(text)};
    const auto it = m_stringIndex.constFind(key);
    if (it != m_stringIndex.constEnd())
        return it.value();
    // Entered only once in the table: encoding may fail on a full disk.
    const quint32 index = appendString(text);
    m_stringIndex.insert(std::move(key), index);
    return index;
}

void XlsWorkbook::nextSharedStringRecord()
{
    biff::put16(m_sstOpen.data() + 2, quint16(m_sstOpen.size() - 4));
    if (m_sstDone == 0)
        m_sstFirst = m_sstOpen;
    else
        m_sstRest.append(m_sstOpen);
    m_sstDone += m_sstOpen.size();
    m_sstOpen.resize(4);
    biff::put16(m_sstOpen.data(), biff::rec::Continue);
}

quint32 XlsWorkbook::appendString(const QString& s)
{
    if (m_stringCount == 0xFFFFFFFFu)
        throw XlsError(QStringLiteral("El libro tiene demasiados textos."));
    const bool wide = !biff::fitsLatin1(s);
    const int charSize = wide ? 2 : 1;
    auto room = [this] { return biff::MaxRecordData - int(m_sstOpen.size() - 4); };
    // A string's length and flags never split from its first character.
    if (room() < 3 + charSize)
        nextSharedStringRecord();
    if (m_stringCount % SstMarkEvery == 0)
        m_sstMarks.push_back({m_sstDone + m_sstOpen.size(), quint16(m_sstOpen.size())});
    char h[3];
    biff::put16(h, quint16(s.size()));
    h[2] = wide ? 1 : 0;
    m_sstOpen.append(h, 3);
    qsizetype done = 0;
    while (done < s.size()) {
        qsizetype count = std::min<qsizetype>(room() / charSize, s.size() - done);
        // Keep surrogate pairs whole, so that each piece decodes alone.
        if (count > 0 && done + count < s.size() && s.at(done + count - 1).isHighSurrogate())
            --count;
        if (count == 0) {
            // The characters go on in a CONTINUE record that starts with the
            // flags byte again.
            nextSharedStringRecord();
            m_sstOpen.append(char(wide ? 1 : 0));
            continue;
        }
        biff::appendChars(m_sstOpen, s, done, count, wide);
        done += count;
    }
    return m_stringCount++;
}

void XlsWorkbook::finishSharedStrings(quint32 labelTotal)
{
    biff::put16(m_sstOpen.data() + 2, quint16(m_sstOpen.size() - 4));
    char* sst = m_sstDone == 0 ? m_sstOpen.data() : m_sstFirst.data();
    biff::put32(sst + 4, labelTotal);
    biff::put32(sst + 8, m_stringCount);
}

QByteArray XlsWorkbook::globalsEnd(qint64 sstStart) const
{
    QByteArray out;
    biff::RecordWriter w(out);
    // Readers find every bucket-th string through EXTSST without reading the
    // whole table; at most 128 buckets, each a multiple of the marks taken.
    quint32 bucket = std::max<quint32>(SstMarkEvery, (m_stringCount + 127) / 128);
    bucket = (bucket + SstMarkEvery - 1) / SstMarkEvery * SstMarkEvery;
    w.begin(biff::rec::ExtSst);
    w.u16(quint16(bucket));
    for (quint32 i = 0; i < m_stringCount; i += bucket) {
        const SstMark& m = m_sstMarks[i / SstMarkEvery];
        w.u32(quint32(sstStart + m.streamPos));
        w.u16(m.recordOffset);
        w.u16(0);
    }
    w.end();
    biff::writeEof(w);
    return out;
}

QByteArray XlsWorkbook::globals(std::vector<qsizetype>& sheetOffsetFields) const
{
    QByteArray out;
    biff::RecordWriter w(out);
    biff::writeBof(w, biff::SubstreamGlobals);

    w.begin(biff::rec::Codepage);
    w.u16(1200); // texts are Unicode
    w.end();

    w.begin(biff::rec::Window1);
    w.u16(0x01E0);
    w.u16(0x005A);
    w.u16(0x3FCF);
    w.u16(0x2A4E);
    w.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
    w.u16(0);      // active sheet
    w.u16(0);      // first visible tab
    w.u16(1);      // selected sheets
    w.u16(0x0258); // tab bar width
    w.end();

    w.begin(biff::rec::DateMode);
    w.u16(0); // dates count from 1900
    w.end();

    for (int i = 0; i < 4; ++i)
        writeFont(w, false, quint16(XlsColour::Automatic));
    for (const FontKey& f : m_fonts)
        writeFont(w, f.bold, f.colour);

    for (qsizetype i = 0; i < m_numberFormats.size(); ++i) {
        w.begin(biff::rec::Format);
        w.u16(quint16(FirstCustomNumberFormat + i));
        w.string16(m_numberFormats[i]);
        w.end();
    }

    // The sixteen XFs every workbook has: the Normal style, fourteen
    // built-in styles and the default cell format.
    writeXf(w, 0, 0, true, 0);
    for (int i = 1; i < 15; ++i)
        writeXf(w, i <= 2 ? 1 : i <= 4 ? 2 : 0, 0, true, 0xF4);
    writeXf(w, 0, 0, false, 0);
    for (const XfKey& xf : m_xfs)
        writeXf(w, xf.font, xf.format, false, quint8((xf.format ? 0x04 : 0) | (xf.font ? 0x08 : 0)));

    w.begin(biff::rec::Style);
    w.u16(0x8000); // built-in style on XF 0
    w.u8(0);       // Normal
    w.u8(0xFF);
    w.end();

    for (const auto& sheet : m_sheets) {
        w.begin(biff::rec::BoundSheet);
        sheetOffsetFields.push_back(w.pos());
        w.u32(0); // stream position of the sheet's BOF, filled in later
        w.u8(0);  // visible
        w.u8(0);  // worksheet
        w.shortString(sheet->name());
        w.end();
    }
    return out;
}

void XlsWorkbook::save(const QString& path)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    auto fail = [&](const QString& reason) {
        return XlsError(QStringLiteral("No pudo guardarse el archivo \"%1\": %2.").arg(target, reason));
    };
    if (m_sheets.empty())
        throw fail(QStringLiteral("el libro no tiene hojas"));
    // A workbook whose temporary files failed has lost cells.
    if (!m_sstRest.error().isEmpty())
        throw fail(m_sstRest.error());
    for (const auto& sheet : m_sheets)
        if (!sheet->m_cells.error().isEmpty())
            throw fail(sheet->m_cells.error());

    quint32 labels = 0;
    for (const auto& sheet : m_sheets) {
        sheet->sortCells();
        labels += quint32(sheet->labelCount());
    }
    finishSharedStrings(labels);
    std::vector<qsizetype> offsetFields;
    QByteArray book = globals(offsetFields);
    const QByteArray bookEnd = globalsEnd(book.size());
    std::vector<QByteArray> heads, tails;
    quint64 pos = quint64(book.size()) + quint64(sharedStringsSize()) + quint64(bookEnd.size());
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (pos > 0xFFFFFFFFu)
            throw fail(QStringLiteral("el libro supera el tamaño que admite el formato"));
        biff::put32(book.data() + offsetFields[i], quint32(pos));
        heads.push_back(m_sheets[i]->head());
        tails.push_back(m_sheets[i]->tail(i == 0));
        pos += quint64(heads.back().size()) + quint64(m_sheets[i]->m_cells.size()) + quint64(tails.back().size());
    }
    if (pos > 0xFFFFFFFFu)
        throw fail(QStringLiteral("el libro supera el tamaño que admite el formato"));

    // The rename below would replace a file marked read-only (a folder we may
    // write lets it): such a file is refused as the user's own would be.
    const QFileInfo existing(target);
    if (existing.exists() && (!existing.isWritable()
                              || !(existing.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther))))
        throw fail(QStringLiteral("el archivo es de solo lectura"));

    TemporaryFile temp(target);
    if (!temp.file())
        throw fail(systemError(temp.error()));
    {
        CompoundFile ole(temp.name(), temp.file());
        if (!ole.ready())
            throw fail(ole.error());
        // The parts kept in temporary files are copied in blocks.
        QString spoolError;
        auto copy = [&](XlsSpool& spool) {
            const bool ok = spool.copyTo([&](const char* data, qsizetype n) { return ole.write(data, n); });
            if (!ok && !spool.error().isEmpty())
                spoolError = spool.error();
            return ok;
        };
        bool ok = ole.write(book) && ole.write(m_sstFirst) && copy(m_sstRest) && ole.write(m_sstOpen)
                  && ole.write(bookEnd);
        for (size_t i = 0; ok && i < m_sheets.size(); ++i)
            ok = ole.write(heads[i]) && copy(m_sheets[i]->m_cells) && ole.write(tails[i]);
        if (!ok && !spoolError.isEmpty())
            throw fail(spoolError);
        if (!ok || !ole.close())
            throw fail(ole.error());
    }
    if (!temp.finish() || !temp.commit(target))
        throw fail(systemError(temp.error()));
}
