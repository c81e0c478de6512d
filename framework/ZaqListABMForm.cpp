/*
 * Implements the base list window. The constructor copies widgets and actions out of the generated
 * Ui object, gives them icons, builds the grid's pop-up menu and routes each action through
 * EnlazarManejador to a virtual handler. Handlers check for a current row and call the virtual
 * record hooks, whose base versions mostly just run VerificarPermiso; a hook answer other than -1
 * calls RefrescarLista. Life-cycle overrides chain to TfrmZaqForm: InicializarForm arms
 * refresh-on-show and starts the transaction, AlMostrarse refreshes and restores column widths
 * once, and FinalizarForm stores widths and cancels the transaction. Every grid in m_grillas
 * shares dsGrid and the width storage.
 */
#include "ZaqListABMForm.h"

#include "ZaqAccesoPermisos.h"
#include "ZaqPlataforma.h"
#include "ui_TfrmZaqListABMForm.h"

#include "DataGrid.h"
#include "DataSet.h"
#include "Exception.h"
#include "IniFile.h"
#include "MessageDlg.h"

#include <QAction>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>

TfrmZaqListABMForm::TfrmZaqListABMForm(QWidget* AOwner)
    : TfrmZaqForm(AOwner)
{
    // The Ui object is local, and only the pointers copied below are kept. They are used for the
    // window's lifetime because setupUi creates the widgets and actions as children of this
    // window.
    Ui::TfrmZaqListABMForm ui;
    ui.setupUi(this);
    tob = ui.tob;
    mm = ui.mm;
    miItems = ui.miItems;
    miNavegacion = ui.miNavegacion;
    dgrLista = ui.dgrLista;
    layLista = ui.layLista;
    acNuevo = ui.acNuevo;
    acEditar = ui.acEditar;
    acEliminar = ui.acEliminar;
    acVisualizar = ui.acVisualizar;
    acRefrescar = ui.acRefrescar;
    acImprimir = ui.acImprimir;
    acCerrar = ui.acCerrar;
    acCerrarMenu = ui.acCerrarMenu;
    AcPrimero = ui.AcPrimero;
    AcAnterior = ui.AcAnterior;
    AcSiguiente = ui.AcSiguiente;
    AcUltimo = ui.AcUltimo;

    const QStyle* s = style();
    acNuevo->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    acEditar->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    acEliminar->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    acVisualizar->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    acRefrescar->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
    acImprimir->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    // The close action uses a resource image instead of a style icon.
    acCerrar->setIcon(QIcon(QStringLiteral(":/framework/salir.png")));
    AcPrimero->setIcon(s->standardIcon(QStyle::SP_MediaSkipBackward));
    AcAnterior->setIcon(s->standardIcon(QStyle::SP_ArrowLeft));
    AcSiguiente->setIcon(s->standardIcon(QStyle::SP_ArrowRight));
    AcUltimo->setIcon(s->standardIcon(QStyle::SP_MediaSkipForward));

    // The menu is parented to the window, so it is deleted with it.
    pmAcciones = new QMenu(this);
    pmAcciones->setObjectName(QStringLiteral("pmAcciones"));
    pmAcciones->addAction(acNuevo);
    pmAcciones->addAction(acEditar);
    pmAcciones->addAction(acEliminar);
    pmAcciones->addAction(acVisualizar);
    pmAcciones->addSeparator();
    pmAcciones->addAction(acRefrescar);
    pmAcciones->addAction(acImprimir);

    // The shortcuts work wherever the focus is in the window.
    for (QAction* a : {acNuevo, acEditar, acEliminar, acVisualizar, acRefrescar})
        a->setShortcutContext(Qt::WindowShortcut);

    // Both close actions, toolbar and menu, share acCerrarExecute.
    auto bind = [this](QAction* a, void (TfrmZaqListABMForm::*handler)(QObject*)) {
        EnlazarManejador(a, &QAction::triggered, handler);
    };
    bind(acNuevo, &TfrmZaqListABMForm::acNuevoExecute);
    bind(acEditar, &TfrmZaqListABMForm::acEditarExecute);
    bind(acEliminar, &TfrmZaqListABMForm::acEliminarExecute);
    bind(acVisualizar, &TfrmZaqListABMForm::acVisualizarExecute);
    bind(acRefrescar, &TfrmZaqListABMForm::acRefrescarExecute);
    bind(acImprimir, &TfrmZaqListABMForm::acImprimirExecute);
    bind(acCerrar, &TfrmZaqListABMForm::acCerrarExecute);
    bind(acCerrarMenu, &TfrmZaqListABMForm::acCerrarExecute);
    bind(AcPrimero, &TfrmZaqListABMForm::AcPrimeroExecute);
    bind(AcAnterior, &TfrmZaqListABMForm::AcAnteriorExecute);
    bind(AcSiguiente, &TfrmZaqListABMForm::AcSiguienteExecute);
    bind(AcUltimo, &TfrmZaqListABMForm::AcUltimoExecute);

    // dgrLista is always first in m_grillas, so it receives dsGrid and has its widths stored
    // exactly like grids added through RegistrarGrilla.
    m_grillas.append(dgrLista);
    EnlazarManejador(dgrLista, &TDataGrid::DblClick, &TfrmZaqListABMForm::dgrListaDblClick);
    // The requested point is relative to the grid's viewport, so it is mapped from there to global
    // coordinates for the popup.
    connect(dgrLista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmAcciones->popup(dgrLista->viewport()->mapToGlobal(p)); });
}

