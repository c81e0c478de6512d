#pragma once

#include "FzaqDlgFormCatalogo.h"
#include "NumeracionComprobante.h"
#include "TextCodec.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class TIBDataSet;

// How the catalog stores text (for LimitarCaracteres of the windows' text
// fields that are not bound to a dataset).
TextEncoding TextoCatalogo();

// "La fecha seleccionada es anterior a la actual." when the date of the
// editor is earlier than today, and the focus back into it; the date stays.
// The exit step of every issue-date editor of orders and quotes.
void ControlarFechaEmision(QDateEdit* editor);

// The layout shared by the quick new-order and new-quote dialogs: the
// document number (read when the dialog opens, reserved when it saves), the
// name, the description and the issue date, and the save that both run.
//
// The dialog closes itself in its accept step and saves afterwards
// (AceptarDialogo). A save that fails leaves nothing behind (a transaction
// the save started is rolled back, one found active is put back to where it
// was), is reported in an error box, and the dialog answers -1; on success it
// answers the new document's key.
class TfrmPedidoPresupuesto : public TfrmZaqDlgFormCatalogo {
    Q_OBJECT
public:
    TfrmPedidoPresupuesto(int tabla, QWidget* AOwner);

    const TNumeracionComprobante& Numeracion() const { return FNumeracion; }

    virtual void dxdeFechaEmisionExit(QObject* Sender);

protected:
    // Reads the number and shows it with the default name.
    void LeerNumero();
    // The new row's columns (the number and name are set by the base).
    virtual void AsignarColumnas(TIBDataSet& ds) = 0;
    // The data set that inserts the document.
    virtual TIBDataSet& DataSetDocumento() = 0;
    virtual QString CampoClave() const = 0;
    virtual QString MensajeError() const = 0;

    void AceptarDialogo() override;
    // Wires the shared controls; descendants call it after their setupUi.
    void Enlazar(QLineEdit* numero, QLineEdit* nombre, QPlainTextEdit* desc, QDateEdit* emision);

    QLineEdit* dxeNumero = nullptr;
    QLineEdit* dxeNombre = nullptr;
    QPlainTextEdit* dxmDesc = nullptr;
    QDateEdit* dxdeFechaEmision = nullptr;

private:
    int Guardar();

    TNumeracionComprobante FNumeracion;
};
