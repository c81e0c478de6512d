/*
 * Implements the list shared by orders and quotes; what differs between them comes from FTipo
 * (table, alias, key field, editor, header data set), so one class builds the SQL, the grid and
 * the actions for both. The framework calls ArmarSelect, ArmarFrom, ArmarWhere and ArmarOrderBy in
 * turn to assemble the list query, and the record hooks forward to the registered editor's
 * operations. Closing goes through CerrarComprobanteEnBase on the editor's header data set.
 * Deleting reopens that same data set for each row inside one write transaction. Printing ends by
 * triggering the close action.
 */
#include "FListaComprobantes.h"

#include "CierrePedido.h"
#include "Clases.h"
#include "Clock.h"
#include "DataGrid.h"
#include "IBDataSet.h"
#include "IBError.h"
#include "IBQuery.h"
#include "ImpresionReporte.h"
#include "MessageDlg.h"
#include "ModalResult.h"
#include "SqlParams.h"
#include "TransactionGuard.h"
#include "ZaqPlataforma.h"
#include "ZaqUtilStrings.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

// FTipo is moved in and stays const, so the kind of document is fixed for the window's life.
TfrmListadoComprobantes::TfrmListadoComprobantes(TTipoComprobante tipo, QWidget* AOwner)
    : TfrmZaqListIBQueryABMFormCatalogo(AOwner), FTipo(std::move(tipo))
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
}

TfrmListadoComprobantes::~TfrmListadoComprobantes() = default;

// Must run after TomarFiltros: the last four bindings use the filter check boxes it sets.
void TfrmListadoComprobantes::ConstruirLista(std::vector<TGridColumn> columnas, const QString& nombreCerrar,
                                             const QString& textoCerrar, const QString& ayudaCerrar,
                                             const QString& nombreBotonCerrar)
{
    // The list's own grid: several rows may be selected; the framework's grid
    // stays, hidden, on the same data.
    cxGrid1 = new TDataGrid(centralWidget());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->SetMultiSelect(true);
    cxGrid1->SetColumns(std::move(columnas));
    cxGrid1->Model()->SetKeyField(FTipo.campoClave);
    // Every cell's style is asked of dxdbListaCustomDrawCell, which answers only the background.
    cxGrid1->Model()->SetCellStyle(
        [this](int row, int column, int role) { return dxdbListaCustomDrawCell(row, column, role); });
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmAcciones->popup(cxGrid1->viewport()->mapToGlobal(p)); });
    layLista->addWidget(cxGrid1);
    dgrLista->hide();
    RegistrarGrilla(cxGrid1);

    acCerrar = new QAction(textoCerrar, this);
    acCerrar->setObjectName(nombreCerrar);
    acCerrar->setToolTip(ayudaCerrar);
    acCerrar->setStatusTip(ayudaCerrar);
    acCerrar->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    acEliminarSel = new QAction(QStringLiteral("Eliminar Seleccionados"), this);
    acEliminarSel->setObjectName(QStringLiteral("acEliminarSel"));
    acEliminarTodo = new QAction(QStringLiteral("Eliminar Todos"), this);
    acEliminarTodo->setObjectName(QStringLiteral("acEliminarTodo"));

    // The close action goes both on the toolbar, with its button named and sized, and in the
    // grid's context menu.
    tob->addAction(acCerrar);
    if (QWidget* b = tob->widgetForAction(acCerrar)) {
        b->setObjectName(nombreBotonCerrar);
        b->setMinimumSize(53, 36);
    }
    pmAcciones->addAction(acCerrar);

    // The delete button offers the single delete and the two multi-row ones.
    PopupMenuElim = new QMenu(this);
    PopupMenuElim->setObjectName(QStringLiteral("PopupMenuElim"));
    PopupMenuElim->addAction(acEliminar);
    PopupMenuElim->addAction(acEliminarSel);
    PopupMenuElim->addAction(acEliminarTodo);
    // Only when the delete action shows as a tool button does it get the menu; InstantPopup makes
    // a click open the menu instead of running acEliminar directly.
    if (auto* tbEliminar = qobject_cast<QToolButton*>(tob->widgetForAction(acEliminar))) {
        tbEliminar->setObjectName(QStringLiteral("tbEliminar"));
        tbEliminar->setMenu(PopupMenuElim);
        tbEliminar->setPopupMode(QToolButton::InstantPopup);
    }

    EnlazarManejador(acEliminarSel, &QAction::triggered, &TfrmListadoComprobantes::acEliminarSelExecute);
    EnlazarManejador(acEliminarTodo, &QAction::triggered, &TfrmListadoComprobantes::acEliminarTodoExecute);

    EnlazarManejador(dxchbNumero, &QCheckBox::clicked, &TfrmListadoComprobantes::dxchbNumeroChange);
    EnlazarManejador(dxchbNombre, &QCheckBox::clicked, &TfrmListadoComprobantes::dxchbNombreChange);
    EnlazarManejador(dxchbFechaEmision, &QCheckBox::clicked, &TfrmListadoComprobantes::dxchbFechaEmisionChange);
    EnlazarManejador(dxchbEstado, &QCheckBox::clicked, &TfrmListadoComprobantes::dxchbEstadoChange);
}

