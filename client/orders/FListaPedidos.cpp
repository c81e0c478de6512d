/*
 * Builds the orders list on top of the shared document-list base. The anonymous-namespace helpers
 * describe the grid columns and the order document type (table, alias, key, report, editor, data
 * set), and the constructor hands the type to the base. It then fills the filter panel from the
 * generated UI, builds the list with a close action, and adds a send action to the toolbar and the
 * actions menu. CerrarComprobante overrides the base hook to close an order through
 * CerrarPedidoEnBase. Sending turns off every enabled action and the filter panel for as long as
 * TEnvioPedidos runs, and FormClose refuses to close while any send is in progress.
 */
#include "FListaPedidos.h"

#include "ui_TfrmListadoPedidos.h"

#include "CierrePedido.h"
#include "DataGrid.h"
#include "EnvioPedidos.h"
#include "FormatSettings.h"
#include "dm_escritura.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

namespace {

std::vector<TGridColumn> columnas()
{
    const Qt::Alignment centro = Qt::AlignCenter;
    std::vector<TGridColumn> c;
    auto agregar = [&c](const char* campo, const QString& titulo, int ancho) -> TGridColumn& {
        return TfrmListadoComprobantes::AgregarColumna(c, campo, titulo, ancho);
    };
    // The key is added like any other column but hidden, and it is the first column of the grid.
    agregar("ID_PEDIDO", QString(), -1).Visible = false;
    agregar("NUMERO", QStringLiteral("Número"), 70).Whole = true;
    // The name takes the room the other columns leave.
    agregar("NOMBRE", QStringLiteral("Nombre"), 300).Elastic = true;
    agregar("FECHA_EMISION", QStringLiteral("Emisión"), 70);
    agregar("FECHA_SOLICITADA", QStringLiteral("Solicitud"), 70);
    agregar("DESCRIPCION", QStringLiteral("Descripción"), 300).Visible = false;
    agregar("ESTADO", QStringLiteral("Estado"), 50).Alignment = centro;
    TGridColumn& total = agregar("TOTAL_FINAL", QStringLiteral("Total"), 120);
    total.DisplayFormat = MoneyFormat();
    total.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    // ENVIADO is drawn as a check box that maps the stored 'S' to checked and 'N' to unchecked.
    TGridColumn& enviado = agregar("ENVIADO", QStringLiteral("Enviado"), 100);
    enviado.Kind = TGridColumnKind::Check;
    enviado.CheckedValue = QStringLiteral("S");
    enviado.UncheckedValue = QStringLiteral("N");
    enviado.Alignment = centro;
    return c;
}

// The editor and the data set are lambdas, so dmescritura is read only when the base calls them,
// not while this description is built.
TTipoComprobante tipoPedido()
{
    TTipoComprobante t;
    t.tabla = QStringLiteral("pedido");
    t.alias = QStringLiteral("pd");
    t.campoClave = QStringLiteral("ID_PEDIDO");
    t.identificador = QStringLiteral("Id_Pedido");
    t.palabra = QStringLiteral("pedido");
    t.reporte = QStringLiteral("Pedido.rep");
    t.tituloReporte = QStringLiteral("Nota de Pedido");
    t.editor = [] { return EditorPedido(); };
    t.dataSet = []() -> TIBDataSet& { return dmescritura->ibPedido; };
    return t;
}

} // namespace

