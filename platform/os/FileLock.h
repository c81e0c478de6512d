#pragma once

#include <QString>

namespace os {

// Holds an exclusive advisory lock (flock) on a file while it lives. Another
// holder, in this process or another, cannot take the lock meanwhile; a
// program that does not ask for the lock is not stopped by it.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting. False, with the system's text in
    // *error, when the file cannot be opened (or created, with `create`) or
    // another holder has the lock. A lock already held is released first.
    bool TryLock(const QString& path, bool create = false, QString* error = nullptr);
    void Unlock();
    bool Locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace os
