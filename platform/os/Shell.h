#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace os {

// Hands documents and programs to the desktop. Replaceable so that tests record
// what would have been opened instead of opening it.
class Shell {
public:
    virtual ~Shell() = default;

    // Opens a file (a plain path) or a URL ("mailto:", "http:", "file:", ...)
    // with the desktop's handler for it. False when no handler took it.
    virtual bool OpenDocument(const QString& target) = 0;
    // Starts a program that outlives this one. An empty working folder keeps
    // the current one. False when the program could not be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments,
                               const QString& workingFolder = QString()) = 0;
};

// The real desktop: QDesktopServices and QProcess.
class DesktopShell : public Shell {
public:
    bool OpenDocument(const QString& target) override;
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
    };

    RecordingShell();
    ~RecordingShell() override;
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    bool OpenDocument(const QString& target) override;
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
