#pragma once

#include "ZaqForm.h"

class QFrame;
class TZaqbAceptar;

// Dialog with a single accept button and an integer result. FValorRetorno is
// preset to -1 before InicializarForm. The window has neither system menu nor
// close box: the accept button (or Esc, where the window switches it on)
// closes it.
//
// Layout: `pDatos` above `pBot` with `bAceptar` centred. A descendant's own
// layout is a QWidget form whose top-level widget is named "pDatos", set up on
// pDatos.
class TfrmZaqDlgOKForm : public TfrmZaqForm {
    Q_OBJECT
public:
    explicit TfrmZaqDlgOKForm(QWidget* AOwner = nullptr);

    // Create a dialog of class F, Modal := True, FValorRetorno := -1, then,
    // with the release guaranteed, InicializarForm and the modal run; answers
    // FValorRetorno (-1 when the dialog was destroyed during its run with its
    // owner).
    template <class F>
    static int ExecuteModal(QWidget* AOwner)
    {
        static_assert(std::is_base_of_v<TfrmZaqDlgOKForm, F>);
        TfrmZaqDlgOKForm* d = Crear<F>(AOwner);
        if (!EjecutarModal(d, [d] { d->FValorRetorno = -1; }))
            return -1;
        return d->FValorRetorno;
    }

    // The same with an access object attached after InicializarForm.
    template <class F>
    static int ExecuteModal(QWidget* AOwner, IAccesoVentana* pAcceso)
    {
        static_assert(std::is_base_of_v<TfrmZaqDlgOKForm, F>);
        TfrmZaqDlgOKForm* d = Crear<F>(AOwner);
        if (!EjecutarModal(d, [d] { d->FValorRetorno = -1; }, pAcceso))
            return -1;
        return d->FValorRetorno;
    }

    int ValorRetorno() const { return FValorRetorno; }

    // Bound to bAceptar: AlAceptar, then close. The close takes effect after
    // the handler returns, so a descendant that calls this first still runs
    // its own steps afterwards.
    virtual void bAceptarClick(QObject* Sender);

protected:
    // Empty in the base; a picker stores its choice in FValorRetorno here.
    virtual void AlAceptar();

    int FValorRetorno = -1;

    QFrame* pDatos = nullptr;
    QFrame* pBot = nullptr;
    TZaqbAceptar* bAceptar = nullptr;
};
