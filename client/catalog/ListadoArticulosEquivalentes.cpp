/*
 * Shows, in a modal window, the articles a stored procedure returns as equivalents or related
 * parts of one article, and lets the user open the selected one, check its stock, or add it to an
 * order or quote. The constructor replaces the inherited list grid and hides its filters and
 * record actions. ExecuteModal stores the article id and type, and ArmarFrom binds them as the
 * procedure's parameters while the framework assembles the select, from and order by pieces. Row
 * actions, whether they come from the popup menu, a double click or the bottom frame, first reopen
 * a closed query, then need a current record and pass its ID_ARTICULO on.
 */
#include "ListadoArticulosEquivalentes.h"

#include "ArticleListColumns.h"
#include "Clases.h"
#include "DataGrid.h"
#include "Exception.h"
#include "FArticulo.h"
#include "FrameComun.h"
#include "Guarded.h"
#include "IBQuery.h"
#include "MessageDlg.h"
#include "VentanasCliente.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include <QAction>
#include <QColor>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmListadoArticulosEquivalentes::TfrmListadoArticulosEquivalentes(QWidget* AOwner)
    : TfrmZaqListIBQueryABMFormCatalogo(AOwner)
{
    setObjectName(QStringLiteral("frmListadoArticulosEquivalentes"));
    setWindowTitle(QStringLiteral("Listado de Artículos Equivalentes"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(900, 500);

    // The list is filled when shown: no tool bar, filters or record actions.
    tob->hide();
    PanelFiltros->hide();
    dgrLista->hide();
    // Each shortcut is cleared as well as hidden and disabled, so that no key press reaches an
    // action this list does not offer.
    for (QAction* a : {acNuevo, acEditar, acEliminar, acRefrescar, acImprimir}) {
        a->setVisible(false);
        a->setEnabled(false);
        a->setShortcut(QKeySequence());
    }

    // The replacement grid keys its rows by ID_ARTICULO and asks dxDBGrid1CustomDrawCell for each
    // cell's style, which is how withdrawn rows turn red.
    cxGrid1 = new TDataGrid(centralWidget());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->SetColumns(ColumnasEquivalentes());
    cxGrid1->Model()->SetKeyField(QStringLiteral("ID_ARTICULO"));
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->Model()->SetCellStyle(
        [this](int row, int column, int role) { return dxDBGrid1CustomDrawCell(row, column, role); });
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmAcciones->popup(cxGrid1->viewport()->mapToGlobal(p)); });
    layLista->addWidget(cxGrid1, 1);
    RegistrarGrilla(cxGrid1);

    AcConsultarStock = new QAction(QStringLiteral("Consultar Stock"), this);
    AcConsultarStock->setObjectName(QStringLiteral("AcConsultarStock"));
    connect(AcConsultarStock, &QAction::triggered, this,
            Guard([this] { AcConsultarStockExecute(AcConsultarStock); }));
    // The popup menu is emptied first so that it offers only viewing and the stock check.
    pmAcciones->clear();
    pmAcciones->addAction(acVisualizar);
    pmAcciones->addAction(AcConsultarStock);

    fComun1 = new TfComun(centralWidget());
    layLista->addWidget(fComun1);
}

TfrmListadoArticulosEquivalentes::~TfrmListadoArticulosEquivalentes() = default;

void TfrmListadoArticulosEquivalentes::ExecuteModal(QWidget* AOwner, int pIdArticulo, const QString& pTipo)
{
    auto* f = Crear<TfrmListadoArticulosEquivalentes>(AOwner);
    // The lambda sets the article and type that ArmarFrom later binds; the equivalents caption is
    // used only for exactly "E", so "R" or an empty type gets the related parts caption.
    EjecutarModal(f, [f, pIdArticulo, pTipo] {
        f->FId_Articulo = pIdArticulo;
        f->FTipo = pTipo;
        f->setWindowTitle(pTipo == QLatin1String("E") ? QStringLiteral("Listado de Artículos Equivalentes")
                                                      : QStringLiteral("Listado de Partes Relacionadas"));
        f->SetExitWithEscape(true);
    });
}

