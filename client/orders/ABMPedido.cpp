/*
 * Implements the dialog for a new order's header. Its fields come from the form layout placed in
 * pDatos, and on open both dates are set to today and the next number is read. A name is required.
 * On saving, the columns only an order has are filled on dmescritura's order data set.
 */
#include "ABMPedido.h"

#include "Clock.h"
#include "Exception.h"
#include "IBDataSet.h"
#include "MessageDlg.h"
#include "dm_escritura.h"
#include "ui_TfrmABMPedido.h"

#include <QDateEdit>
#include <QLineEdit>

TfrmABMPedido::TfrmABMPedido(QWidget* AOwner)
    : TfrmPedidoPresupuesto(TNumeracionComprobante::Pedido, AOwner)
{
    Ui::TfrmABMPedido ui;
    // The Ui object lives only for the constructor, so the widgets needed later are kept through
    // Enlazar and dxdeFechaSolicitada.
    ui.setupUi(pDatos);
    setObjectName(QStringLiteral("frmABMPedido"));
    setWindowTitle(QStringLiteral("ABM - Pedido - Nuevo"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    Enlazar(ui.dxeNumero, ui.dxeNombre, ui.dxmDesc, ui.dxdeFechaEmision);
    dxdeFechaSolicitada = ui.dxdeFechaSolicitada;
    resize(420, 330);
}

void TfrmABMPedido::InicializarForm()
{
    TfrmPedidoPresupuesto::InicializarForm();
    dxdeFechaEmision->setDate(Today());
    dxdeFechaSolicitada->setDate(Today());
    LeerNumero();
    dxeNombre->setFocus();
}

void TfrmABMPedido::ValidarDialogo()
{
    TfrmPedidoPresupuesto::ValidarDialogo();
    if (dxeNombre->text().isEmpty()) {
        MessageDlg(QStringLiteral("Debe completar los campos que contienen *."), mtError, mbOK);
        Abort();
    }
}

TIBDataSet& TfrmABMPedido::DataSetDocumento()
{
    return dmescritura->ibPedido;
}

void TfrmABMPedido::AsignarColumnas(TIBDataSet& ds)
{
    // ENVIADO "N" and DESCUENTO 0 are the same values the full order editor sets on a new order.
    ds.FieldByName(QStringLiteral("FECHA_SOLICITADA")).SetAsDate(dxdeFechaSolicitada->date());
    ds.FieldByName(QStringLiteral("ENVIADO")).SetAsString(QStringLiteral("N"));
    ds.FieldByName(QStringLiteral("DESCUENTO")).SetAsInteger(0);
}
