#include "FListaPedidos.h"

#include "ui_TfrmListadoPedidos.h"

#include "CierrePedido.h"
#include "Clases.h"
#include "Clock.h"
#include "DataGrid.h"
#include "EditorPedido.h"
#include "EnvioPedidos.h"
#include "IBDataSet.h"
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

namespace {

const QString kCerrado = QStringLiteral("El pedido se encuentra cerrado.");

std::vector<TGridColumn> columnas()
{
    const Qt::Alignment centro = Qt::AlignCenter;
    std::vector<TGridColumn> c;
    auto agregar = [&c](const char* campo, const QString& titulo, int ancho) -> TGridColumn& {
        TGridColumn col;
        col.FieldName = QString::fromLatin1(campo);
        col.Caption = titulo;
        col.Width = ancho;
        c.push_back(col);
        return c.back();
    };
    agregar("ID_PEDIDO", QString(), -1).Visible = false;
    agregar("NUMERO", QStringLiteral("Número"), 70);
    agregar("NOMBRE", QStringLiteral("Nombre"), 300);
    agregar("FECHA_EMISION", QStringLiteral("Emisión"), 70);
    agregar("FECHA_SOLICITADA", QStringLiteral("Solicitud"), 70);
    agregar("DESCRIPCION", QStringLiteral("Descripción"), 300).Visible = false;
    agregar("ESTADO", QStringLiteral("Estado"), 50).Alignment = centro;
    TGridColumn& total = agregar("TOTAL_FINAL", QStringLiteral("Total"), 120);
    total.DisplayFormat = QStringLiteral("$ ,0.00;-$ ,0.00");
    total.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    TGridColumn& enviado = agregar("ENVIADO", QStringLiteral("Enviado"), 100);
    enviado.Kind = TGridColumnKind::Check;
    enviado.CheckedValue = QStringLiteral("S");
    enviado.UncheckedValue = QStringLiteral("N");
    enviado.Alignment = centro;
    return c;
}

} // namespace

