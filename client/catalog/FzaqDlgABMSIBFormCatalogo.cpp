/*
 * Puts the logo header above the framework's central content and runs the insert as post, key
 * read, the descendant's line writing, then commit.
 */
#include "FzaqDlgABMSIBFormCatalogo.h"

#include "RecursosCliente.h"
#include "ui_FzaqDlgABMSIBFormCatalogo.h"

#include "DataSet.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

TfrmZaqDlgABMDSIBFormCatalogo::TfrmZaqDlgABMDSIBFormCatalogo(QWidget* AOwner)
    : TfrmZaqDlgABMDSIBForm(AOwner)
{
    ClienteInicializarRecursos();
    Panel1 = new QFrame(centralWidget());
    Ui::TfrmZaqDlgABMDSIBFormCatalogo ui;
    ui.setupUi(Panel1);
    iLogo = ui.iLogo;
    Panel1->setBackgroundRole(QPalette::Base);
    static_cast<QBoxLayout*>(centralWidget()->layout())->insertWidget(0, Panel1);
}

void TfrmZaqDlgABMDSIBFormCatalogo::DespuesDeAgregar()
{
}

void TfrmZaqDlgABMDSIBFormCatalogo::Insertar()
{
    FDataSet->Post();
    const int clave = ClaveInsertada();
    DespuesDeAgregar();
    if (FInicioTransaccion)
        ConfirmarTransaccion();
    // An error in DespuesDeAgregar or in the commit leaves FValorRetorno unchanged.
    FValorRetorno = clave;
}