// The answered reference points into the vector and holds only until the next push_back, which may
// reallocate.
TGridColumn& TfrmListadoComprobantes::AgregarColumna(std::vector<TGridColumn>& columnas, const char* campo,
                                                    const QString& titulo, int ancho)
{
    TGridColumn col;
    col.FieldName = QString::fromLatin1(campo);
    col.Caption = titulo;
    col.Width = ancho;
    columnas.push_back(col);
    return columnas.back();
}

QColor TfrmListadoComprobantes::ColorCerrado()
{
    return QColor(0xC0, 0xDC, 0xC0);
}

// ---- opening and the query ----

void TfrmListadoComprobantes::InicializarForm()
{
    // The query is bound to the main database and the read transaction before the base
    // initialization runs.
    Qry->SetDatabase(&dmprincipal->BaseDeDatos());
    Qry->SetTransaction(&dmlectura->TransLectura());
    FFieldIdentificador = FTipo.identificador;
    // Defaults that count only once their boxes are checked: index 0 filters state 'A' in
    // ArmarWhere, and the date starts at today.
    dxpeEstado->setCurrentIndex(0);
    dxdeFechaEmision->setDate(Today());
    TfrmZaqListIBQueryABMFormCatalogo::InicializarForm();
}

void TfrmListadoComprobantes::ArmarSelect()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarSelect();
    // Closed and emptied so the following AgregarSQL calls build a fresh statement instead of
    // appending to the last one.
    Qry->Close();
    Qry->SetSQL(QString());
    AgregarSQL(QStringLiteral(" Select * "));
}

void TfrmListadoComprobantes::ArmarFrom()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarFrom();
    // For table "pedido" and alias "pd" this adds " From pedido pd ".
    AgregarSQL(QStringLiteral(" From %1 %2 ").arg(FTipo.tabla, FTipo.alias));
}

void TfrmListadoComprobantes::ArmarWhere()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarWhere();
    const QString& a = FTipo.alias;
    // The always-true condition lets every filter begin with " and ", whichever of them are
    // checked.
    AgregarSQL(QStringLiteral(" where (1 = 1) "));
    if (dxchbNumero->isChecked())
        AgregarSQL(QStringLiteral(" and (%1.numero = :i_numero) ").arg(a));
    if (dxchbNombre->isChecked())
        AgregarSQL(QStringLiteral(" and (%1.nombre containing %2) ")
                       .arg(a, TextParamOfLength(QStringLiteral("i_nombre"), dxeNombre->text())));
    // Descendant filters land between the name and the issue date.
    ArmarWhereAdicional();
    if (dxchbFechaEmision->isChecked())
        AgregarSQL(QStringLiteral(" and (%1.fecha_emision = :i_fecha_emision) ").arg(a));
    if (dxchbEstado->isChecked())
        AgregarSQL(QStringLiteral(" and (%1.estado = :i_estado) ").arg(a));

    // Parameters are set only after the whole WHERE is in place, and only for checked filters,
    // since an unchecked filter's parameter is not in the text.
    if (dxchbNumero->isChecked())
        Qry->ParamByName(QStringLiteral("I_NUMERO")).SetAsString(meNumero->text());
    if (dxchbNombre->isChecked())
        Qry->ParamByName(QStringLiteral("I_NOMBRE")).SetAsString(dxeNombre->text());
    if (dxchbFechaEmision->isChecked())
        Qry->ParamByName(QStringLiteral("I_FECHA_EMISION")).SetAsDate(dxdeFechaEmision->date());
    if (dxchbEstado->isChecked())
        Qry->ParamByName(QStringLiteral("I_ESTADO"))
            .SetAsString(dxpeEstado->currentIndex() == 1 ? QStringLiteral("C") : QStringLiteral("A"));
}

