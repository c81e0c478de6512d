#pragma once

#include "ZaqDlgABMForm.h"

#include "DataBinder.h"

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

    // Guardar; AntesDeInsertar; post; DespuesDeInsertar; commit when started
    // here; then the result := the return field.
    void Insertar() override;
    // Guardar; AntesDeModificar; post when the record holds changes;
    // DespuesDeModificar; commit when started here; then the result := the
    // return field when something was posted.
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
};
