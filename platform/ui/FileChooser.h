#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

// File and folder choosers. Replaceable so that tests answer them from a
// script and see what was asked.
struct FileRequest {
    enum Kind { OpenFile, SaveFile, Folder };
    Kind kind = OpenFile;
    QString caption;
    QString folder;        // where the chooser starts, or a proposed file name
    QString filter;        // "Excel (*.xls);;Todos (*)"; unused for folders
    QString defaultSuffix; // added to a typed name without one when saving ("xls")
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen path, or empty when the user cancelled.
    virtual QString Choose(const FileRequest& request) = 0;
};

class QFileDialog;
class QWidget;

// QFileDialog on a visible GUI; without one, logs the request and cancels.
class DialogFileChooser : public FileChooser {
public:
    QString Choose(const FileRequest& request) override;
};

// The dialog DialogFileChooser runs for a request, owned by `owner`: Qt's own
// file dialog (the same on every desktop), its file list showing when a file
// was last changed in the program's date format rather than the system's,
// whose month names may be English. The caller owns it.
QFileDialog* CreateFileDialog(const FileRequest& request, QWidget* owner);

// Answers from a script (an empty answer is a cancel; so is a request with no
// answer left) and records the requests; installs itself for its lifetime.
class ScriptedFileChooser : public FileChooser {
public:
    ScriptedFileChooser();
    ~ScriptedFileChooser() override;
    ScriptedFileChooser(const ScriptedFileChooser&) = delete;
    ScriptedFileChooser& operator=(const ScriptedFileChooser&) = delete;

    void Answer(const QString& path) { m_script.push_back(path); }
    QString Choose(const FileRequest& request) override;

    std::vector<FileRequest> requests;

private:
    std::deque<QString> m_script;
    FileChooser* m_previous;
};

FileChooser& CurrentFileChooser();
// Installs a replacement (not owned; nullptr puts the dialogs back) and
// returns the previous one.
FileChooser* SetFileChooser(FileChooser* chooser);

// The three choosers. A request without a folder, or with only a proposed
// file name, starts in the folder of the last file chosen in this session,
// else in the user's documents folder, else in the home folder.
QString ChooseOpenFile(const QString& caption, const QString& folder, const QString& filter);
QString ChooseSaveFile(const QString& caption, const QString& folder, const QString& filter,
                       const QString& defaultSuffix = QString());
QString ChooseFolder(const QString& caption, const QString& folder);
// Where a chooser without a folder starts (see above).
QString StartFolder();
// Forgets the last folder used (tests start from a clean session).
void ForgetLastFolder();
