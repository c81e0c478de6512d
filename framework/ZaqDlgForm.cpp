/*
 * Builds the shared accept/cancel layout from the generated form, handles cancel, and converts a
 * result to an integer.
 */
#include "ZaqDlgForm.h"

#include "ZaqBitBtn.h"
#include "ZaqPlataforma.h"
#include "ui_ZaqDlgForm.h"

#include "Exception.h"

TfrmZaqDlgForm::TfrmZaqDlgForm(QWidget* AOwner)
    : TfrmZaqForm(AOwner)
{
    // The ui object is local; only widget pointers are kept.
    Ui::TfrmZaqDlgForm ui;
    ui.setupUi(this);
    pDatos = ui.pDatos;
    pBot = ui.pBot;
    bAceptar = ui.bAceptar;
    bCancelar = ui.bCancelar;
    EnlazarManejador(bCancelar, &QPushButton::clicked, &TfrmZaqDlgForm::bCancelarClick);
}

void TfrmZaqDlgForm::bCancelarClick(QObject*)
{
    if (bCancelar->isVisible())
        bCancelar->setFocus();
    AlCancelar();
    Close();
}

void TfrmZaqDlgForm::AlCancelar()
{
}

int TfrmZaqDlgForm::ComoEntero(const QVariant& valor)
{
    bool ok = false;
    const int entero = valor.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(valor.toString()));
    return entero;
}