TfrmListadoPedidos::TfrmListadoPedidos(QWidget* AOwner)
    : TfrmListadoComprobantes(tipoPedido(), AOwner)
{
    setObjectName(QStringLiteral("frmListadoPedidos"));
    setWindowTitle(QStringLiteral("Listado de Pedidos"));

    // ui is local, so setupUi must parent its widgets to PanelFiltros, which keeps them alive.
    // TomarFiltros must take the widget pointers before ui goes out of scope.
    Ui::TfrmListadoPedidos ui;
    ui.setupUi(PanelFiltros);
    TomarFiltros(ui);

    ConstruirLista(columnas(), QStringLiteral("acCerrarPedido"), QStringLiteral("Cerrar Pedido"),
                   QStringLiteral("Cierra el pedido abierto"), QStringLiteral("tbCerrarPedido"));
    // acCerrar is only read after ConstruirLista, which receives the action's name, caption, hint
    // and button name. It is kept here under the order-specific name that the handler binding
    // uses.
    acCerrarPedido = acCerrar;

    AcEnviarPedidos = new QAction(QStringLiteral("Enviar Pedidos"), this);
    AcEnviarPedidos->setObjectName(QStringLiteral("AcEnviarPedidos"));
    AcEnviarPedidos->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    tob->addAction(AcEnviarPedidos);
    // widgetForAction can return null, so the toolbar button is renamed and sized only when one
    // exists.
    if (QWidget* b = tob->widgetForAction(AcEnviarPedidos)) {
        b->setObjectName(QStringLiteral("tbExportar"));
        b->setMinimumSize(53, 36);
    }
    pmAcciones->addAction(AcEnviarPedidos);

    EnlazarManejador(acCerrarPedido, &QAction::triggered, &TfrmListadoPedidos::acCerrarPedidoExecute);
    EnlazarManejador(AcEnviarPedidos, &QAction::triggered, &TfrmListadoPedidos::AcEnviarPedidosExecute);
}

TfrmListadoPedidos::~TfrmListadoPedidos() = default;

void TfrmListadoPedidos::acCerrarPedidoExecute(QObject*)
{
    CerrarComprobanteExecute();
}

void TfrmListadoPedidos::CerrarComprobante(int idPedido)
{
    CerrarPedidoEnBase(idPedido, false);
}

// ---- sending ----

void TfrmListadoPedidos::AcEnviarPedidosExecute(QObject*)
{
    EnviarPedidos();
}

void TfrmListadoPedidos::EnviarPedidos()
{
    // The check is static, so a send started from any window blocks this one too.
    if (TEnvioPedidos::EnvioEnCurso())
        return;
    // Pending events run while the notes travel: nothing else may start here.
    QList<QAction*> apagadas;
    // Only actions that are enabled now are recorded. The restore therefore never enables an
    // action that was already off. findChildren searches recursively, so actions owned by child
    // widgets are included.
    for (QAction* a : findChildren<QAction*>())
        if (a->isEnabled()) {
            a->setEnabled(false);
            apagadas << a;
        }
    PanelFiltros->setEnabled(false);
    // Reponer restores the actions and the panel in its destructor. This runs whether
    // EnviarPedidos returns or throws. It is declared after apagadas, so it is destroyed first,
    // while the list it refers to still exists.
    struct Reponer {
        QList<QAction*>& acciones;
        QWidget* filtros;
        ~Reponer()
        {
            for (QAction* a : acciones)
                a->setEnabled(true);
            filtros->setEnabled(true);
        }
    } reponer{apagadas, PanelFiltros};

    // Each selected grid row becomes a TBookmark. An empty selection is passed on as an empty
    // list.
    QList<TBookmark> seleccion;
    for (int f : cxGrid1->SelectedRows())
        seleccion << TBookmark(f);
    TEnvioPedidos envio(*Qry);
    // The sender refreshes the list through this callback rather than through the form directly.
    envio.Refrescar = [this] { RefrescarLista(); };
    envio.EnviarPedidos(seleccion);
}

void TfrmListadoPedidos::FormClose(QObject* Sender, TCloseAction& Action)
{
    // Setting caNone keeps the window open. The base FormClose is skipped entirely while a send
    // runs.
    if (TEnvioPedidos::EnvioEnCurso()) {
        Action = TCloseAction::caNone;
        return;
    }
    TfrmListadoComprobantes::FormClose(Sender, Action);
}
