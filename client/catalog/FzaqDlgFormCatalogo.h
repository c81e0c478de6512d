#pragma once

#include "ZaqDlgForm.h"

class QFrame;
class QLabel;

// The client's accept / cancel dialog: the distributor's logo header above
// the data panel, and an accept button that validates first and then accepts.
// Descendants override ValidarDialogo to check their input (message and silent
// abort when it is wrong: the dialog stays open) and AceptarDialogo to do
// their work; the base AceptarDialogo closes the dialog, so a descendant calls
// it before or after its own work as it needs.
class TfrmZaqDlgFormCatalogo : public TfrmZaqDlgForm {
    Q_OBJECT
public:
    explicit TfrmZaqDlgFormCatalogo(QWidget* AOwner = nullptr);

    // Bound to bAceptar: the numbers typed are taken (TNumberEdit), then
    // ValidarDialogo, then AceptarDialogo. A refused number, an error or a
    // silent abort of ValidarDialogo ends the click before AceptarDialogo.
    virtual void bAceptarClick(QObject* Sender);

protected:
    // The accept step; base: close the dialog.
    virtual void AceptarDialogo();
    // The validation step; base: nothing.
    virtual void ValidarDialogo();

    QFrame* Panel1 = nullptr;
    QLabel* iLogo = nullptr;
};
