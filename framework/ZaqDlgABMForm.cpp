/*
 * Runs the open and accept flow of the record dialog. Abrir sets the action, result, caption and
 * read-only state, loads the record, runs the dialog and answers Resultado. An accept first takes
 * any typed numbers, then dispatches on FAccion and finishes in TerminarAceptar.
 */
#include "ZaqDlgABMForm.h"

#include "NumberEdit.h"

#include "ZaqBitBtn.h"
#include "ZaqPlataforma.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QShowEvent>

TfrmZaqDlgABMForm::TfrmZaqDlgABMForm(QWidget* AOwner)
    : TfrmZaqDlgForm(AOwner)
{
    bAceptar->setText(QStringLiteral("&Aceptar"));
    EnlazarManejador(bAceptar, &QPushButton::clicked, &TfrmZaqDlgABMForm::bAceptarClick);
}

QString TfrmZaqDlgABMForm::SufijoAccion(int accion)
{
    switch (accion) {
    case 0: return QStringLiteral(" - Nuevo/a");
    case 1: return QStringLiteral(" - Editar");
    case 2: return QStringLiteral(" - Eliminar");
    case 3: return QStringLiteral(" - Visualizar");
    default: return {};
    }
}

int TfrmZaqDlgABMForm::Abrir(TfrmZaqDlgABMForm* f, int accion, int idItem)
{
    // When EjecutarYLiberar answers false the dialog is gone, so f is read only when vigente is
    // true.
    const bool vigente = EjecutarYLiberar(f, nullptr, [&] {
        f->FAccion = accion;
        f->FValorRetorno = -1;
        // For a new record FIdItem keeps its previous value and CargarItem is not called.
        if (accion != 0)
            f->FIdItem = idItem;
        f->setWindowTitle(f->windowTitle() + SufijoAccion(accion));
        if (accion == 3)
            f->SoloAceptar();
        // Values of 2 and above, delete and view, disable the data panel.
        f->SoloLectura(accion >= 2);
        f->InicializarForm();
        if (accion != 0)
            f->CargarItem(idItem);
        f->ShowModal();
    });
    return vigente ? f->Resultado() : -1;
}

int TfrmZaqDlgABMForm::Resultado() const
{
    bool ok = false;
    const int r = FValorRetorno.toInt(&ok);
    // An empty or non-numeric result gives -1.
    return ok ? r : -1;
}

void TfrmZaqDlgABMForm::SoloAceptar()
{
    bCancelar->hide();
    // Equal stretches on both sides centre the accept button in pBot.
    if (auto* lay = qobject_cast<QHBoxLayout*>(pBot->layout())) {
        const int i = lay->indexOf(bAceptar);
        // When one item follows the accept button, a stretch is added after it, so that every
        // spacer on both sides gets an equal stretch.
        if (i >= 0 && lay->count() == i + 2)
            lay->addStretch(1);
        for (int k = 0; k < lay->count(); ++k)
            if (lay->itemAt(k)->spacerItem())
                lay->setStretch(k, 1);
    }
}

void TfrmZaqDlgABMForm::SoloLectura(bool flag)
{
    pDatos->setEnabled(!flag);
}

void TfrmZaqDlgABMForm::CargarItem(int) {}

void TfrmZaqDlgABMForm::Insertar()
{
    Guardar();
}

void TfrmZaqDlgABMForm::GuardarCambios()
{
    Guardar();
}

void TfrmZaqDlgABMForm::Borrar() {}

void TfrmZaqDlgABMForm::Guardar() {}

void TfrmZaqDlgABMForm::EjecutarAccion()
{
    switch (FAccion) {
    case 0: Insertar(); break;
    case 1: GuardarCambios(); break;
    case 2: Borrar(); break;
    default: break;
    }
}

void TfrmZaqDlgABMForm::FocoInicial() {}

void TfrmZaqDlgABMForm::InicializarForm()
{
    TfrmZaqDlgForm::InicializarForm();
    FCloseOnAccept = true;
}

void TfrmZaqDlgABMForm::FormShow(QObject*)
{
    if (FAccion == 0 || FAccion == 1)
        FocoInicial();
}

void TfrmZaqDlgABMForm::showEvent(QShowEvent* event)
{
    TfrmZaqDlgForm::showEvent(event);
    // Only programmatic shows run FormShow; spontaneous ones from the window system are skipped.
    if (!event->spontaneous())
        zaq::Protegido(this, [this] { FormShow(this); });
}

void TfrmZaqDlgABMForm::bAceptarClick(QObject*)
{
    // A number typed and not yet taken is taken first; one refused keeps
    // the dialog open with the value the field shows again.
    if (!TNumberEdit::InterpretAll(this))
        Abort();
    if (bAceptar->isVisible() && isVisible())
        bAceptar->setFocus();
    EjecutarAccion();
    // Reached only when EjecutarAccion did not throw, so a failed save keeps the dialog open.
    TerminarAceptar();
}

void TfrmZaqDlgABMForm::TerminarAceptar()
{
    // Edit, delete and view always close; only a new record can stay open.
    if (FCloseOnAccept || FAccion != 0) {
        Close();
        return;
    }
    // A new record with CloseOnAccept off: ready for the next one. The
    // result keeps the key just saved.
    IAccesoVentana* acceso = FAccesoUsr;
    try {
        FinalizarForm();
        // InicializarForm sets FCloseOnAccept to true again, so the next accept closes unless an
        // override turns it off.
        InicializarForm();
        if (FAccion == 0 || FAccion == 1)
            FocoInicial();
    } catch (...) {
        if (acceso)
            FAccesoUsr = acceso;
        throw;
    }
    if (acceso)
        FAccesoUsr = acceso;
}
