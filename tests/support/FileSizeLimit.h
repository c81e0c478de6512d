#pragma once

#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

// While it lives, no file of this process can grow beyond `bytes`: a write
// past it fails with EFBIG ("File too large"), as a full disk fails with
// ENOSPC, without privileges or a small file system. SIGXFSZ, which would
// end the process, is ignored meanwhile. Set it after starting child
// processes (they inherit it) and only in tests that write no database.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            throw std::runtime_error("getrlimit failed");
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0)
            throw std::runtime_error("setrlimit failed");
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