TfrmZaqListABMForm::~TfrmZaqListABMForm() = default;

// ---- actions ----

void TfrmZaqListABMForm::acNuevoExecute(QObject*)
{
    // New needs no current row. An answer of -1 means nothing was added, so the list is not
    // reloaded.
    if (NuevoRegistro() != -1)
        RefrescarLista();
}

void TfrmZaqListABMForm::acEditarExecute(QObject*)
{
    // Without a current row, the hook and its permission check never run.
    if (!TieneRegistroActual())
        return;
    if (EditarRegistro() != -1)
        RefrescarLista();
}

void TfrmZaqListABMForm::acEliminarExecute(QObject*)
{
    if (!TieneRegistroActual())
        return;
    if (EliminarRegistro() != -1)
        RefrescarLista();
}

void TfrmZaqListABMForm::acVisualizarExecute(QObject*)
{
    // Viewing never refreshes, whatever the hook does.
    if (TieneRegistroActual())
        VisualizarRegistro();
}

void TfrmZaqListABMForm::acRefrescarExecute(QObject*)
{
    RefrescarLista();
}

void TfrmZaqListABMForm::acImprimirExecute(QObject*)
{
    if (!TieneRegistroActual()) {
        MessageDlg(QStringLiteral("No hay registros para imprimir."), mtInformation, mbOK);
        // Per the header, Abort ends the action silently, so ImprimirLista runs only with a
        // current row.
        Abort();
    }
    ImprimirLista();
}

void TfrmZaqListABMForm::acCerrarExecute(QObject*)
{
    Close();
}

void TfrmZaqListABMForm::AcPrimeroExecute(QObject*)
{
    IrPrimero();
}

void TfrmZaqListABMForm::AcAnteriorExecute(QObject*)
{
    IrAnterior();
}

void TfrmZaqListABMForm::AcSiguienteExecute(QObject*)
{
    IrSiguiente();
}

void TfrmZaqListABMForm::AcUltimoExecute(QObject*)
{
    IrUltimo();
}

void TfrmZaqListABMForm::FormShow(QObject*)
{
    // This is checked on every show, not just the first; InicializarForm sets it to true.
    if (FRefrescarAlInicio)
        RefrescarLista();
}

void TfrmZaqListABMForm::dgrListaDblClick(QObject*)
{
    // Going through trigger() means a disabled edit action ignores the double click.
    acEditar->trigger();
}

void TfrmZaqListABMForm::dxGrillaDblClick(QObject*)
{
    acEditar->trigger();
}

// ---- permissions ----

void TfrmZaqListABMForm::VerificarPermiso(int codigo)
{
    // FAccesoUsr comes from TfrmZaqForm. A null object, or one that does not implement
    // IAccesoPermisos, allows every operation.
    auto* acceso = dynamic_cast<IAccesoPermisos*>(FAccesoUsr);
    if (!acceso)
        return;
    bool permitido = true;
    switch (codigo) {
    case 1: permitido = acceso->Puede_Insertar(); break;
    case 2: permitido = acceso->Puede_Eliminar(); break;
    case 3: permitido = acceso->Puede_Modificar(); break;
    case 4: permitido = acceso->Puede_Visualizar(); break;
    case 5: permitido = acceso->Puede_Imprimir(); break;
    case 6: permitido = acceso->Puede_Refrescar(); break;
    // An unknown code keeps permitido true, so nothing is refused.
    default: break;
    }
    if (!permitido) {
        MessageDlg(QStringLiteral("El usuario no tiene permiso para realizar esta operación."), mtInformation, mbOK);
        Abort();
    }
}

bool TfrmZaqListABMForm::TieneRegistroActual() const
{
    // A null, closed or empty dsGrid all mean there is no current row.
    return dsGrid && dsGrid->Active() && !dsGrid->IsEmpty();
}

// ---- record hooks ----

int TfrmZaqListABMForm::NuevoRegistro()
{
    VerificarPermiso(1);
    // The base answers 0, so acNuevoExecute still refreshes the list.
    return 0;
}

int TfrmZaqListABMForm::EditarRegistro()
{
    VerificarPermiso(3);
    return 0;
}

int TfrmZaqListABMForm::EliminarRegistro()
{
    VerificarPermiso(2);
    return 0;
}

void TfrmZaqListABMForm::VisualizarRegistro()
{
    VerificarPermiso(4);
}

void TfrmZaqListABMForm::RefrescarLista()
{
    VerificarPermiso(6);
}

void TfrmZaqListABMForm::ImprimirLista()
{
    // This shows the message without a permission check, unlike ImprimirReporte.
    MessageDlg(QStringLiteral("No se encuentra el reporte asociado."), mtInformation, mbOK);
}

