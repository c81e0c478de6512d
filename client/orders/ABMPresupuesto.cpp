/*
 * Builds the header-only dialog for a new quote. The constructor lays the generated form out
 * inside pDatos, hands the number, name, description and issue-date widgets to the base through
 * Enlazar, and keeps the price list and customer fields. InicializarForm fills the price list with
 * the server configuration's four list names, dates the quote today and reads its number.
 * ValidarDialogo refuses an incomplete header after the base checks. AsignarColumnas copies the
 * customer fields and the chosen list into the dataset that DataSetDocumento answers, which is
 * dmescritura's ibPresupuesto.
 */
#include "ABMPresupuesto.h"

#include "Clases.h"
#include "Clock.h"
#include "Exception.h"
#include "IBDataSet.h"
#include "MessageDlg.h"
#include "TextLimit.h"
#include "dm_escritura.h"
#include "ui_TfrmABMPresupuesto.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

TfrmABMPresupuesto::TfrmABMPresupuesto(QWidget* AOwner)
    : TfrmPedidoPresupuesto(TNumeracionComprobante::Presupuesto, AOwner)
{
    Ui::TfrmABMPresupuesto ui;
    ui.setupUi(pDatos);
    setObjectName(QStringLiteral("frmABMPresupuesto"));
    setWindowTitle(QStringLiteral("ABM - Presupuesto - Nuevo"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    Enlazar(ui.dxeNumero, ui.dxeNombre, ui.dxmDesc, ui.dxdeFechaEmision);
    dxpeListaPrecios = ui.dxpeListaPrecios;
    dxeCliente = ui.dxeCliente;
    dxeDireccion = ui.dxeDireccion;
    dxeTelefono = ui.dxeTelefono;
    // The widths of CLIENTE, DIRECCION and TELEFONO.
    dxeCliente->setMaxLength(200);
    dxeDireccion->setMaxLength(200);
    dxeTelefono->setMaxLength(200);
    for (QLineEdit* e : {dxeCliente, dxeDireccion, dxeTelefono})
        LimitarCaracteres(e, TextoCatalogo);
    resize(440, 420);
}

void TfrmABMPresupuesto::InicializarForm()
{
    TfrmPedidoPresupuesto::InicializarForm();
    dxpeListaPrecios->clear();
    dxpeListaPrecios->addItems(QStringList{configuracionServer->Lista_Precio_1(), configuracionServer->Lista_Precio_2(),
                                           configuracionServer->Lista_Precio_3(),
                                           configuracionServer->Lista_Precio_4()});
    // The first list is preselected, so the price list counts as filled as long as that list has a
    // name.
    dxpeListaPrecios->setCurrentIndex(0);
    dxdeFechaEmision->setDate(Today());
    LeerNumero();
    dxeNombre->setFocus();
}

void TfrmABMPresupuesto::ValidarDialogo()
{
    // The base checks run first, so their refusals come before this one.
    TfrmPedidoPresupuesto::ValidarDialogo();
    if (dxeNombre->text().isEmpty() || dxeCliente->text().isEmpty() || dxpeListaPrecios->currentText().isEmpty()
        || dxdeFechaEmision->text().isEmpty()) {
        MessageDlg(QStringLiteral("Debe completar los campos que contienen *."), mtError, mbOK);
        // The message has already been shown, so Abort stops the accept and leaves the form open
        // for the missing fields.
        Abort();
    }
}

TIBDataSet& TfrmABMPresupuesto::DataSetDocumento()
{
    return dmescritura->ibPresupuesto;
}

void TfrmABMPresupuesto::AsignarColumnas(TIBDataSet& ds)
{
    ds.FieldByName(QStringLiteral("CLIENTE")).SetAsString(dxeCliente->text());
    ds.FieldByName(QStringLiteral("DIRECCION")).SetAsString(dxeDireccion->text());
    ds.FieldByName(QStringLiteral("TELEFONO")).SetAsString(dxeTelefono->text());
    // The zero-based position of the list is stored, not its name; for example, the third list is
    // stored as 2. The complete editor reads the value back the same way.
    ds.FieldByName(QStringLiteral("LISTA_PRECIO")).SetAsInteger(dxpeListaPrecios->currentIndex());
}
