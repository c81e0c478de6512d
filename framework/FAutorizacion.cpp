/*
 * Implements the authorization dialog, which checks a user name and password, or a scanned card,
 * through TAutorizacion for one functionality in the session's branch. Autoriza creates the
 * dialog, hands it the functionality and the authorization object for its modal run, and answers
 * what ValidarAutorizacion left in FValorRetorno. Typing '|', 'Ç' or 'ç' switches the dialog to
 * card mode and moves focus to the password field, which then takes the card's text. Enter in that
 * field presses Accept.
 */
#include "FAutorizacion.h"

#include "Acceso.h"
#include "ZaqBitBtn.h"
#include "ui_FAutorizacion.h"

#include "Exception.h"
#include "MessageDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

TfrmAutorizacion::TfrmAutorizacion(QWidget* AOwner)
    : TfrmZaqDlgForm(AOwner)
{
    Ui::TfrmAutorizacion ui;
    ui.setupUi(pDatos);
    lAutoriza = ui.lAutoriza;
    Label3 = ui.Label3;
    EUsuario = ui.EUsuario;
    Label4 = ui.Label4;
    EClave = ui.EClave;
    setObjectName(QStringLiteral("frmAutorizacion"));
    setWindowTitle(QStringLiteral("Autorización"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(288, 144 + 40);
    EnlazarManejador(bAceptar, &QPushButton::clicked, &TfrmAutorizacion::bAceptarClick);
    EnlazarManejador(EClave, &QLineEdit::returnPressed, &TfrmAutorizacion::EClaveKeyPress);
    EUsuario->setFocus();
}

bool TfrmAutorizacion::Autoriza(QWidget* AOwner, TAutorizacion* pAutorizacion, int pIdFuncionalidad)
{
    auto* d = Crear<TfrmAutorizacion>(AOwner);
    QPointer<TfrmAutorizacion> vigente(d);
    EjecutarModal(d, [d, pAutorizacion, pIdFuncionalidad] {
        // The result starts false, so closing or cancelling the dialog answers false.
        d->FValorRetorno = false;
        d->FIdFuncionalidad = pIdFuncionalidad;
        d->FAutorizacion = pAutorizacion;
    });
    // Torn down during its modal run (its owner went away): nothing was given.
    return vigente && d->FValorRetorno.toBool();
}

void TfrmAutorizacion::InicializarForm()
{
    TfrmZaqDlgForm::InicializarForm();
    // Every showing starts in name-and-password mode.
    FAutorizaPorCodigoBarra = false;
    lAutoriza->setWordWrap(true);
    lAutoriza->setText(FAutorizacion ? FAutorizacion->Descripcion() : QString());
}

void TfrmAutorizacion::FormKeyPress(QObject* Sender, QChar& Key)
{
    TfrmZaqDlgForm::FormKeyPress(Sender, Key);
    // The marker key is swallowed so it never reaches a field; only the text typed after it goes
    // to the password field.
    if (Key == QLatin1Char('|') || Key == QChar(0x00C7) || Key == QChar(0x00E7)) {
        FAutorizaPorCodigoBarra = true;
        Key = QChar();
        EClave->setFocus();
    }
}

void TfrmAutorizacion::EClaveKeyPress(QObject*)
{
    bAceptar->click();
}

void TfrmAutorizacion::bAceptarClick(QObject*)
{
    // When the check fails, ValidarAutorizacion aborts and Close is never reached, so the dialog
    // stays open for another try.
    ValidarAutorizacion();
    Close();
}

void TfrmAutorizacion::ValidarAutorizacion()
{
    TSesionUsuario* sesion = FAutorizacion->SesionUsuario();
    // In card mode the user-name field is ignored, and the password field's text is compared with
    // the card column.
    const bool autorizado =
        FAutorizaPorCodigoBarra
            ? FAutorizacion->UsuarioAutorizadoPorTarjeta(FIdFuncionalidad, EClave->text(), sesion->IdSucursal())
            : FAutorizacion->UsuarioAutorizado(FIdFuncionalidad, EUsuario->text(), EClave->text(), sesion->IdSucursal());
    if (!autorizado) {
        // Clears the password and returns focus to the user name for the next attempt.
        EClave->clear();
        EUsuario->setFocus();
        MessageDlg(QStringLiteral("El Nombre de Usuario y Contraseña ingresada no corresponden a un usuario autorizado."),
                   mtWarning, mbOK);
        Abort();
    }
    // Reached only after a successful check, because Abort ends the handler.
    FValorRetorno = true;
    MessageDlg(QStringLiteral("La autorización se realizó con éxito."), mtInformation, mbOK);
}

void TfrmAutorizacion::bCancelarClick(QObject* Sender)
{
    // FValorRetorno is not changed here, so Autoriza answers false.
    MessageDlg(QStringLiteral("Autorización Cancelada."), mtInformation, mbOK);
    TfrmZaqDlgForm::bCancelarClick(Sender);
}