void TfrmListadoArticulosEquivalentes::InicializarForm()
{
    // The buttons and the short cuts Ctrl+P and Ctrl+O alike act on the
    // selected row, with its checks.
    fComun1->Redirigir(fComun1->acAgregPedido, [this] { fComun1tbAgregPedidoClick(fComun1->tbAgregPedido); });
    fComun1->Redirigir(fComun1->acAgregPresupuesto,
                       [this] { fComun1tbAgregPresupuestoClick(fComun1->tbAgregPresupuesto); });
    fComun1->Redirigir(fComun1->AcConsultarStock, [this] { fComun1tbConsultarStockClick(fComun1->tbConsultarStock); });
    Qry->SetDatabase(&dmprincipal->IBD);
    Qry->SetTransaction(&dmlectura->IBTRead);
    TfrmZaqListIBQueryABMFormCatalogo::InicializarForm();

    TDataSetTableModel* m = cxGrid1->Model();
    // Columns() is copied into cols, so edits made through columna take effect only when
    // SetColumns writes the vector back at the end; every field named here must exist in
    // ColumnasEquivalentes, since its column number is used as an index.
    std::vector<TGridColumn> cols = m->Columns();
    auto columna = [&](const char* campo) -> TGridColumn& {
        return cols[size_t(m->ColumnOfField(QLatin1String(campo)))];
    };
    columna("PRECIO_COSTO_FINAL").Visible = configuracionServer->Vis_Precio_Compra() == QLatin1String("S");
    columna("PRECIO_COMPRA").Visible = configuracionServer->Vis_Precio_Compra_Sin_IVA() == QLatin1String("S");
    // A price list column shows only when its setting is "S", and then takes the list's configured
    // name as its caption; for example, Vis_Lista_Precio_2 "N" hides PV_FINAL2 and leaves its
    // caption unchanged.
    auto lista = [&](const char* campo, const QString& visible, const QString& nombre) {
        TGridColumn& c = columna(campo);
        c.Visible = visible == QLatin1String("S");
        if (c.Visible)
            c.Caption = nombre;
    };
    lista("PV_FINAL1", configuracionServer->Vis_Lista_Precio_1(), configuracionServer->Lista_Precio_1());
    lista("PV_FINAL2", configuracionServer->Vis_Lista_Precio_2(), configuracionServer->Lista_Precio_2());
    lista("PV_FINAL3", configuracionServer->Vis_Lista_Precio_3(), configuracionServer->Lista_Precio_3());
    cxGrid1->SetColumns(cols);
}

void TfrmListadoArticulosEquivalentes::ArmarSelect()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarSelect();
    // Whatever the base step added is dropped: the query is closed and its text emptied before
    // this select list is appended.
    Qry->Close();
    Qry->SetSQL(QString());
    // DISTINCT applies to the whole row despite the parentheses; EXCLUIR and BAJA are selected so
    // that filaRetirada can read them.
    AgregarSQL(QStringLiteral(" select distinct(a.id_articulo), a.nombre, a.codigo, a.descripcion, a.codigofabricante, "
                              "a.precio_costo_final, "));
    AgregarSQL(QStringLiteral(" a.precio_compra, a.id_articulo, a.pv_final1, a.pv_final2, a.pv_final3, "
                              "m.nombre as marca, a.excluir, a.baja "));
}

void TfrmListadoArticulosEquivalentes::ArmarFrom()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarFrom();
    AgregarSQL(QStringLiteral(" from get_equivalentes_partes(:i_id_articulo, :i_tipo) e "));
    AgregarSQL(QStringLiteral(" inner join articulo a on (a.id_articulo = e.o_id_articulo) "));
    AgregarSQL(QStringLiteral(" inner join marca m on (m.id_marca = a.id_marca) "));
    // These are bound after the from clause that names them has been appended; the values are the
    // ones ExecuteModal stored.
    Qry->ParamByName(QStringLiteral("I_ID_ARTICULO")).SetAsInteger(FId_Articulo);
    Qry->ParamByName(QStringLiteral("I_TIPO")).SetAsString(FTipo);
}