void TfrmZaqListABMForm::ImprimirReporte()
{
    VerificarPermiso(5);
    MessageDlg(QStringLiteral("No se encuentra el reporte asociado."), mtInformation, mbOK);
}

void TfrmZaqListABMForm::IrPrimero()
{
    // Each move is skipped when there is no current row, so the navigation actions never reach a
    // closed or empty data set.
    if (TieneRegistroActual())
        dsGrid->First();
}

void TfrmZaqListABMForm::IrUltimo()
{
    if (TieneRegistroActual())
        dsGrid->Last();
}

void TfrmZaqListABMForm::IrAnterior()
{
    if (TieneRegistroActual())
        dsGrid->Prior();
}

void TfrmZaqListABMForm::IrSiguiente()
{
    if (TieneRegistroActual())
        dsGrid->Next();
}

void TfrmZaqListABMForm::IniciarTransaccion()
{
    // The base only raises the mark, so FinalizarForm and DeshacerInicializacion later call
    // CancelarTransaccion.
    FInicioTransaccion = true;
}

void TfrmZaqListABMForm::ConfirmarTransaccion()
{
}

void TfrmZaqListABMForm::CancelarTransaccion()
{
}

// ---- life cycle ----

void TfrmZaqListABMForm::InicializarForm()
{
    // The flag is set before the inherited steps. IniciarTransaccion runs last, so it is skipped
    // if the inherited initialisation throws.
    FRefrescarAlInicio = true;
    TfrmZaqForm::InicializarForm();
    IniciarTransaccion();
}

void TfrmZaqListABMForm::FinalizarForm()
{
    // Widths are stored before the transaction is cancelled and the inherited teardown runs.
    GuardarAnchos();
    if (FInicioTransaccion)
        CancelarTransaccion();
    TfrmZaqForm::FinalizarForm();
}

void TfrmZaqListABMForm::DeshacerInicializacion()
{
    if (FInicioTransaccion)
        CancelarTransaccion();
    TfrmZaqForm::DeshacerInicializacion();
}

void TfrmZaqListABMForm::AsignarDataSetGrilla(TDataSet* dataSet)
{
    // dsGrid is stored so that grids registered later get the same data set. Null detaches every
    // grid.
    dsGrid = dataSet;
    for (TDataGrid* g : std::as_const(m_grillas))
        g->SetDataSet(dataSet);
}

void TfrmZaqListABMForm::RegistrarGrilla(TDataGrid* grilla)
{
    // Null and repeat registrations are ignored, so one grid never gets two double-click bindings.
    if (!grilla || m_grillas.contains(grilla))
        return;
    m_grillas.append(grilla);
    grilla->SetDataSet(dsGrid);
    EnlazarManejador(grilla, &TDataGrid::DblClick, &TfrmZaqListABMForm::dxGrillaDblClick);
}

void TfrmZaqListABMForm::AlMostrarse()
{
    TfrmZaqForm::AlMostrarse();
    // The window is on screen by now, so a message of the first refresh
    // ("No hay registros ...") appears over it.
    zaq::Protegido(this, [this] { FormShow(this); });
    // After the first refresh, when the columns of every grid are known.
    if (!m_anchosRestaurados) {
        // The flag is raised first, so later shows keep whatever widths the user set in this
        // session.
        m_anchosRestaurados = true;
        RestaurarAnchos();
    }
}

// Column widths live in the window's section of the placement file, one key
// per grid and field ("dgrLista.NUMERO=70").
void TfrmZaqListABMForm::GuardarAnchos()
{
    // This uses the placement file and the window's section, just as TFormStorage does.
    if (FSavePosition.IniFileName.isEmpty() || objectName().isEmpty())
        return;
    try {
        TIniFile ini(FSavePosition.IniFileName);
        for (TDataGrid* g : std::as_const(m_grillas)) {
            const auto anchos = g->ColumnWidths();
            // The key is grid name, a dot, then field name. A grid with an empty objectName writes
            // keys that start with the dot.
            for (const auto& [campo, ancho] : anchos)
                ini.WriteInteger(objectName(), g->objectName() + QLatin1Char('.') + campo, ancho);
        }
    } catch (const Exception&) {
        // Widths are a convenience: a read-only program folder keeps none.
    }
}

void TfrmZaqListABMForm::RestaurarAnchos()
{
    if (FSavePosition.IniFileName.isEmpty() || objectName().isEmpty())
        return;
    try {
        const TIniFile ini(FSavePosition.IniFileName);
        for (TDataGrid* g : std::as_const(m_grillas)) {
            // Only the model's current columns are read, so stored keys for fields no longer in
            // the result are ignored.
            for (const TGridColumn& c : g->Model()->Columns()) {
                // A missing key yields -1, which is passed unchanged to SetColumnWidthOfField.
                const int ancho = ini.ReadInteger(objectName(), g->objectName() + QLatin1Char('.') + c.FieldName, -1);
                g->SetColumnWidthOfField(c.FieldName, ancho);
            }
        }
    } catch (const Exception&) {
    }
}
