#pragma once

#include "ZaqDlgForm.h"

// One dialog class to add, edit, delete and view one record, chosen by the
// action code FAccion (0 new, 1 edit, 2 delete, 3 view) when it is opened.
//
// The result of these dialogs (FValorRetorno, an integer) is the record's key
// after a save or delete and -1 otherwise.
//
// Opening (Agregar, Modificar, Eliminar, Visualizar): create; action code,
// result -1 and the record's id; caption + " - Nuevo/a", " - Editar",
// " - Eliminar" or " - Visualizar" (view also hides "Cancelar" and centres
// the accept button); SoloLectura (True for delete and view); InicializarForm;
// CargarItem with the id (not for new); the modal run; the dialog is released
// in every case. These operations leave Modal off, so closing hides the dialog
// and the operation releases it.
//
// Accept (bAceptarClick): EjecutarAccion dispatches to Insertar,
// GuardarCambios or Borrar; then the dialog closes (CloseOnAccept, or any
// action but new). A failing step leaves the dialog open and reaches the
// application's exception handling.
class TfrmZaqDlgABMForm : public TfrmZaqDlgForm {
    Q_OBJECT
public:
    explicit TfrmZaqDlgABMForm(QWidget* AOwner = nullptr);

    template <class F>
    static int Agregar(QWidget* AOwner)
    {
        return Abrir(Crear<F>(AOwner), 0, 0);
    }
    template <class F>
    static int Modificar(QWidget* AOwner, int IdItem)
    {
        return Abrir(Crear<F>(AOwner), 1, IdItem);
    }
    template <class F>
    static int Eliminar(QWidget* AOwner, int IdItem)
    {
        return Abrir(Crear<F>(AOwner), 2, IdItem);
    }
    template <class F>
    static void Visualizar(QWidget* AOwner, int IdItem)
    {
        Abrir(Crear<F>(AOwner), 3, IdItem);
    }

    // True (set by InicializarForm) closes the dialog after a successful
    // accept also for a new record; off, a new-record dialog stays open for
    // the next record.
    bool CloseOnAccept() const { return FCloseOnAccept; }
    void SetCloseOnAccept(bool value) { FCloseOnAccept = value; }

    int Accion() const { return FAccion; }
    int IdItem() const { return FIdItem; }
    // FValorRetorno as an integer (-1 when unset).
    int Resultado() const;

    // Bound to bAceptar (caption "&Aceptar").
    virtual void bAceptarClick(QObject* Sender);
    // Runs each time the dialog is shown: FocoInicial for new and edit.
    virtual void FormShow(QObject* Sender);

    // The caption suffixes of the four actions.
    static QString SufijoAccion(int accion);

protected:
    // Enables the data panel pDatos when the flag is False, disables it when
    // True.
    virtual void SoloLectura(bool flag);
    // Loads the record's data into the controls; nothing here.
    virtual void CargarItem(int id);
    // Guardar, in the base.
    virtual void Insertar();
    // Guardar, in the base.
    virtual void GuardarCambios();
    // Nothing in the base.
    virtual void Borrar();
    // The save step common to Insertar and GuardarCambios; nothing here.
    virtual void Guardar();
    // Insertar (0), GuardarCambios (1), Borrar (2); nothing for 3 or others.
    virtual void EjecutarAccion();
    // Puts the focus on the first field; nothing here.
    virtual void FocoInicial();

    // The inherited steps, then CloseOnAccept := True.
    void InicializarForm() override;
    void showEvent(QShowEvent* event) override;

    // Hides the cancel button and centres the accept button.
    void SoloAceptar();
    // What follows a successful action: the dialog closes, or (a new record
    // with CloseOnAccept off) gets ready for the next record.
    void TerminarAceptar();

    bool FCloseOnAccept = false;
    int FAccion = 0;
    int FIdItem = 0;

private:
    static int Abrir(TfrmZaqDlgABMForm* f, int accion, int idItem);
};
