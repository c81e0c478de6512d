#include "FormProgressBarEnvio.h"

#include "Application.h"
#include "ProgressWindow.h"

#include <QLabel>

TProgressWindow* CrearFormProgreso(QProgressBar* barra, const QString& titulo)
{
    auto* form = new TProgressWindow(titulo, TAnimate::Kind::Upload, barra);
    Application().ProcessMessages();
    form->SetText(QString());
    Application().ProcessMessages();
    return form;
}

void MostrarMensajeProgreso(QWidget* form, const QString& texto)
{
    if (!form)
        return;
    for (QLabel* label : form->findChildren<QLabel*>())
        label->setText(texto);
}