void TfrmListadoArticulosEquivalentes::ArmarWhere()
{
    // With no filter, every row the procedure returns is listed.
    TfrmZaqListIBQueryABMFormCatalogo::ArmarWhere();
}

void TfrmListadoArticulosEquivalentes::ArmarOrderBy()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarOrderBy();
    AgregarSQL(QStringLiteral(" order by a.nombre "));
}

bool TfrmListadoArticulosEquivalentes::filaRetirada(int row) const
{
    const TDataSetTableModel* m = cxGrid1->Model();
    // Any other value, null included, counts as an active article.
    return m->Value(row, QStringLiteral("EXCLUIR")).toString() == QLatin1String("S")
        || m->Value(row, QStringLiteral("BAJA")).toString() == QLatin1String("S");
}

QVariant TfrmListadoArticulosEquivalentes::dxDBGrid1CustomDrawCell(int row, int, int role) const
{
    // Other roles return an empty QVariant, so they get no style from here.
    if (role == Qt::ForegroundRole && filaRetirada(row))
        return QColor(255, 0, 0);
    return QVariant();
}

int TfrmListadoArticulosEquivalentes::idArticuloActual() const
{
    // This reads the query's current record, not a grid row index.
    return Qry->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger();
}

void TfrmListadoArticulosEquivalentes::leerDeNuevoSiSeCerro()
{
    // When the query is closed, RefrescarLista reads it again and Abort ends the calling action,
    // so nothing runs on a row the user did not pick.
    if (Qry->Active())
        return;
    RefrescarLista();
    Abort();
}

void TfrmListadoArticulosEquivalentes::abrirDetalle()
{
    leerDeNuevoSiSeCerro();
    // An empty list returns quietly here, whereas the frame actions call Abort.
    if (!TieneRegistroActual())
        return;
    TfrmArticulo::ExecuteModal(this, idArticuloActual());
}

void TfrmListadoArticulosEquivalentes::dxDBGrid1DblClick(QObject*)
{
    abrirDetalle();
}

void TfrmListadoArticulosEquivalentes::dxGrillaDblClick(QObject* Sender)
{
    dxDBGrid1DblClick(Sender);
}

void TfrmListadoArticulosEquivalentes::acVisualizarExecute(QObject* Sender)
{
    TfrmZaqListIBQueryABMFormCatalogo::acVisualizarExecute(Sender);
    abrirDetalle();
}

void TfrmListadoArticulosEquivalentes::fComun1tbAgregPedidoClick(QObject*)
{
    leerDeNuevoSiSeCerro();
    if (!TieneRegistroActual())
        Abort();
    // This check runs after the reconnect and empty-list checks, so the message appears only for
    // an actual selected row.
    if (filaRetirada(Qry->CurrentRow())) {
        MessageDlg(QStringLiteral("El artículo seleccionado se encuentra dado de baja o excluido del catálogo."),
                   mtInformation, mbOK);
        Abort();
    }
    // The frame's handler acts on the article set here, which is why it is set right before each
    // call.
    fComun1->set_id_articulo(idArticuloActual());
    fComun1->acAgregPedidoExecute(fComun1->acAgregPedido);
}

void TfrmListadoArticulosEquivalentes::fComun1tbAgregPresupuestoClick(QObject*)
{
    leerDeNuevoSiSeCerro();
    if (!TieneRegistroActual())
        Abort();
    // Withdrawn and excluded articles may still be quoted.
    fComun1->set_id_articulo(idArticuloActual());
    fComun1->acAgregPresupuestoExecute(fComun1->acAgregPresupuesto);
}

void TfrmListadoArticulosEquivalentes::fComun1tbConsultarStockClick(QObject*)
{
    leerDeNuevoSiSeCerro();
    if (!TieneRegistroActual())
        Abort();
    fComun1->set_id_articulo(idArticuloActual());
    fComun1->AcConsultarStockExecute(fComun1->AcConsultarStock);
}

void TfrmListadoArticulosEquivalentes::AcConsultarStockExecute(QObject*)
{
    // The popup's action forwards to the same handler as the frame's stock button and shares its
    // checks.
    fComun1tbConsultarStockClick(AcConsultarStock);
}
