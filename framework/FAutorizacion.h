#pragma once

#include "ZaqDlgForm.h"

class QLabel;
class QLineEdit;
class TAutorizacion;

// Asks for the name and password of a user entitled to authorize a
// functionality, or for the bar-code card of one. Typing "|", "Ç" or "ç"
// anywhere switches to card mode (the character goes nowhere and the focus
// moves to the password field, which then takes the scanned card); card mode
// stays on until the dialog closes. A wrong answer keeps the dialog open for
// another try. The result is a Boolean, preset to false.
class TfrmAutorizacion : public TfrmZaqDlgForm {
    Q_OBJECT
public:
    explicit TfrmAutorizacion(QWidget* AOwner = nullptr);

    // Creates the dialog, runs it modally and answers whether the
    // authorization was given. The dialog is released in every case.
    static bool Autoriza(QWidget* AOwner, TAutorizacion* pAutorizacion, int pIdFuncionalidad);

    void FormKeyPress(QObject* Sender, QChar& Key) override;
    // Enter clicks the accept button.
    virtual void EClaveKeyPress(QObject* Sender);
    // ValidarAutorizacion, then close.
    virtual void bAceptarClick(QObject* Sender);
    // "Autorización Cancelada.", then the inherited cancel.
    void bCancelarClick(QObject* Sender) override;

    bool ModoTarjeta() const { return FAutorizaPorCodigoBarra; }

protected:
    // The inherited preparation, card mode off, the description shown.
    void InicializarForm() override;
    // Checks the answer; a wrong one clears the password, focuses the name,
    // warns and ends the click with a silent abort.
    void ValidarAutorizacion();

    TAutorizacion* FAutorizacion = nullptr;
    int FIdFuncionalidad = 0;
    bool FAutorizaPorCodigoBarra = false;

    QLabel* lAutoriza = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EUsuario = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* EClave = nullptr;
};
