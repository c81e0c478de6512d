/*
 * Builds the accept-only dialog from its layout, keeps pointers to its panels and button, and
 * routes each click through AlAceptar, then Close.
 */
#include "ZaqDlgOKForm.h"

#include "ZaqBitBtn.h"
#include "ZaqPlataforma.h"
#include "ui_ZaqDlgOKForm.h"

TfrmZaqDlgOKForm::TfrmZaqDlgOKForm(QWidget* AOwner)
    : TfrmZaqForm(AOwner)
{
    // The layout object is local; only the widget pointers copied below outlive the constructor.
    Ui::TfrmZaqDlgOKForm ui;
    ui.setupUi(this);
    pDatos = ui.pDatos;
    pBot = ui.pBot;
    bAceptar = ui.bAceptar;
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    EnlazarManejador(bAceptar, &QPushButton::clicked, &TfrmZaqDlgOKForm::bAceptarClick);
}

void TfrmZaqDlgOKForm::bAceptarClick(QObject*)
{
    AlAceptar();
    Close();
}

void TfrmZaqDlgOKForm::AlAceptar()
{
}
