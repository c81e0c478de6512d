#pragma once

#include "ZaqForm.h"

#include <QList>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QVBoxLayout;
class TDataGrid;
class TDataSet;

// The list window: a read-only grid of records with the actions new, edit,
// delete, view, refresh, print and close, record navigation, and record hooks
// that descendants fill in.
//
// Opening. InicializarForm (after the inherited steps) marks the list to be
// refreshed when shown and runs IniciarTransaccion; showing the window runs
// FormShow, which refreshes. FinalizarForm (closing) stores the grids' column
// widths and runs CancelarTransaccion when this window started the
// transaction.
//
// "The current row" is the current record of the grid's data set (dsGrid):
// it exists when that data set is open and not empty.
//
// Permissions: with an attached access object that knows the list
// permissions (IAccesoPermisos), each record hook checks its permission first
// (VerificarPermiso); a denied one shows "El usuario no tiene permiso para
// realizar esta operación." and ends the action with a silent abort.
//
// Layout (forms/TfrmZaqListABMForm.ui): tool bar `tob`, menu `mm` (`miItems`,
// `miNavegacion`, `acCerrarMenu`), the grid `dgrLista` filling the window with
// the pop-up menu `pmAcciones`, and the actions below.
class TfrmZaqListABMForm : public TfrmZaqForm {
    Q_OBJECT
public:
    explicit TfrmZaqListABMForm(QWidget* AOwner = nullptr);
    ~TfrmZaqListABMForm() override;

    // Action handlers bound by the layout (all guarded at the action).
    // New: NuevoRegistro; a result other than -1 refreshes the list.
    virtual void acNuevoExecute(QObject* Sender);
    // Edit and delete: only with a current row; a result other than -1
    // refreshes the list.
    virtual void acEditarExecute(QObject* Sender);
    virtual void acEliminarExecute(QObject* Sender);
    // View: only with a current row.
    virtual void acVisualizarExecute(QObject* Sender);
    virtual void acRefrescarExecute(QObject* Sender);
    // Print: without a current row "No hay registros para imprimir." and a
    // silent abort; otherwise ImprimirLista.
    virtual void acImprimirExecute(QObject* Sender);
    virtual void acCerrarExecute(QObject* Sender);
    virtual void AcPrimeroExecute(QObject* Sender);
    virtual void AcAnteriorExecute(QObject* Sender);
    virtual void AcSiguienteExecute(QObject* Sender);
    virtual void AcUltimoExecute(QObject* Sender);
    // Runs each time the window is shown: refreshes when FRefrescarAlInicio.
    virtual void FormShow(QObject* Sender);
    // Double click on the grid (or on a descendant's own grid): the edit
    // action, which does nothing while disabled.
    virtual void dgrListaDblClick(QObject* Sender);
    virtual void dxGrillaDblClick(QObject* Sender);

    // Permission codes: 1 insert, 2 delete, 3 modify, 4 view, 5 print,
    // 6 refresh. Nothing without an attached access object.
    void VerificarPermiso(int codigo);

    // True when the grid's data set is open and not empty.
    bool TieneRegistroActual() const;

    TDataSet* DataSetGrilla() const { return dsGrid; }

protected:
    // ---- record hooks, each with its base behaviour ----
    // Permission check 1; answers 0. Descendants answer the new record's id
    // or -1 when nothing was added.
    virtual int NuevoRegistro();
    // Permission check 3; answers 0.
    virtual int EditarRegistro();
    // Permission check 2; answers 0.
    virtual int EliminarRegistro();
    // Permission check 4.
    virtual void VisualizarRegistro();
    // Permission check 6.
    virtual void RefrescarLista();
    // "No se encuentra el reporte asociado."
    virtual void ImprimirLista();
    // Permission check 5, then the same message.
    virtual void ImprimirReporte();
    // Cursor moves of the grid's data set, when it has a current row.
    virtual void IrPrimero();
    virtual void IrUltimo();
    virtual void IrAnterior();
    virtual void IrSiguiente();
    // FInicioTransaccion := True in the base.
    virtual void IniciarTransaccion();
    // Nothing in the base.
    virtual void ConfirmarTransaccion();
    virtual void CancelarTransaccion();

    void InicializarForm() override;
    void FinalizarForm() override;
    // A list whose opening failed ends the transaction it started.
    void DeshacerInicializacion() override;

    // Shows a data set in the grid (and in every grid registered below).
    void AsignarDataSetGrilla(TDataSet* dataSet);
    // A grid of a descendant: shows dsGrid, keeps its column widths in the
    // placement file and opens the record on double click.
    void RegistrarGrilla(TDataGrid* grilla);

    void AlMostrarse() override;

    bool FRefrescarAlInicio = false;
    TDataSet* FDataSet = nullptr;
    QString FFieldIdentificador;
    bool FInicioTransaccion = false;
    TDataSet* dsGrid = nullptr;

    // Layout.
    QToolBar* tob = nullptr;
    QMenuBar* mm = nullptr;
    QMenu* miItems = nullptr;
    QMenu* miNavegacion = nullptr;
    QMenu* pmAcciones = nullptr;
    TDataGrid* dgrLista = nullptr;
    QVBoxLayout* layLista = nullptr;
    QAction* acNuevo = nullptr;
    QAction* acEditar = nullptr;
    QAction* acEliminar = nullptr;
    QAction* acVisualizar = nullptr;
    QAction* acRefrescar = nullptr;
    QAction* acImprimir = nullptr;
    QAction* acCerrar = nullptr;
    QAction* acCerrarMenu = nullptr;
    QAction* AcPrimero = nullptr;
    QAction* AcAnterior = nullptr;
    QAction* AcSiguiente = nullptr;
    QAction* AcUltimo = nullptr;

private:
    void GuardarAnchos();
    void RestaurarAnchos();

    QList<TDataGrid*> m_grillas;
    bool m_anchosRestaurados = false;
};
