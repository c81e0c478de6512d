/*
 * Holds what the quick new-order and new-quote dialogs share: wiring and limiting the common
 * controls, reading the number when the dialog opens, and the save. Enlazar must run after the
 * descendant's setupUi. AceptarDialogo runs the base accept step first and then Guardar. Guardar
 * reserves the number and inserts the row through the descendant's DataSetDocumento, CampoClave
 * and AsignarColumnas, all in one write transaction.
 */
#include "PedidoPresupuesto.h"

#include "Clock.h"
#include "Exception.h"
#include "IBDataSet.h"
#include "MessageDlg.h"
#include "SalidaControl.h"
#include "Savepoint.h"
#include "TextLimit.h"
#include "TransactionGuard.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <optional>

// The principal connection's encoding, passed as a function to LimitarCaracteres.
TextEncoding TextoCatalogo()
{
    return dmprincipal->IBD.Encoding();
}

void ControlarFechaEmision(QDateEdit* editor)
{
    if (editor->date() < Today()) {
        // The window may have gone while the box was up.
        QPointer<QDateEdit> fecha(editor);
        MessageDlg(QStringLiteral("La fecha seleccionada es anterior a la actual."), mtInformation, mbOK);
        if (fecha)
            fecha->setFocus();
    }
}

TfrmPedidoPresupuesto::TfrmPedidoPresupuesto(int tabla, QWidget* AOwner)
    : TfrmZaqDlgFormCatalogo(AOwner), FNumeracion(tabla)
{
}

void TfrmPedidoPresupuesto::Enlazar(QLineEdit* numero, QLineEdit* nombre, QPlainTextEdit* desc, QDateEdit* emision)
{
    dxeNumero = numero;
    dxeNombre = nombre;
    dxmDesc = desc;
    dxdeFechaEmision = emision;
    // The widths of the columns NOMBRE and DESCRIPCION, and the characters
    // the catalog stores.
    dxeNombre->setMaxLength(50);
    LimitarLongitud(dxmDesc, 500);
    LimitarCaracteres(dxeNombre, TextoCatalogo);
    LimitarCaracteres(dxmDesc, TextoCatalogo);
    TSalidaControl::Enlazar(dxdeFechaEmision, [this] { dxdeFechaEmisionExit(dxdeFechaEmision); });
}

void TfrmPedidoPresupuesto::dxdeFechaEmisionExit(QObject*)
{
    ControlarFechaEmision(dxdeFechaEmision);
}

void TfrmPedidoPresupuesto::LeerNumero()
{
    // Read when idle too (a rolled back read costs nothing).
    TransactionGuard lectura(dmlectura->IBTRead);
    FNumeracion.Leer(dmprincipal->IBD, dmlectura->IBTRead);
    dxeNumero->setText(FNumeracion.Numero());
    dxeNombre->setText(FNumeracion.NombrePorDefecto());
}

void TfrmPedidoPresupuesto::AceptarDialogo()
{
    TfrmZaqDlgFormCatalogo::AceptarDialogo();
    // -1 is set before the save, so a failed save, which only shows the error box, leaves the
    // dialog answering -1.
    FValorRetorno = -1;
    try {
        FValorRetorno = Guardar();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        MessageDlg(MensajeError() + QStringLiteral("\n") + QString::fromUtf8(e.what()), mtError, mbOK);
    }
}

int TfrmPedidoPresupuesto::Guardar()
{
    TIBTransaction& escritura = dmescritura->IBTWrite;
    TIBDataSet& ds = DataSetDocumento();
    TransactionGuard transaccion(escritura);
    // In a transaction someone else started, a failure undoes only this save.
    std::optional<Savepoint> punto;
    if (!transaccion.Started())
        punto.emplace(escritura, QStringLiteral("ARV_NUEVO_COMPROBANTE"));
    try {
        // Compared before Reservar can change the number. Only a name still equal to the default
        // for the number shown, such as "Pedido Nº 00000042", is replaced by the new default; a
        // name the user typed stays.
        const bool nombrePorDefecto =
            dxeNombre->text() == TNumeracionComprobante::NombreDocumento(FNumeracion.Tabla(), dxeNumero->text());
        // The number shown may have been taken meanwhile: the document gets
        // the one reserved, and the default name follows it.
        FNumeracion.Reservar(dmprincipal->IBD, escritura, dmescritura->Set_NroComprobante);
        dxeNumero->setText(FNumeracion.Numero());
        if (nombrePorDefecto)
            dxeNombre->setText(FNumeracion.NombrePorDefecto());
        ds.Close();
        ds.ParamByName(CampoClave()).SetAsInteger(-1);
        ds.Open();
        ds.Append();
        ds.FieldByName(QStringLiteral("NUMERO")).SetAsString(dxeNumero->text());
        ds.FieldByName(QStringLiteral("NOMBRE")).SetAsString(dxeNombre->text());
        ds.FieldByName(QStringLiteral("DESCRIPCION")).SetAsString(dxmDesc->toPlainText());
        ds.FieldByName(QStringLiteral("FECHA_EMISION")).SetAsDate(dxdeFechaEmision->date());
        ds.FieldByName(QStringLiteral("ESTADO")).SetAsString(QStringLiteral("A"));
        AsignarColumnas(ds);
        ds.Post();
        // The new key is read from the posted row, while the transaction is still open.
        const int clave = ds.FieldByName(CampoClave()).AsInteger();
        // The savepoint is released before the commit, so it ends with this save.
        if (punto)
            punto->Release();
        transaccion.Commit();
        return clave;
    } catch (...) {
        // A row still being inserted or edited is cancelled first, so the data set is left
        // browsing before the savepoint and the transaction are undone.
        if (ds.Active() && (ds.State() == TDataSetState::dsInsert || ds.State() == TDataSetState::dsEdit))
            ds.Cancel();
        if (punto)
            punto->Rollback();
        transaccion.Rollback();
        throw;
    }
}