TfrmListadoPedidos::TfrmListadoPedidos(QWidget* AOwner)
    : TfrmZaqListIBQueryABMFormCatalogo(AOwner)
{
    setObjectName(QStringLiteral("frmListadoPedidos"));
    setWindowTitle(QStringLiteral("Listado de Pedidos"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    Ui::TfrmListadoPedidos ui;
    ui.setupUi(PanelFiltros);
    dxchbNumero = ui.dxchbNumero;
    meNumero = ui.meNumero;
    dxchbNombre = ui.dxchbNombre;
    dxeNombre = ui.dxeNombre;
    dxchbFechaEmision = ui.dxchbFechaEmision;
    dxdeFechaEmision = ui.dxdeFechaEmision;
    dxchbEstado = ui.dxchbEstado;
    dxpeEstado = ui.dxpeEstado;

    // The list's own grid: several rows may be selected; the framework's grid
    // stays, hidden, on the same data.
    cxGrid1 = new TDataGrid(centralWidget());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->SetMultiSelect(true);
    cxGrid1->SetColumns(columnas());
    cxGrid1->Model()->SetKeyField(QStringLiteral("ID_PEDIDO"));
    cxGrid1->Model()->SetCellStyle(
        [this](int row, int column, int role) { return dxdbListaCustomDrawCell(row, column, role); });
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmAcciones->popup(cxGrid1->viewport()->mapToGlobal(p)); });
    layLista->addWidget(cxGrid1);
    dgrLista->hide();
    RegistrarGrilla(cxGrid1);

    acCerrarPedido = new QAction(QStringLiteral("Cerrar Pedido"), this);
    acCerrarPedido->setObjectName(QStringLiteral("acCerrarPedido"));
    acCerrarPedido->setToolTip(QStringLiteral("Cierra el pedido abierto"));
    acCerrarPedido->setStatusTip(acCerrarPedido->toolTip());
    acCerrarPedido->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    AcEnviarPedidos = new QAction(QStringLiteral("Enviar Pedidos"), this);
    AcEnviarPedidos->setObjectName(QStringLiteral("AcEnviarPedidos"));
    AcEnviarPedidos->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    acEliminarSel = new QAction(QStringLiteral("Eliminar Seleccionados"), this);
    acEliminarSel->setObjectName(QStringLiteral("acEliminarSel"));
    acEliminarTodo = new QAction(QStringLiteral("Eliminar Todos"), this);
    acEliminarTodo->setObjectName(QStringLiteral("acEliminarTodo"));

    tob->addAction(acCerrarPedido);
    tob->addAction(AcEnviarPedidos);
    if (QWidget* b = tob->widgetForAction(acCerrarPedido)) {
        b->setObjectName(QStringLiteral("tbCerrarPedido"));
        b->setMinimumSize(53, 36);
    }
    if (QWidget* b = tob->widgetForAction(AcEnviarPedidos)) {
        b->setObjectName(QStringLiteral("tbExportar"));
        b->setMinimumSize(53, 36);
    }
    pmAcciones->addAction(acCerrarPedido);
    pmAcciones->addAction(AcEnviarPedidos);

    // The delete button offers the single delete and the two multi-row ones.
    PopupMenuElim = new QMenu(this);
    PopupMenuElim->setObjectName(QStringLiteral("PopupMenuElim"));
    PopupMenuElim->addAction(acEliminar);
    PopupMenuElim->addAction(acEliminarSel);
    PopupMenuElim->addAction(acEliminarTodo);
    if (auto* tbEliminar = qobject_cast<QToolButton*>(tob->widgetForAction(acEliminar))) {
        tbEliminar->setObjectName(QStringLiteral("tbEliminar"));
        tbEliminar->setMenu(PopupMenuElim);
        tbEliminar->setPopupMode(QToolButton::InstantPopup);
    }

    EnlazarManejador(acCerrarPedido, &QAction::triggered, &TfrmListadoPedidos::acCerrarPedidoExecute);
    EnlazarManejador(AcEnviarPedidos, &QAction::triggered, &TfrmListadoPedidos::AcEnviarPedidosExecute);
    EnlazarManejador(acEliminarSel, &QAction::triggered, &TfrmListadoPedidos::acEliminarSelExecute);
    EnlazarManejador(acEliminarTodo, &QAction::triggered, &TfrmListadoPedidos::acEliminarTodoExecute);

    EnlazarManejador(dxchbNumero, &QCheckBox::clicked, &TfrmListadoPedidos::dxchbNumeroChange);
    EnlazarManejador(dxchbNombre, &QCheckBox::clicked, &TfrmListadoPedidos::dxchbNombreChange);
    EnlazarManejador(dxchbFechaEmision, &QCheckBox::clicked, &TfrmListadoPedidos::dxchbFechaEmisionChange);
    EnlazarManejador(dxchbEstado, &QCheckBox::clicked, &TfrmListadoPedidos::dxchbEstadoChange);
}

TfrmListadoPedidos::~TfrmListadoPedidos() = default;

QColor TfrmListadoPedidos::ColorCerrado()
{
    return QColor(0xC0, 0xDC, 0xC0);
}

// ---- opening and the query ----

void TfrmListadoPedidos::InicializarForm()
{
    Qry->SetDatabase(&dmprincipal->BaseDeDatos());
    Qry->SetTransaction(&dmlectura->TransLectura());
    FFieldIdentificador = QStringLiteral("Id_Pedido");
    dxpeEstado->setCurrentIndex(0);
    dxdeFechaEmision->setDate(Today());
    TfrmZaqListIBQueryABMFormCatalogo::InicializarForm();
}

void TfrmListadoPedidos::ArmarSelect()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarSelect();
    Qry->Close();
    Qry->SetSQL(QString());
    AgregarSQL(QStringLiteral(" Select * "));
}

void TfrmListadoPedidos::ArmarFrom()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarFrom();
    AgregarSQL(QStringLiteral(" From pedido pd "));
}

