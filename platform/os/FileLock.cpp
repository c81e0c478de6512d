/*
 * Takes an exclusive, non-blocking flock on a descriptor that the object keeps open; the lock
 * lasts as long as that descriptor, so Unlock and the destructor release it by closing it.
 */
#include "FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace os {

FileLock::~FileLock()
{
    Unlock();
}

bool FileLock::TryLock(const QString& path, bool create, QString* error)
{
    Unlock();
    // Read access is enough for flock; O_CLOEXEC keeps started programs from inheriting the
    // descriptor and with it the lock.
    const int flags = O_RDONLY | O_CLOEXEC | (create ? O_CREAT : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    int code = 0;
    if (fd < 0) {
        code = errno;
    } else {
        int rc;
        // flock is tried again when a signal interrupts it.
        do
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            m_fd = fd;
            return true;
        }
        // errno is read before close can change it; a lock held elsewhere gives EWOULDBLOCK.
        code = errno;
        ::close(fd);
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

void FileLock::Unlock()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing the only descriptor releases the lock
        m_fd = -1;
    }
}

} // namespace os
