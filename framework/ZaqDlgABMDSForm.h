#pragma once

#include "ZaqDlgABMForm.h"

#include "DataBinder.h"

#include <optional>
#include <vector>

class TDataSet;

// The edit dialog bound to a data set the opener hands over (not owned):
// append and post for a new record, locate and edit for an edit, locate and
// delete (after "¿Desea eliminar el registro?.") for a delete. The result is
// the value of the field FFieldReturn of the saved or deleted record; it is
// set only once the save has been committed, so a failed save hands back -1.
//
// Opening (the static operations below): create; the master id and field
// (master forms); result -1, Modal on, action code, data set; return field and
// record id; view hides "Cancelar"; caption suffix; SoloLectura;
// InicializarForm (the transaction, then by action: open and append / locate
// and edit / locate); the access object (pPermiso forms); the master field of
// the new record (master forms); CargarItem (all but new); the modal run. The
// dialog is released in every case; a failed opening cancels the record and
// rolls back what the dialog started.
//
// Accept: the editors' pending values are written (Enlace); for a new or
// edited record an editor whose field must have a value and is empty gets
// "Debe completar los campos que contienen *." and the focus, and nothing
// is written; then the action runs
// as one step: when any part of it fails (a hook, the post, the commit), the
// database work of the attempt is undone (DeshacerHastaPuntoGuardado) and the
// record is put back in the state the user left it, so the dialog stays open
// with the user's values and a second accept runs the whole save again,
// inserting nothing twice.
//
// A save whose work went with a lost connection (TrabajoPerdido) lets that
// work go, starts the dialog's transaction again and puts the record back,
// so that the next accept saves what the window shows. What needs the server
// and cannot be done yet (the server is still away) is left to the next
// accept, which does it first; meanwhile the editors keep showing the record
// and the dialog is read-only. The cut work may still hold its rows on the
// server for a moment: it is waited for (EsperarTrabajoPerdido). A new
// record, a changed or a deleted one, whose commit was cut on the way may
// have been stored, or deleted, after all: the next step asks
// (RegistroPresente, CambioGuardado) before anything is written again, and
// when it was, the action is over, as any that succeeded. A commit cut on
// the way whose outcome cannot be told yet (the server is still away, or an
// edit that left no trace to ask for) is said as such, with what to do:
// accept again, which finds out first or saves the same again.
//
// Closing by any means: a record still being edited or inserted is
// cancelled and the transaction rolled back when the dialog started it.
class TfrmZaqDlgABMDSForm : public TfrmZaqDlgABMForm {
    Q_OBJECT
public:
    explicit TfrmZaqDlgABMDSForm(QWidget* AOwner = nullptr);
    ~TfrmZaqDlgABMDSForm() override;

    template <class F>
    static int Agregar(QWidget* AOwner, TDataSet* DataSet, const QString& FieldReturn,
                       IAccesoVentana* pPermiso = nullptr)
    {
        return AbrirDS(Crear<F>(AOwner), 0, DataSet, FieldReturn, 0, nullptr, nullptr, pPermiso);
    }
    template <class F>
    static int Agregar(QWidget* AOwner, TDataSet* DataSet, const QString& FieldReturn, int Id_Master,
                       const QString& CampoMaster, IAccesoVentana* pPermiso = nullptr)
    {
        return AbrirDS(Crear<F>(AOwner), 0, DataSet, FieldReturn, 0, &Id_Master, &CampoMaster, pPermiso);
    }
    template <class F>
    static int Modificar(QWidget* AOwner, TDataSet* DataSet, const QString& FieldReturn, int IdItem,
                         IAccesoVentana* pPermiso = nullptr)
    {
        return AbrirDS(Crear<F>(AOwner), 1, DataSet, FieldReturn, IdItem, nullptr, nullptr, pPermiso);
    }
    template <class F>
    static int Eliminar(QWidget* AOwner, TDataSet* DataSet, const QString& FieldReturn, int IdItem,
                        IAccesoVentana* pPermiso = nullptr)
    {
        return AbrirDS(Crear<F>(AOwner), 2, DataSet, FieldReturn, IdItem, nullptr, nullptr, pPermiso);
    }
    template <class F>
    static void Visualizar(QWidget* AOwner, TDataSet* DataSet, int IdItem, IAccesoVentana* pPermiso = nullptr)
    {
        AbrirDS(Crear<F>(AOwner), 3, DataSet, QString(), IdItem, nullptr, nullptr, pPermiso);
    }

    TDataSet* DataSet() const { return FDataSet; }

