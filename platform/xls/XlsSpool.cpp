/*
 * Collects bytes in one in-memory block of Block bytes. When grow finds the block full, flush
 * creates an unnamed temporary file on first use, writes the block out and starts the block over.
 * copyTo reads the file part back with pread and then hands over the block's bytes, which keeps
 * the write order. A failure to create, write or read the file is kept in m_error, so every later
 * flush, copyTo or readAll fails with the same message.
 */
#include "XlsSpool.h"

#include "SystemReason.h"
#include "XlsFormat.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The folder for temporary files; empty when $TMPDIR names none that exists.
QString temporaryFolder()
{
    return QDir::tempPath();
}

QString spoolError(int error)
{
    QString folder = temporaryFolder();
    // The unresolved TMPDIR is used so the message still names the folder that was asked for.
    if (folder.isEmpty())
        folder = qEnvironmentVariable("TMPDIR");
    return QStringLiteral("no pudo escribirse el archivo temporal del libro en \"%1\" (%2)")
        .arg(folder, SystemReason(error));
}

} // namespace

// Blocks of a new spool are taken from the system as they are touched, so an
// unused one costs no memory.
XlsSpool::XlsSpool() : m_block(new char[Block]) {}

XlsSpool::~XlsSpool()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void XlsSpool::append(const char* data, qsizetype n)
{
    while (n > 0) {
        const qsizetype part = std::min(n, Block);
        // grow takes at most Block bytes, so longer data is copied in Block-sized parts.
        std::memcpy(grow(part), data, size_t(part));
        data += part;
        n -= part;
    }
}

void XlsSpool::flush()
{
    // A spool that failed once stays failed, even if the disk has since recovered.
    if (!m_error.isEmpty())
        throw XlsError(m_error);
    if (m_fd < 0) {
        const QString folder = temporaryFolder();
        if (folder.isEmpty()) {
            m_error = spoolError(ENOENT);
            throw XlsError(m_error);
        }
        // mkostemp replaces the XXXXXX in place, so it needs the writable buffer of a QByteArray.
        QByteArray name = QFile::encodeName(folder + QLatin1String("/.xls-spool.XXXXXX"));
        // O_CLOEXEC keeps child processes from inheriting the descriptor.
        m_fd = mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0) {
            m_error = spoolError(errno);
            throw XlsError(m_error);
        }
        // Nameless from now on: the file goes away with the spool, or with
        // the process if it ends first.
        ::unlink(name.constData());
    }
    writeOut(m_block.get(), m_used);
    // m_flushed is the file's length and bounds the read-back in copyTo.
    m_flushed += m_used;
    m_used = 0;
}

void XlsSpool::writeOut(const char* data, qsizetype n)
{
    while (n > 0) {
        const ssize_t done = ::write(m_fd, data, size_t(n));
        // A write interrupted by a signal is retried. A short write continues from where it
        // stopped.
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // A write that returns 0 bytes is reported as a full disk.
            m_error = spoolError(done < 0 ? errno : ENOSPC);
            throw XlsError(m_error);
        }
        data += done;
        n -= done;
    }
}

bool XlsSpool::copyTo(const std::function<bool(const char*, qsizetype)>& sink)
{
    if (!m_error.isEmpty())
        return false;
    if (m_flushed > 0) {
        std::unique_ptr<char[]> buffer(new char[Block]);
        qint64 at = 0;
        while (at < m_flushed) {
            // pread reads at an explicit offset, so the file position left by writing does not
            // matter.
            const ssize_t got = ::pread(m_fd, buffer.get(), size_t(std::min<qint64>(Block, m_flushed - at)), at);
            if (got < 0 && errno == EINTR)
                continue;
            // A read that ends before m_flushed is reported as an I/O error.
            if (got <= 0) {
                m_error = QStringLiteral("no pudo leerse el archivo temporal del libro (%1)")
                              .arg(SystemReason(got < 0 ? errno : EIO));
                return false;
            }
            if (!sink(buffer.get(), got))
                return false;
            at += got;
        }
    }
    return m_used == 0 || sink(m_block.get(), m_used);
}

QByteArray XlsSpool::readAll()
{
    QByteArray all;
    all.reserve(qsizetype(size()));
    if (!copyTo([&](const char* data, qsizetype n) {
            all.append(data, n);
            return true;
        }))
        throw XlsError(m_error);
    return all;
}

// Closing the descriptor discards the unnamed file. m_error is not reset, so a failed spool keeps
// failing.
void XlsSpool::clear()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_flushed = 0;
    m_used = 0;
}
