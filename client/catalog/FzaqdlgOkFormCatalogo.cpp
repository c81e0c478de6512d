/*
 * Puts the designed header panel above the dialog's content and adds a status bar with the Esc
 * hint. Accepting runs the base accept and then AceptarDialogo, which descendants may override.
 */
#include "FzaqdlgOkFormCatalogo.h"

#include "RecursosCliente.h"
#include "ui_FzaqdlgOkFormCatalogo.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>

TfrmZaqDlgOKFormCatalogo::TfrmZaqDlgOKFormCatalogo(QWidget* AOwner)
    : TfrmZaqDlgOKForm(AOwner)
{
    ClienteInicializarRecursos();
    Panel1 = new QFrame(centralWidget());
    Ui::TfrmZaqDlgOKFormCatalogo ui;
    // The designed form fills Panel1. Only the logo pointer is kept once the local ui object goes
    // away.
    ui.setupUi(Panel1);
    iLogo = ui.iLogo;
    Panel1->setBackgroundRole(QPalette::Base);
    static_cast<QBoxLayout*>(centralWidget()->layout())->insertWidget(0, Panel1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    auto* panel = new QLabel(QStringLiteral("Esc. para salir"), StatusBar1);
    panel->setMinimumWidth(50);
    StatusBar1->addWidget(panel);
    setStatusBar(StatusBar1);
}

void TfrmZaqDlgOKFormCatalogo::bAceptarClick(QObject* Sender)
{
    TfrmZaqDlgOKForm::bAceptarClick(Sender);
    AceptarDialogo();
}

void TfrmZaqDlgOKFormCatalogo::AceptarDialogo()
{
    Close();
}
