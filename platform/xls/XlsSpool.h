#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Bytes written once, in order, and read back at the end: the cell records of
// a sheet, the shared strings. Up to one block is held in memory; beyond it
// the bytes go on to a temporary file that has no name (in the folder for
// temporary files, $TMPDIR or /tmp), so a long sheet costs one block of
// memory whatever its length, and nothing is left behind whatever happens.
// Internal to the writer.
class XlsSpool {
public:
    static constexpr qsizetype Block = 1 << 20;

    XlsSpool();
    ~XlsSpool();
    XlsSpool(const XlsSpool&) = delete;
    XlsSpool& operator=(const XlsSpool&) = delete;

    // Room for n more bytes (n <= Block) at the end, to be filled by the
    // caller before the next call. Throws XlsError when the temporary file
    // cannot be made or written; the spool keeps failing afterwards.
    char* grow(qsizetype n)
    {
        if (m_used + n > Block)
            flush();
        char* p = m_block.get() + m_used;
        m_used += n;
        return p;
    }
    void append(const char* data, qsizetype n);
    void append(const QByteArray& data) { append(data.constData(), data.size()); }

    qint64 size() const { return m_flushed + m_used; }
    bool empty() const { return size() == 0; }
    // Why the spool could not be written; empty while it could.
    const QString& error() const { return m_error; }

    // Hands the bytes in order, in pieces of at most a block, to sink, which
    // answers false to stop. Answers false when sink stopped or the file
    // could not be read back (error() then says why).
    bool copyTo(const std::function<bool(const char*, qsizetype)>& sink);
    // The whole content in memory.
    QByteArray readAll();
    void clear();

private:
    void flush();
    void writeOut(const char* data, qsizetype n);

    std::unique_ptr<char[]> m_block;
    qsizetype m_used = 0;
    qint64 m_flushed = 0;
    int m_fd = -1;
    QString m_error;
};