    // First what a lost connection left undone (see above), then the
    // inherited accept.
    void bAceptarClick(QObject* Sender) override;

protected:
    // Selects the record with the given id; here: close and reopen the data
    // set (descendants set the data set's key parameter first).
    virtual void LocalizarItem(int id);
    // FInicioTransaccion := True here.
    virtual void IniciarTransaccion();
    // Nothing here.
    virtual void ConfirmarTransaccion();
    virtual void CancelarTransaccion();
    // Hooks around the data set steps; nothing here.
    virtual void DespuesDeInsertar();
    virtual void DespuesDeModificar();
    virtual void DespuesDeEliminar();
    virtual void AntesDeInsertar();
    virtual void AntesDeModificar();
    virtual void AntesDeEliminar();

    // The database side of one accept: mark, undo, forget. Nothing here (a
    // data set without a database has nothing to undo).
    virtual void IniciarPuntoGuardado();
    virtual void DeshacerHastaPuntoGuardado();
    virtual void LiberarPuntoGuardado();
    // Whether the failed attempt's work went with a lost connection, in a
    // transaction this dialog started; false here.
    virtual bool TrabajoPerdido() const;
    // Lets that work go without the server; nothing here.
    virtual void SoltarTrabajoPerdido();
    // Before anything is written again: waits, a few seconds at most, until
    // that work has ended on the server too (a stalled one may still hold
    // it), and throws a message saying to accept again when it has not;
    // nothing here.
    virtual void EsperarTrabajoPerdido();
    // Whether the record of key `clave`, inserted or deleted by an attempt
    // whose commit was cut, is stored; nothing when it cannot be told (here).
    virtual std::optional<bool> RegistroPresente(int clave);
    // Whether the changes to the record of key `clave`, saved by an attempt
    // whose commit was cut, are stored; `registroEscrito`: the attempt
    // posted the record itself. Nothing when it cannot be told (here).
    virtual std::optional<bool> CambioGuardado(int clave, bool registroEscrito);
    // Whether the failed attempt's commit reached the server and the
    // connection went before its answer came: it may have been carried out.
    // False here.
    virtual bool ConfirmacionCortada() const;
    // After an action that succeeded; nothing here.
    virtual void AccionTerminada();

    // Guardar; AntesDeInsertar; post; DespuesDeInsertar; commit when started
    // here; then the result := the return field.
    void Insertar() override;
    // Guardar; AntesDeModificar; post when the record holds changes;
    // DespuesDeModificar; commit when started here; then the result := the
    // return field when something was posted (or went with a cut commit).
    void GuardarCambios() override;
    // Confirmation, hourglass, AntesDeEliminar, delete, DespuesDeEliminar,
    // commit when started here, then the result := the deleted key.
    void Borrar() override;
    // Writes pending editors, then runs the action as one step (see above).
    void EjecutarAccion() override;
    // SoloLectura of the base; the bound editors follow it.
    void SoloLectura(bool flag) override;
    void InicializarForm() override;
    void FinalizarForm() override;
    void DeshacerInicializacion() override;

    // The value of the return field as an integer (EConvertError when it is
    // not one).
    int ValorCampoRetorno() const;
    // ValorCampoRetorno of the record an insert has just posted, kept for
    // the attempt: a commit cut after it may have stored that record.
    int ClaveInsertada();

    // Ties the dialog's editors to fields of FDataSet.
    TDataBinder Enlace;

    int FId_Master = 0;
    QString FCampoMaster;
    TDataSet* FDataSet = nullptr;
    QString FFieldReturn;
    bool FInicioTransaccion = false;

private:
    static int AbrirDS(TfrmZaqDlgABMDSForm* f, int accion, TDataSet* dataSet, const QString& fieldReturn,
                       int idItem, const int* idMaster, const QString* campoMaster, IAccesoVentana* pPermiso);
    void CancelarRegistro();
    void RestaurarRegistro(bool enEdicion, const std::vector<QVariant>& valores);
    // Does what a lost connection left undone, in order; answers true when
    // the action turned out done (a new record stored, a deleted one gone).
    // `sabido`: whether the server told what became of the cut work. Throws
    // (the state kept) when the server is still away.
    bool Reanudar(bool& sabido);
    // The record stays on screen, read-only, while it cannot be put back.
    void Retener(bool on);

    // What a lost connection left to do before the next save.
    struct Pendiente {
        bool espera = false;
        bool transaccion = false;
        bool registro = false;
        bool enEdicion = false;
        std::vector<QVariant> valores;
        // The key of the record inserted, changed or deleted by the attempt
        // whose work was cut; -1: none, or already asked for.
        int clave = -1;
        // An edit: the attempt posted the record itself.
        bool registroEscrito = false;
    };
    Pendiente FPendiente;
    // An edit's changes were in an attempt whose commit was cut: the record
    // read again may hold them already, and its save is still a save.
    bool FCambioCortado = false;
    bool FRetenido = false;
    int FClaveIntento = -1;
};
