#pragma once

#include <QByteArray>
#include <QString>

#include <cstring>

// Little-endian record building for the workbook stream. Internal to the
// writer; nothing outside platform/xls includes it.
namespace biff {

// Largest data part of one record; longer data goes on in CONTINUE records.
inline constexpr int MaxRecordData = 8224;

namespace rec {
inline constexpr quint16 Bof = 0x0809;
inline constexpr quint16 Eof = 0x000A;
inline constexpr quint16 Codepage = 0x0042;
inline constexpr quint16 Window1 = 0x003D;
inline constexpr quint16 DateMode = 0x0022;
inline constexpr quint16 Font = 0x0031;
inline constexpr quint16 Format = 0x041E;
inline constexpr quint16 Xf = 0x00E0;
inline constexpr quint16 Style = 0x0293;
inline constexpr quint16 BoundSheet = 0x0085;
inline constexpr quint16 Sst = 0x00FC;
inline constexpr quint16 Continue = 0x003C;
inline constexpr quint16 ExtSst = 0x00FF;
inline constexpr quint16 ColInfo = 0x007D;
inline constexpr quint16 Dimensions = 0x0200;
inline constexpr quint16 Window2 = 0x023E;
inline constexpr quint16 LabelSst = 0x00FD;
inline constexpr quint16 Number = 0x0203;
inline constexpr quint16 Rk = 0x027E;
inline constexpr quint16 Blank = 0x0201;
inline constexpr quint16 MergedCells = 0x00E5;
} // namespace rec

inline void put16(char* p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

inline void put32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

inline quint16 get16(const char* p)
{
    return quint16(quint8(p[0]) | (quint16(quint8(p[1])) << 8));
}

// True when every character fits one byte, so the text can be stored
// "compressed" (Latin-1) instead of as UTF-16.
inline bool fitsLatin1(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Appends characters [from, from + count) of s, one byte each or UTF-16LE.
inline void appendChars(QByteArray& out, const QString& s, qsizetype from, qsizetype count, bool wide)
{
    const QChar* c = s.constData() + from;
    if (!wide) {
        const qsizetype at = out.size();
        out.resize(at + count);
        char* p = out.data() + at;
        for (qsizetype i = 0; i < count; ++i)
            p[i] = char(c[i].unicode());
    } else {
        const qsizetype at = out.size();
        out.resize(at + 2 * count);
        char* p = out.data() + at;
        for (qsizetype i = 0; i < count; ++i)
            put16(p + 2 * i, c[i].unicode());
    }
}

// A growing stream of records. begin() opens a record, end() writes its length.
class RecordWriter {
public:
    explicit RecordWriter(QByteArray& out) : m_out(out) {}

    void begin(quint16 type)
    {
        m_start = m_out.size();
        char h[4];
        put16(h, type);
        put16(h + 2, 0);
        m_out.append(h, 4);
    }
    void end()
    {
        const qsizetype length = m_out.size() - m_start - 4;
        Q_ASSERT(length <= MaxRecordData);
        put16(m_out.data() + m_start + 2, quint16(length));
    }
    // Bytes of data the open record can still take.
    int room() const { return MaxRecordData - int(m_out.size() - m_start - 4); }
    // Stream position of the open record's header.
    qsizetype recordStart() const { return m_start; }
    qsizetype pos() const { return m_out.size(); }

    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        put16(b, v);
        m_out.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        put32(b, v);
        m_out.append(b, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        u32(quint32(bits & 0xFFFFFFFFu));
        u32(quint32(bits >> 32));
    }
    void zeros(int n) { m_out.append(n, '\0'); }
    void chars(const QString& s, qsizetype from, qsizetype count, bool wide)
    {
        appendChars(m_out, s, from, count, wide);
    }
    // Short unicode string: 1-byte length, flags, characters.
    void shortString(const QString& s)
    {
        const bool wide = !fitsLatin1(s);
        u8(quint8(s.size()));
        u8(wide ? 1 : 0);
        chars(s, 0, s.size(), wide);
    }
    // Unicode string with a 2-byte length.
    void string16(const QString& s)
    {
        const bool wide = !fitsLatin1(s);
        u16(quint16(s.size()));
        u8(wide ? 1 : 0);
        chars(s, 0, s.size(), wide);
    }

private:
    QByteArray& m_out;
    qsizetype m_start = 0;
};

inline void writeBof(RecordWriter& w, quint16 substream)
{
    w.begin(rec::Bof);
    w.u16(0x0600); // BIFF8
    w.u16(substream);
    w.u16(0x0DBB); // build and year of the writing application, as Excel 97
    w.u16(0x07CC);
    w.u32(0);
    w.u32(0x0006); // lowest BIFF version that can read the file
    w.end();
}

inline void writeEof(RecordWriter& w)
{
    w.begin(rec::Eof);
    w.end();
}

inline constexpr quint16 SubstreamGlobals = 0x0005;
inline constexpr quint16 SubstreamWorksheet = 0x0010;

} // namespace biff
