/*
 * Implements POSIX file operations over raw descriptors held by the Fd guard, each reporting
 * failure as false with strerror text through fail. CopyFileSynced reads the source in 1 MiB
 * chunks into an exclusively created hidden temporary beside the target, syncs it and renames it
 * over the target. RenameNoReplace moves without replacing, falling back to link and unlink. Both
 * sync the folders they change through SyncFolder so the new names last.
 */
#include "FileOps.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace os {

namespace {

constexpr qint64 kChunk = 1 << 20;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool fail(QString* error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

// Owns one descriptor and closes it on destruction or move-assignment; close() clears it first, so
// it is never closed twice.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            close();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        // An empty guard closes successfully.
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// write may take fewer bytes than asked; the loop goes on from where it stopped and retries on
// EINTR.
bool writeAll(int fd, const char* p, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= n;
    }
    return true;
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

bool SyncFolder(const QString& folder)
{
    Fd fd(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

bool CopyFileSynced(const QString& source, const QString& target, const CopyProgress& progress, QString* error)
{
    Fd in(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return fail(error, errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return fail(error, errno);
    // A folder is refused with EISDIR, any other file that is not regular with EINVAL.
    if (!S_ISREG(st.st_mode))
        return fail(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);

    const QFileInfo targetInfo(target);
    QByteArray temp;
    Fd out;
    for (int attempt = 0; attempt < 20 && out.get() < 0; ++attempt) {
        temp = native(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() + QLatin1Char('.')
                      + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part"));
        out = Fd(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (out.get() < 0 && errno != EEXIST)
            break;
    }
    if (out.get() < 0)
        return fail(error, errno);

    auto abandon = [&](int code) {
        out.close();
        ::unlink(temp.constData());
        return fail(error, code);
    };

    QByteArray buffer(kChunk, Qt::Uninitialized);
    // The size from fstat only feeds progress; the loop copies until read returns 0.
    const qint64 total = st.st_size;
    qint64 copied = 0;
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), size_t(buffer.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        if (n == 0)
            break;
        if (!writeAll(out.get(), buffer.constData(), n))
            return abandon(errno);
        copied += n;
        if (progress && !progress(copied, total))
            return abandon(ECANCELED);
    }
    // st_mode & 07777 keeps the permission, setuid, setgid and sticky bits; the data is synced
    // before the rename so the target never names an incomplete file.
    if (::fchmod(out.get(), st.st_mode & 07777) != 0 || ::fsync(out.get()) != 0)
        return abandon(errno);
    // close can report a delayed write error, so its result counts.
    if (!out.close()) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(error, code);
    }
    if (::rename(temp.constData(), native(target).constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(error, code);
    }
    // Makes the rename itself durable; a failed folder sync does not fail the copy.
    SyncFolder(targetInfo.absolutePath());
    return true;
}

bool RenameNoReplace(const QString& source, const QString& target, QString* error)
{
    const QByteArray from = native(source);
    const QByteArray to = native(target);
    // RENAME_NOREPLACE makes the existence check and the move one step.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        // EINVAL or ENOSYS mean the flag is not supported here; any other error, EEXIST included,
        // is final.
        if (errno != EINVAL && errno != ENOSYS)
            return fail(error, errno);
        // File systems without the flag: a hard link cannot replace either.
        if (::link(from.constData(), to.constData()) != 0)
            return fail(error, errno);
        // When the source cannot be unlinked, the new link is removed so the file keeps a single
        // name.
        if (::unlink(from.constData()) != 0) {
            const int code = errno;
            ::unlink(to.constData());
            return fail(error, code);
        }
    }
    SyncFolder(folderOf(target));
    if (folderOf(source) != folderOf(target))
        SyncFolder(folderOf(source));
    return true;
}

std::optional<quint64> FreeDiskSpace(const QString& path)
{
    struct statvfs vfs {};
    if (::statvfs(native(path).constData(), &vfs) != 0)
        return std::nullopt;
    // f_bavail leaves out blocks reserved for root; times the fragment size it gives bytes.
    return quint64(vfs.f_bavail) * quint64(vfs.f_frsize);
}

} // namespace os
