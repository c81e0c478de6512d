#pragma once

#include "FzaqDlgFormCatalogo.h"

#include <QString>
#include <QVariant>

class QLineEdit;
class QLabel;

// Asks for the configuration password before a guarded window opens. The user
// is "Admin", shown only. Type "C" compares with the configuration password
// (configuracion.clave), type "D" with the second password
// (clave_acceso_descuentos); any other type compares nothing.
//
// Result: -1 not accepted (preset), 0 the last password typed was wrong,
// 1 accepted. There is no limit on attempts: a wrong password keeps the
// dialog open for another try.
class TfrmAutorizacionConf : public TfrmZaqDlgFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmAutorizacionConf(QWidget* AOwner = nullptr);

    // Creates the prompt, FValorRetorno := -1, FTipo := pTipo, the base
    // window's InicializarForm, the modal run; answers the result. The prompt
    // is released in every case.
    static QVariant ExecuteModal(QWidget* AOwner, const QString& pTipo);

    // Enter in the password field accepts directly, without ValidarDialogo
    // (so an empty field is compared like any other text). The key goes no
    // further, so it accepts once.
    virtual void dxeContaseniaKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);

protected:
    // An empty password field: "Debe completar los campos que contienen *."
    // and a silent abort.
    void ValidarDialogo() override;
    // Compares the field with the stored password of FTipo, exactly (letter
    // case, blanks). Wrong: "La contraseña es incorrecta.", result 0 and a
    // silent abort (the dialog stays open). Right: result 1. Then the base
    // closes the dialog. A NULL stored password: the incomplete-configuration
    // message and a silent abort.
    void AceptarDialogo() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QString FTipo;

    QLabel* Label1 = nullptr;
    QLineEdit* dxeUsuario = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* dxeContasenia = nullptr;
};
