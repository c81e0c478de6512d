#pragma once

#include "ZaqForm.h"

#include <QVariant>

class QFrame;
class TZaqbAceptar;
class TZaqbCancelar;

// Accept / cancel dialog. Its result FValorRetorno is preset to -1 before
// InicializarForm, so -1 means that nothing was chosen; a handler stores the
// result and closes the dialog.
//
// Layout: `pDatos` (the data panel, first in tab order) above `pBot` with
// `bAceptar` and `bCancelar`. A descendant's own layout is a QWidget form
// whose top-level widget is named "pDatos", set up on pDatos. The cancel
// button runs bCancelarClick; nothing is bound to the accept button, so it does
// nothing until a descendant binds a handler to it.
class TfrmZaqDlgForm : public TfrmZaqForm {
    Q_OBJECT
public:
    explicit TfrmZaqDlgForm(QWidget* AOwner = nullptr);

    // Create a dialog of class F, Modal := True, FValorRetorno := -1,
    // InicializarForm, modal run; answers a copy of FValorRetorno. The dialog
    // is released in every case; a failure reaches the caller without result.
    // A dialog destroyed during its run (with its owner) answers -1.
    template <class F>
    static QVariant ExecuteModal(QWidget* AOwner)
    {
        static_assert(std::is_base_of_v<TfrmZaqDlgForm, F>);
        TfrmZaqDlgForm* d = Crear<F>(AOwner);
        if (!EjecutarModal(d, [d] { d->FValorRetorno = -1; }))
            return -1;
        return d->FValorRetorno;
    }

    // The same with an access object attached after InicializarForm; the
    // result converted to an integer (EConvertError when it cannot be).
    template <class F>
    static int ExecuteModal(QWidget* AOwner, IAccesoVentana* pAcceso)
    {
        static_assert(std::is_base_of_v<TfrmZaqDlgForm, F>);
        TfrmZaqDlgForm* d = Crear<F>(AOwner);
        if (!EjecutarModal(d, [d] { d->FValorRetorno = -1; }, pAcceso))
            return -1;
        return ComoEntero(d->FValorRetorno);
    }

    const QVariant& ValorRetorno() const { return FValorRetorno; }

    // Bound to bCancelar: focus it when visible, AlCancelar, close. The result
    // stays as it was.
    virtual void bCancelarClick(QObject* Sender);

protected:
    // Empty; never overridden.
    virtual void AlCancelar();

    static int ComoEntero(const QVariant& valor);

    QVariant FValorRetorno;

    QFrame* pDatos = nullptr;
    QFrame* pBot = nullptr;
    TZaqbAceptar* bAceptar = nullptr;
    TZaqbCancelar* bCancelar = nullptr;
};
