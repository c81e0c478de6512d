/*
 * Builds the program's file dialogs and sends every file or folder request through a replaceable
 * chooser. CurrentFileChooser answers with the installed chooser, or else with a dialog-based
 * default. ScriptedFileChooser installs itself to answer requests from a queue and puts back the
 * previous chooser when destroyed. ChooseOpenFile, ChooseSaveFile and ChooseFolder fill in the
 * starting folder, ask the current chooser, and remember where a non-empty answer was. StartFolder
 * then offers that remembered folder to the next request.
 */
#include "FileChooser.h"

#include "Application.h"
#include "FormatSettings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QStandardPaths>
#include <QTreeView>

#include <memory>

namespace {
// The installed chooser is not owned here; null means the dialog-based default answers.
FileChooser* g_installed = nullptr;

// The file list's "last modified" column in the program's date and time
// format; the file system model writes it in the system's, with month names
// that may be English.
class ProgramDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The fourth column of QFileSystemModel is the modification date.
        constexpr int kModifiedColumn = 3;
        if (role == Qt::DisplayRole && index.column() == kModifiedColumn) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QDateTime when = files->lastModified(mapToSource(index));
                // A file without a valid modification time shows an empty cell.
                return when.isValid() ? DateTimeToStr(when) : QString();
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

QFileDialog* CreateFileDialog(const FileRequest& request, QWidget* owner)
{
    auto* dialog = new QFileDialog(owner, request.caption, request.folder, request.filter);
    // The Qt dialog is required, because the proxy model and the "treeView" lookup below only
    // reach a non-native dialog.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new ProgramDates(dialog));
    switch (request.kind) {
    case FileRequest::OpenFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileRequest::SaveFile:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(request.defaultSuffix);
        break;
    case FileRequest::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // The detailed list, its date column as wide as a date and a time.
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // The sample has two-digit day, month and time fields, and 24 pixels are added as margin.
        const QString sample = DateTimeToStr(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58)));
        list->header()->resizeSection(3, list->fontMetrics().horizontalAdvance(sample) + 24);
    }
    return dialog;
}

QString DialogFileChooser::Choose(const FileRequest& request)
{
    if (!GuiAvailable()) {
        qInfo("[%s] no file chooser without a display", qPrintable(request.caption));
        return QString();
    }
    // The active modal widget comes first, so the dialog opens over a modal dialog that is already
    // open; the owner may still end up null.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    // The unique_ptr deletes the dialog when Choose returns, even though the owner is its parent.
    const std::unique_ptr<QFileDialog> dialog(CreateFileDialog(request, owner));
    // A cancel, or an accept with nothing selected, answers an empty string.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

// Nested scripted choosers unwind correctly only when they are destroyed in the reverse order of
// their construction.
ScriptedFileChooser::ScriptedFileChooser() : m_previous(SetFileChooser(this)) {}

ScriptedFileChooser::~ScriptedFileChooser()
{
    SetFileChooser(m_previous);
}

QString ScriptedFileChooser::Choose(const FileRequest& request)
{
    // Every request is recorded, even once the script runs out; from then on each answer is empty,
    // as a cancel would be.
    requests.push_back(request);
    if (m_script.empty())
        return QString();
    const QString answer = m_script.front();
    m_script.pop_front();
    return answer;
}

FileChooser& CurrentFileChooser()
{
    static DialogFileChooser dialogs;
    return g_installed ? *g_installed : dialogs;
}

FileChooser* SetFileChooser(FileChooser* chooser)
{
    // The previous chooser is returned so that the caller can install it again later.
    FileChooser* previous = g_installed;
    g_installed = chooser;
    return previous;
}

namespace {

QString& lastFolder()
{
    static QString folder;
    return folder;
}

// A request without a folder (or with a bare proposed file name) starts
// where people look for their files.
QString placed(const QString& folder)
{
    if (folder.isEmpty())
        return StartFolder();
    // A name without "/" is a proposed file name: "report.csv" becomes StartFolder() +
    // "/report.csv".
    if (!folder.contains(QLatin1Char('/')))
        return StartFolder() + QLatin1Char('/') + folder;
    return folder;
}

QString choose(FileRequest request)
{
    request.folder = placed(request.folder);
    const QString answer = CurrentFileChooser().Choose(request);
    if (!answer.isEmpty()) {
        const QFileInfo chosen(answer);
        // A folder answer is remembered as it is, and a file answer by its containing folder:
        // "/home/u/docs/a.txt" gives "/home/u/docs".
        lastFolder() = request.kind == FileRequest::Folder ? chosen.absoluteFilePath() : chosen.absolutePath();
    }
    return answer;
}

} // namespace

QString StartFolder()
{
    // The remembered folder is offered only while it still exists as a directory; failing that,
    // Documents is used, then the home folder.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void ForgetLastFolder()
{
    lastFolder().clear();
}

QString ChooseOpenFile(const QString& caption, const QString& folder, const QString& filter)
{
    return choose({FileRequest::OpenFile, caption, folder, filter, QString()});
}

QString ChooseSaveFile(const QString& caption, const QString& folder, const QString& filter, const QString& defaultSuffix)
{
    return choose({FileRequest::SaveFile, caption, folder, filter, defaultSuffix});
}

QString ChooseFolder(const QString& caption, const QString& folder)
{
    return choose({FileRequest::Folder, caption, folder, QString(), QString()});
}
