#include "ZaqDlgOKForm.h"

#include "ZaqBitBtn.h"
#include "ZaqPlataforma.h"
#include "ui_ZaqDlgOKForm.h"

TfrmZaqDlgOKForm::TfrmZaqDlgOKForm(QWidget* AOwner)
    : TfrmZaqForm(AOwner)
{
    Ui::TfrmZaqDlgOKForm ui;
    ui.setupUi(this);
    pDatos = ui.pDatos;
    pBot = ui.pBot;
    bAceptar = ui.bAceptar;
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(bAceptar, &QPushButton::clicked, this,
            [this] { zaq::Protegido(this, [this] { bAceptarClick(bAceptar); }); });
}

void TfrmZaqDlgOKForm::bAceptarClick(QObject*)
{
    AlAceptar();
    Close();
}

void TfrmZaqDlgOKForm::AlAceptar()
{
}
