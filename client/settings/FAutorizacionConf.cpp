/*
 * Prompts for a password and checks it against the stored configuration password (type "C") or
 * discount password (type "D"), leaving -1, 0 or 1 in FValorRetorno. ExecuteModal presets the
 * result and the type, runs the dialog and answers the result, or -1 when the dialog was destroyed
 * meanwhile. Enter in the password field is caught by eventFilter and sent through
 * dxeContaseniaKeyDown straight to AceptarDialogo.
 */
#include "FAutorizacionConf.h"

#include "Clases.h"
#include "ZaqPlataforma.h"
#include "ui_FAutorizacionConf.h"

#include "Exception.h"
#include "MessageDlg.h"

#include <QKeyEvent>
#include <QLineEdit>

TfrmAutorizacionConf::TfrmAutorizacionConf(QWidget* AOwner)
    : TfrmZaqDlgFormCatalogo(AOwner)
{
    Ui::TfrmAutorizacionConf ui;
    ui.setupUi(pDatos);
    Label1 = ui.Label1;
    dxeUsuario = ui.dxeUsuario;
    Label2 = ui.Label2;
    dxeContasenia = ui.dxeContasenia;
    setObjectName(QStringLiteral("frmAutorizacionConf"));
    setWindowTitle(QStringLiteral("Autorización"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(400, 190);
    // The password field starts with the focus.
    dxeContasenia->setFocus();
}

QVariant TfrmAutorizacionConf::ExecuteModal(QWidget* AOwner, const QString& pTipo)
{
    auto* d = Crear<TfrmAutorizacionConf>(AOwner);
    const bool vigente = EjecutarModal(d, [d, pTipo] {
        d->FValorRetorno = -1;
        d->FTipo = pTipo;
    });
    // Destroyed with its owner during the run: nothing was authorised.
    if (!vigente)
        return -1;
    return d->FValorRetorno;
}

void TfrmAutorizacionConf::ValidarDialogo()
{
    // Only emptiness is checked here; the comparison itself happens in AceptarDialogo.
    if (dxeContasenia->text().isEmpty()) {
        MessageDlg(QStringLiteral("Debe completar los campos que contienen *."), mtError, mbOK);
        Abort();
    }
}

void TfrmAutorizacionConf::AceptarDialogo()
{
    // Any other type skips the comparison and accepts with the result still at -1.
    const bool configuracion = FTipo == QLatin1String("C");
    const bool descuentos = FTipo == QLatin1String("D");
    if (configuracion || descuentos) {
        const QString guardada =
            configuracion ? configuracionServer->Clave() : configuracionServer->Clave_Descuento();
        if (dxeContasenia->text() != guardada) {
            MessageDlg(QStringLiteral("La contraseña es incorrecta."), mtError, mbOK);
            // 0 stays as the result if the user then closes the dialog instead of trying again.
            FValorRetorno = 0;
            if (configuracion)
                dxeContasenia->selectAll();
            else
                dxeContasenia->setFocus();
            // Abort ends the acceptance here, so result 1 is set only after a match.
            Abort();
        }
        FValorRetorno = 1;
    }
    TfrmZaqDlgFormCatalogo::AceptarDialogo();
}

void TfrmAutorizacionConf::dxeContaseniaKeyDown(QObject*, int& Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    // Clearing Key tells eventFilter the key was handled.
    Key = 0;
    AceptarDialogo();
}

bool TfrmAutorizacionConf::eventFilter(QObject* watched, QEvent* event)
{
    // Keys reach this filter through the window's key preview (installed on
    // the application): the window looks at them first, then the field.
    if (watched == dxeContasenia && event->type() == QEvent::KeyPress) {
        // The window's key preview comes first; if it takes the key, the field's handler does not
        // run.
        if (TfrmZaqDlgFormCatalogo::eventFilter(watched, event))
            return true;
        auto* tecla = static_cast<QKeyEvent*>(event);
        int key = tecla->key();
        // The handler gets a copy of the key that it can clear; the event's own key stays readable
        // below.
        zaq::Protegido(this, [&] { dxeContaseniaKeyDown(dxeContasenia, key, tecla->modifiers()); });
        // Enter is handled here whatever happened; nothing else sees it.
        if (key == 0 || tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
            return true;
        return false;
    }
    return TfrmZaqDlgFormCatalogo::eventFilter(watched, event);
}