void TfrmListadoPedidos::ArmarWhere()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarWhere();
    AgregarSQL(QStringLiteral(" where (1 = 1) "));
    if (dxchbNumero->isChecked())
        AgregarSQL(QStringLiteral(" and (pd.numero = :i_numero) "));
    if (dxchbNombre->isChecked())
        AgregarSQL(QStringLiteral(" and (pd.nombre containing %1) ")
                       .arg(TextParamOfLength(QStringLiteral("i_nombre"), dxeNombre->text())));
    if (dxchbFechaEmision->isChecked())
        AgregarSQL(QStringLiteral(" and (pd.fecha_emision = :i_fecha_emision) "));
    if (dxchbEstado->isChecked())
        AgregarSQL(QStringLiteral(" and (pd.estado = :i_estado) "));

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

void TfrmListadoPedidos::ArmarOrderBy()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarOrderBy();
    AgregarSQL(QStringLiteral(" Order by pd.fecha_emision, pd.nombre "));
}

// ---- filters ----

void TfrmListadoPedidos::filtroCambiado(QCheckBox* caja, QWidget* editor)
{
    editor->setEnabled(caja->isChecked());
    if (caja->isChecked())
        editor->setFocus();
}

void TfrmListadoPedidos::dxchbNumeroChange(QObject*)
{
    if (dxchbNumero->isChecked())
        meNumero->setText(QStringLiteral("00000000"));
    filtroCambiado(dxchbNumero, meNumero);
}

void TfrmListadoPedidos::dxchbNombreChange(QObject*)
{
    filtroCambiado(dxchbNombre, dxeNombre);
}

void TfrmListadoPedidos::dxchbFechaEmisionChange(QObject*)
{
    filtroCambiado(dxchbFechaEmision, dxdeFechaEmision);
}

void TfrmListadoPedidos::dxchbEstadoChange(QObject*)
{
    filtroCambiado(dxchbEstado, dxpeEstado);
}

// ---- painting ----

QVariant TfrmListadoPedidos::dxdbListaCustomDrawCell(int row, int, int role) const
{
    if (role != Qt::BackgroundRole)
        return QVariant();
    if (cxGrid1->Model()->Value(row, QStringLiteral("ESTADO")).toString() == QLatin1String("C"))
        return ColorCerrado();
    return QVariant();
}

// ---- record hooks ----

int TfrmListadoPedidos::idActual() const
{
    return Qry->FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger();
}

QString TfrmListadoPedidos::estadoActual() const
{
    return Qry->FieldByName(QStringLiteral("ESTADO")).AsString();
}

int TfrmListadoPedidos::NuevoRegistro()
{
    return EditorPedido().Agregar(this, &dmescritura->ibPedido, QStringLiteral("Id_Pedido"));
}

int TfrmListadoPedidos::EditarRegistro()
{
    if (estadoActual() != QLatin1String("A")) {
        MessageDlg(kCerrado, mtInformation, mbOK);
        return -1;
    }
    const int resultado =
        EditorPedido().Modificar(this, &dmescritura->ibPedido, QStringLiteral("Id_Pedido"), idActual());
    RefrescarLista();
    return resultado;
}

int TfrmListadoPedidos::EliminarRegistro()
{
    return EditorPedido().Eliminar(this, &dmescritura->ibPedido, QStringLiteral("Id_Pedido"), idActual());
}

void TfrmListadoPedidos::VisualizarRegistro()
{
    TfrmZaqListIBQueryABMFormCatalogo::VisualizarRegistro();
    EditorPedido().Visualizar(this, &dmescritura->ibPedido, idActual());
}

// ---- printing ----

void TfrmListadoPedidos::acImprimirExecute(QObject*)
{
    ImprimirReporte();
}

void TfrmListadoPedidos::ImprimirReporte()
{
    if (!TieneRegistroActual())
        Abort();
    const QString archivo = configuracionLocal->getNombreReporte(QStringLiteral("PathReporte")) + QStringLiteral("Pedido.rep");
    EjecutarReporte(archivo,
                    {{QStringLiteral("PATH_LOGO"), configuracionLocal->FMedia()},
                     {QStringLiteral("I_ID_PEDIDO"), idActual()}},
                    this, QStringLiteral("Nota de Pedido"));
    acCerrarPedidoExecute(acCerrarPedido);
}

