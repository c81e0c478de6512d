/*
 * Builds the quotes list on the same base as the orders list, with its own columns, a
 * TTipoComprobante for table presupuesto under the alias pr, and an extra customer filter. The
 * constructor keeps the customer check box and edit out of the local generated UI, builds the list
 * with a close action and binds the handlers. The customer filter works in two places:
 * ArmarWhereAdicional appends a condition that names the parameter i_cliente, and ArmarWhere fills
 * that parameter after the base has built the query. Both read the same check box, so the value is
 * set only when the condition naming it was added. Closing goes through the base
 * CerrarComprobanteExecute.
 */
#include "FListaPresupuestos.h"

#include "ui_TfrmListadoPresupuestos.h"

#include "DataGrid.h"
#include "FormatSettings.h"
#include "IBQuery.h"
#include "SqlParams.h"
#include "dm_escritura.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QLineEdit>
#include <QToolBar>

namespace {

std::vector<TGridColumn> columnas()
{
    std::vector<TGridColumn> c;
    auto agregar = [&c](const char* campo, const QString& titulo, int ancho) -> TGridColumn& {
        return TfrmListadoComprobantes::AgregarColumna(c, campo, titulo, ancho);
    };
    agregar("ID_PRESUPUESTO", QString(), -1).Visible = false;
    agregar("NUMERO", QStringLiteral("Número"), 70).Whole = true;
    // The name takes the room the other columns leave.
    agregar("NOMBRE", QStringLiteral("Nombre"), 300).Elastic = true;
    agregar("DESCRIPCION", QStringLiteral("Descripción"), 300).Visible = false;
    agregar("FECHA_EMISION", QStringLiteral("Emisión"), 70);
    agregar("ESTADO", QStringLiteral("Estado"), 40).Alignment = Qt::AlignCenter;
    agregar("CLIENTE", QStringLiteral("Cliente"), 150);
    // These fields stay in the grid but are hidden, and their titles are the raw field names.
    agregar("DIRECCION", QStringLiteral("DIRECCION"), 150).Visible = false;
    agregar("TELEFONO", QStringLiteral("TELEFONO"), 100).Visible = false;
    agregar("LISTA_PRECIO", QStringLiteral("LISTA_PRECIO"), 50).Visible = false;
    TGridColumn& total = agregar("TOTAL_FINAL", QStringLiteral("Total"), 100);
    total.DisplayFormat = MoneyFormat();
    total.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Unlike the order list's total, this one sets NullAsZero.
    total.NullAsZero = true;
    return c;
}

TTipoComprobante tipoPresupuesto()
{
    TTipoComprobante t;
    t.tabla = QStringLiteral("presupuesto");
    t.alias = QStringLiteral("pr");
    t.campoClave = QStringLiteral("ID_PRESUPUESTO");
    t.identificador = QStringLiteral("Id_Presupuesto");
    t.palabra = QStringLiteral("presupuesto");
    t.reporte = QStringLiteral("Presupuesto.rep");
    t.tituloReporte = QStringLiteral("Presupuesto");
    t.editor = [] { return EditorPresupuesto(); };
    t.dataSet = []() -> TIBDataSet& { return dmescritura->ibPresupuesto; };
    return t;
}

} // namespace

TfrmListadoPresupuestos::TfrmListadoPresupuestos(QWidget* AOwner)
    : TfrmListadoComprobantes(tipoPresupuesto(), AOwner)
{
    setObjectName(QStringLiteral("frmListadoPresupuestos"));
    setWindowTitle(QStringLiteral("Listado de Presupuestos"));

    Ui::TfrmListadoPresupuestos ui;
    ui.setupUi(PanelFiltros);
    TomarFiltros(ui);
    // These pointers outlive ui because the widgets themselves belong to PanelFiltros.
    dxchbCliente = ui.dxchbCliente;
    dxeCliente = ui.dxeCliente;

    ConstruirLista(columnas(), QStringLiteral("acCerrarPresupuesto"), QStringLiteral("Cerrar Presupuesto"),
                   QStringLiteral("Cierra el presupuesto abierto"), QStringLiteral("tbCerrarPresupuesto"));
    acCerrarPresupuesto = acCerrar;

    EnlazarManejador(acCerrarPresupuesto, &QAction::triggered, &TfrmListadoPresupuestos::acCerrarPresupuestoExecute);
    // QCheckBox::clicked fires on user clicks only, not on programmatic setChecked, so code that
    // sets the box does not reach FiltroCambiado through this connection.
    EnlazarManejador(dxchbCliente, &QCheckBox::clicked, &TfrmListadoPresupuestos::dxchbClienteChange);
}

TfrmListadoPresupuestos::~TfrmListadoPresupuestos() = default;

void TfrmListadoPresupuestos::ArmarWhereAdicional()
{
    // With the box unticked, no customer condition is added and the parameter is never set.
    if (!dxchbCliente->isChecked())
        return;
    // CONTAINING is Firebird's case-insensitive substring match, so typing part of the customer's
    // name is enough.
    AgregarSQL(QStringLiteral(" and (pr.cliente containing %1) ")
                   .arg(TextParamOfLength(QStringLiteral("i_cliente"), dxeCliente->text())));
}

void TfrmListadoPresupuestos::ArmarWhere()
{
    // The base builds the query first, and only then can the customer parameter be looked up on
    // Qry.
    TfrmListadoComprobantes::ArmarWhere();
    if (dxchbCliente->isChecked())
        Qry->ParamByName(QStringLiteral("I_CLIENTE")).SetAsString(dxeCliente->text());
}

void TfrmListadoPresupuestos::dxchbClienteChange(QObject*)
{
    FiltroCambiado(dxchbCliente, dxeCliente);
}

void TfrmListadoPresupuestos::acCerrarPresupuestoExecute(QObject*)
{
    CerrarComprobanteExecute();
}
