/*
 * Hands the document to the current shell and shows an error box both when the shell refuses at
 * once and through the failure callback, which keeps its own copy of the path.
 */
#include "ShowDocument.h"

#include "MessageDlg.h"
#include "Shell.h"

namespace {

void tellUser(const QString& document)
{
    MessageDlg(QStringLiteral("No se pudo abrir \"") + document
                   + QStringLiteral("\": el escritorio no tiene un programa para abrirlo."),
               mtError, mbOK);
}

}  // namespace

void ShowDocument(const QString& document)
{
    if (!os::CurrentShell().OpenDocument(document, [document](const QString&) { tellUser(document); }))
        tellUser(document);
}
