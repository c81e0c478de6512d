#pragma once

#include "ZaqDlgOKForm.h"

class QFrame;
class QLabel;
class QStatusBar;

// The client's information dialog: the logo header above the data panel, the
// single accept button and a status bar that reads "Esc. para salir" (the
// descendants switch closing by Esc on in their InicializarForm).
class TfrmZaqDlgOKFormCatalogo : public TfrmZaqDlgOKForm {
    Q_OBJECT
public:
    explicit TfrmZaqDlgOKFormCatalogo(QWidget* AOwner = nullptr);

    // The framework's accept (AlAceptar, then close), then AceptarDialogo:
    // the close takes effect once the click is over, so AceptarDialogo still
    // runs on the open dialog.
    void bAceptarClick(QObject* Sender) override;

protected:
    // The accept step; base: close the dialog.
    virtual void AceptarDialogo();

    QFrame* Panel1 = nullptr;
    QLabel* iLogo = nullptr;
    QStatusBar* StatusBar1 = nullptr;
};