void TfrmListadoComprobantes::ArmarOrderBy()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarOrderBy();
    AgregarSQL(QStringLiteral(" Order by %1.fecha_emision, %1.nombre ").arg(FTipo.alias));
}

// ---- filters ----

void TfrmListadoComprobantes::FiltroCambiado(QCheckBox* caja, QWidget* editor)
{
    editor->setEnabled(caja->isChecked());
    if (caja->isChecked())
        editor->setFocus();
}

void TfrmListadoComprobantes::dxchbNumeroChange(QObject*)
{
    // Checking the number resets it to eight zeros; unchecking leaves the text as it was.
    if (dxchbNumero->isChecked())
        meNumero->setText(QStringLiteral("00000000"));
    FiltroCambiado(dxchbNumero, meNumero);
}

void TfrmListadoComprobantes::dxchbNombreChange(QObject*)
{
    FiltroCambiado(dxchbNombre, dxeNombre);
}

void TfrmListadoComprobantes::dxchbFechaEmisionChange(QObject*)
{
    FiltroCambiado(dxchbFechaEmision, dxdeFechaEmision);
}

void TfrmListadoComprobantes::dxchbEstadoChange(QObject*)
{
    FiltroCambiado(dxchbEstado, dxpeEstado);
}

// ---- painting ----

QVariant TfrmListadoComprobantes::dxdbListaCustomDrawCell(int row, int, int role) const
{
    // Other roles answer an empty QVariant, so the grid's defaults apply.
    if (role != Qt::BackgroundRole)
        return QVariant();
    if (cxGrid1->Model()->Value(row, QStringLiteral("ESTADO")).toString() == QLatin1String("C"))
        return ColorCerrado();
    return QVariant();
}

// ---- record hooks ----

int TfrmListadoComprobantes::idActual() const
{
    // The query's current row, not the grid's selection.
    return Qry->FieldByName(FTipo.campoClave).AsInteger();
}

QString TfrmListadoComprobantes::estadoActual() const
{
    return Qry->FieldByName(QStringLiteral("ESTADO")).AsString();
}

int TfrmListadoComprobantes::NuevoRegistro()
{
    return FTipo.editor().Agregar(this, &FTipo.dataSet(), FTipo.identificador);
}

int TfrmListadoComprobantes::EditarRegistro()
{
    // Any state other than 'A', an empty one included, counts as closed.
    if (estadoActual() != QLatin1String("A")) {
        MessageDlg(QStringLiteral("El %1 se encuentra cerrado.").arg(FTipo.palabra), mtInformation, mbOK);
        return -1;
    }
    const int resultado = FTipo.editor().Modificar(this, &FTipo.dataSet(), FTipo.identificador, idActual());
    // The list is refreshed whatever the editor answered.
    RefrescarLista();
    return resultado;
}

int TfrmListadoComprobantes::EliminarRegistro()
{
    return FTipo.editor().Eliminar(this, &FTipo.dataSet(), FTipo.identificador, idActual());
}

void TfrmListadoComprobantes::VisualizarRegistro()
{
    // The base runs first, then the editor's view of the current document.
    TfrmZaqListIBQueryABMFormCatalogo::VisualizarRegistro();
    FTipo.editor().Visualizar(this, &FTipo.dataSet(), idActual());
}

// ---- printing ----

void TfrmListadoComprobantes::acImprimirExecute(QObject*)
{
    ImprimirReporte();
}

void TfrmListadoComprobantes::ImprimirReporte()
{
    // With no current row Abort ends the print without a message.
    if (!TieneRegistroActual())
        Abort();
    const QString archivo = configuracionLocal->getNombreReporte(QStringLiteral("PathReporte")) + FTipo.reporte;
    // The key parameter is built from the key field: "I_" with "ID_PEDIDO" gives I_ID_PEDIDO.
    EjecutarReporte(archivo,
                    {{QStringLiteral("PATH_LOGO"), configuracionLocal->FMedia()},
                     {QStringLiteral("I_") + FTipo.campoClave, idActual()}},
                    this, FTipo.tituloReporte);
    // Runs only when the report returned normally; the close action then asks its own question.
    acCerrar->trigger();
}

