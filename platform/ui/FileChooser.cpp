#include "FileChooser.h"

#include "Application.h"

#include <QApplication>
#include <QFileDialog>

namespace {
FileChooser* g_installed = nullptr;
}

QString DialogFileChooser::Choose(const FileRequest& request)
{
    if (!GuiAvailable()) {
        qInfo("[%s] no file chooser without a display", qPrintable(request.caption));
        return QString();
    }
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    QFileDialog dialog(owner, request.caption, request.folder, request.filter);
    switch (request.kind) {
    case FileRequest::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileRequest::SaveFile:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(request.defaultSuffix);
        break;
    case FileRequest::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

ScriptedFileChooser::ScriptedFileChooser() : m_previous(SetFileChooser(this)) {}

ScriptedFileChooser::~ScriptedFileChooser()
{
    SetFileChooser(m_previous);
}

QString ScriptedFileChooser::Choose(const FileRequest& request)
{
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
    FileChooser* previous = g_installed;
    g_installed = chooser;
    return previous;
}

QString ChooseOpenFile(const QString& caption, const QString& folder, const QString& filter)
{
    return CurrentFileChooser().Choose({FileRequest::OpenFile, caption, folder, filter, QString()});
}

QString ChooseSaveFile(const QString& caption, const QString& folder, const QString& filter, const QString& defaultSuffix)
{
    return CurrentFileChooser().Choose({FileRequest::SaveFile, caption, folder, filter, defaultSuffix});
}

QString ChooseFolder(const QString& caption, const QString& folder)
{
    return CurrentFileChooser().Choose({FileRequest::Folder, caption, folder, QString(), QString()});
}
