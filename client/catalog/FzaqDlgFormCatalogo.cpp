#include "FzaqDlgFormCatalogo.h"

#include "RecursosCliente.h"
#include "ZaqBitBtn.h"
#include "ZaqPlataforma.h"
#include "ui_FzaqDlgFormCatalogo.h"

#include "Exception.h"
#include "NumberEdit.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

TfrmZaqDlgFormCatalogo::TfrmZaqDlgFormCatalogo(QWidget* AOwner)
    : TfrmZaqDlgForm(AOwner)
{
    ClienteInicializarRecursos();
    Panel1 = new QFrame(centralWidget());
    Ui::TfrmZaqDlgFormCatalogo ui;
    ui.setupUi(Panel1);
    iLogo = ui.iLogo;
    Panel1->setBackgroundRole(QPalette::Base);
    static_cast<QBoxLayout*>(centralWidget()->layout())->insertWidget(0, Panel1);
    connect(bAceptar, &QPushButton::clicked, this,
            [this] { zaq::Protegido(this, [this] { bAceptarClick(bAceptar); }); });
}

void TfrmZaqDlgFormCatalogo::bAceptarClick(QObject*)
{
    // A number typed and not yet taken is taken first; one refused keeps
    // the dialog open with the value the field shows again.
    if (!TNumberEdit::InterpretAll(this))
        Abort();
    ValidarDialogo();
    AceptarDialogo();
}

void TfrmZaqDlgFormCatalogo::AceptarDialogo()
{
    Close();
}

void TfrmZaqDlgFormCatalogo::ValidarDialogo()
{
}
