#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace os {

// Hands documents and programs to the desktop. Replaceable so that tests record
// what would have been opened instead of opening it.
class Shell {
public:
    virtual ~Shell() = default;

    // What runs when the desktop finds, after OpenDocument answered, that
    // nothing can open the document: the desktop's own reason.
    using OpenFailed = std::function<void(const QString& reason)>;

    // Opens a file (a plain path) or a URL ("mailto:", "http:", "file:", ...)
    // with the desktop's handler for it. False when it could not be handed
    // to the desktop at all. The desktop may still find no program for it:
    // then `failed` runs later, on this thread, from its event loop.
    virtual bool OpenDocument(const QString& target, const OpenFailed& failed = {}) = 0;
    // Starts a program that outlives this one. An empty working folder keeps
    // the current one. False when the program could not be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments,
                               const QString& workingFolder = QString()) = 0;
};

// The real desktop: xdg-open, whose exit status tells whether a program took
// the document (QDesktopServices when there is no xdg-open), and QProcess.
class DesktopShell : public Shell {
public:
    bool OpenDocument(const QString& target, const OpenFailed& failed = {}) override;
    bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
};

// Records every request and answers `answer`; installs itself for its lifetime.
class RecordingShell : public Shell {
public:
    struct Request {
        QString target; // the document, or the program
        QStringList arguments;
        QString workingFolder;
        bool detached = false; // StartDetached rather than OpenDocument
        OpenFailed failed;     // what OpenDocument was told to run on a late failure
    };

    RecordingShell();
    ~RecordingShell() override;
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    bool OpenDocument(const QString& target, const OpenFailed& failed = {}) override;
    bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) override;

    std::vector<Request> requests;
    bool answer = true;

private:
    Shell* m_previous;
};

Shell& CurrentShell();
// Installs a replacement (not owned; nullptr puts the desktop back) and
// returns the previous one.
Shell* SetShell(Shell* shell);

} // namespace os