// ---- closing an order ----

void TfrmListadoPedidos::acCerrarPedidoExecute(QObject*)
{
    if (!TieneRegistroActual())
        Abort();
    if (estadoActual() != QLatin1String("A")) {
        MessageDlg(kCerrado, mtInformation, mbOK);
        return;
    }
    if (MessageDlg(QStringLiteral("Está por cerrar el pedido. ¿Desea continuar?"), mtInformation, mbYes | mbNo) != mrYes)
        return;
    CerrarPedido(idActual());
    RefrescarLista();
}

void TfrmListadoPedidos::CerrarPedido(int idPedido)
{
    try {
        CerrarPedidoEnBase(idPedido, false);
    } catch (...) {
        // No message: the refreshed list shows the order as it still is.
    }
}

// ---- deleting several orders ----

void TfrmListadoPedidos::acEliminarSelExecute(QObject*)
{
    const QList<int> filas = cxGrid1->SelectedRows();
    const QString pregunta = IIfStr(filas.size() > 1, QStringLiteral("¿Desea eliminar los registros seleccionados?."),
                                    QStringLiteral("¿Desea eliminar el registro seleccionado?."));
    if (MessageDlg(pregunta, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    QList<TBookmark> marcas;
    for (int f : filas)
        marcas << TBookmark(f);
    eliminarPedidos(marcas);
}

void TfrmListadoPedidos::acEliminarTodoExecute(QObject*)
{
    if (MessageDlg(QStringLiteral("¿Desea eliminar todos los registros?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    QList<TBookmark> marcas;
    if (Qry->Active()) {
        Qry->FetchAll();
        for (int f = 0; f < Qry->RecordCount(); ++f)
            marcas << TBookmark(f);
    }
    eliminarPedidos(marcas);
}

void TfrmListadoPedidos::eliminarPedidos(const QList<TBookmark>& filas)
{
    TIBDataSet& pedido = dmescritura->ibPedido;
    TransactionGuard transaccion(dmescritura->TransEscritura());
    bool fallo = false;
    try {
        for (TBookmark fila : filas) {
            Qry->GotoBookmark(fila);
            pedido.Close();
            pedido.ParamByName(FFieldIdentificador).SetAsInteger(idActual());
            pedido.Open();
            // The order's lines go with it (the database cascades the delete).
            if (!pedido.IsEmpty())
                pedido.Delete();
        }
        transaccion.Commit();
    } catch (...) {
        transaccion.Rollback();
        fallo = true;
    }
    if (fallo)
        MessageDlg(QStringLiteral("Ocurrió un error al tratar de eliminar los registros."), mtError, mbOK);
    acRefrescarExecute(acRefrescar);
}

// ---- sending ----

void TfrmListadoPedidos::AcEnviarPedidosExecute(QObject*)
{
    EnviarPedidos();
}

void TfrmListadoPedidos::EnviarPedidos()
{
    if (TEnvioPedidos::EnvioEnCurso())
        return;
    // Pending events run while the notes travel: nothing else may start here.
    QList<QAction*> apagadas;
    for (QAction* a : findChildren<QAction*>())
        if (a->isEnabled()) {
            a->setEnabled(false);
            apagadas << a;
        }
    PanelFiltros->setEnabled(false);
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

    QList<TBookmark> seleccion;
    for (int f : cxGrid1->SelectedRows())
        seleccion << TBookmark(f);
    TEnvioPedidos envio(*Qry);
    envio.Refrescar = [this] { RefrescarLista(); };
    envio.EnviarPedidos(seleccion);
}

void TfrmListadoPedidos::FormClose(QObject* Sender, TCloseAction& Action)
{
    if (TEnvioPedidos::EnvioEnCurso()) {
        Action = TCloseAction::caNone;
        return;
    }
    TfrmZaqListIBQueryABMFormCatalogo::FormClose(Sender, Action);
}
