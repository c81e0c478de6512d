/*
 * Builds the upload progress window and puts text on it; a progress window takes the text through
 * SetText, and any other widget gets it on its labels.
 */
#include "FormProgressBarEnvio.h"

#include "Application.h"
#include "ProgressWindow.h"

#include <QLabel>

std::unique_ptr<TProgressWindow> CrearFormProgreso(QProgressBar* barra, const QString& titulo)
{
    auto form = std::make_unique<TProgressWindow>(titulo, TAnimate::Kind::Upload, barra);
    Application().ProcessMessages();
    form->SetText(QString());
    Application().ProcessMessages();
    return form;
}

void MostrarMensajeProgreso(QWidget* form, const QString& texto)
{
    if (!form)
        return;
    if (auto* progreso = dynamic_cast<TProgressWindow*>(form)) {
        progreso->SetText(texto);
        return;
    }
    // Any other widget gets the same text on every QLabel it holds, nested ones included, since
    // findChildren searches recursively.
    for (QLabel* label : form->findChildren<QLabel*>())
        label->setText(texto);
}