// ---- closing a document ----

void TfrmListadoComprobantes::CerrarComprobanteExecute()
{
    if (!TieneRegistroActual())
        Abort();
    if (estadoActual() != QLatin1String("A")) {
        MessageDlg(QStringLiteral("El %1 se encuentra cerrado.").arg(FTipo.palabra), mtInformation, mbOK);
        return;
    }
    if (MessageDlg(QStringLiteral("Está por cerrar el %1. ¿Desea continuar?").arg(FTipo.palabra), mtInformation,
                   mbYes | mbNo)
        != mrYes)
        return;
    // A lost connection is said (the next try closes the document); any
    // other failure has no message: the refreshed list shows the document as
    // it still is.
    std::exception_ptr perdida;
    try {
        CerrarComprobante(idActual());
    } catch (const EIBConnectionLost&) {
        perdida = std::current_exception();
    } catch (...) {
    }
    if (!perdida) {
        RefrescarLista();
        return;
    }
    // The refresh is tried even after the loss; its own lost connection is swallowed so the first
    // one is raised once. Any other exception from the refresh passes on.
    try {
        RefrescarLista();
    } catch (const EIBConnectionLost&) {
        // The same loss, said once.
    }
    std::rethrow_exception(perdida);
}

void TfrmListadoComprobantes::CerrarComprobante(int id)
{
    // For orders the missing-document message reads "El pedido ya no existe.".
    CerrarComprobanteEnBase(FTipo.dataSet(), FTipo.campoClave, id,
                            QStringLiteral("El %1 ya no existe.").arg(FTipo.palabra));
}

// ---- deleting several documents ----

void TfrmListadoComprobantes::acEliminarSelExecute(QObject*)
{
    const QList<int> filas = cxGrid1->SelectedRows();
    // One selected row gets the singular question; none or more than one, the plural.
    const QString pregunta = IIfStr(filas.size() > 1, QStringLiteral("¿Desea eliminar los registros seleccionados?."),
                                    QStringLiteral("¿Desea eliminar el registro seleccionado?."));
    if (MessageDlg(pregunta, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    QList<TBookmark> marcas;
    // Each grid row number becomes a bookmark of Qry, so the grid's rows and the query's rows must
    // line up.
    for (int f : filas)
        marcas << TBookmark(f);
    eliminarComprobantes(marcas);
}

void TfrmListadoComprobantes::acEliminarTodoExecute(QObject*)
{
    if (MessageDlg(QStringLiteral("¿Desea eliminar todos los registros?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    QList<TBookmark> marcas;
    if (Qry->Active()) {
        // FetchAll first, so RecordCount includes rows not yet fetched; with the query inactive
        // the list stays empty and only the refresh runs.
        Qry->FetchAll();
        for (int f = 0; f < Qry->RecordCount(); ++f)
            marcas << TBookmark(f);
    }
    eliminarComprobantes(marcas);
}

void TfrmListadoComprobantes::eliminarComprobantes(const QList<TBookmark>& filas)
{
    TIBDataSet& documento = FTipo.dataSet();
    // One transaction for the whole batch: a failure on any row rolls back every delete made
    // before it.
    TransactionGuard transaccion(dmescritura->TransEscritura());
    bool fallo = false;
    try {
        for (TBookmark fila : filas) {
            Qry->GotoBookmark(fila);
            // The header data set is reopened for each row with its key parameter set to the
            // current list row's key.
            documento.Close();
            documento.ParamByName(FFieldIdentificador).SetAsInteger(idActual());
            documento.Open();
            // The document's lines go with it (the database cascades the delete).
            if (!documento.IsEmpty())
                documento.Delete();
        }
        transaccion.Commit();
    } catch (...) {
        transaccion.Rollback();
        fallo = true;
    }
    if (fallo)
        MessageDlg(QStringLiteral("Ocurrió un error al tratar de eliminar los registros."), mtError, mbOK);
    // The list is refreshed after success and failure alike, once the error message has been
    // shown.
    acRefrescarExecute(acRefrescar);
}
