/*
 * Lists the four price-list margins of either the brands or the categories, depending on EsMarca
 * and the type that ExecuteModal stores on the form. Both modes share one query built by the Armar
 * steps with the same column aliases. Brands show in cxGrid1, while categories are rebuilt into
 * the dxdbtRubros tree each time AbrirConsulta runs. Each tree item carries its query row, so
 * choosing an item moves Qry and refreshing reselects the item of the current record;
 * m_cargandoArbol keeps these two directions from feeding each other. The actions add a margin
 * through TfrmABMMargen or delete margins through a price recalculation, then refresh.
 */
#include "FListaMargenesUtilidades.h"

#include "ArbolRubros.h"
#include "Clases.h"
#include "DataGrid.h"
#include "FABMMargenesUtilidades.h"
#include "FormatSettings.h"
#include "IBError.h"
#include "IBQuery.h"
#include "Margenes.h"
#include "MessageDlg.h"
#include "ModalResult.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_FListaMargenesUtilidades.h"

#include <QAction>
#include <QCollator>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// Tree item data role that holds the item's 0-based query row. Qry's record numbers are 1-based,
// so row 4 is RecNo 5.
constexpr int kFilaRole = Qt::UserRole + 1;
// Computed once, when the file's statics are initialized, and shared by the grid columns and the
// tree cells.
const QString kFormatoMargen = PercentFormat();

QString margen(int i)
{
    // Field name of price list i, meant for 1 to 4: margen(3) gives MARGEN_PRECIO_LISTA_3.
    return QStringLiteral("MARGEN_PRECIO_LISTA_%1").arg(i);
}

QStringList nombresListas()
{
    // Position 0 holds the name of list 1, and so on, matching margen(i) through i - 1.
    return {configuracionServer->Lista_Precio_1(), configuracionServer->Lista_Precio_2(),
            configuracionServer->Lista_Precio_3(), configuracionServer->Lista_Precio_4()};
}

std::vector<TGridColumn> columnasMarca(const QStringList& listas)
{
    std::vector<TGridColumn> c;
    TGridColumn id;
    id.FieldName = QStringLiteral("IDENTIFICADOR");
    id.Visible = false;
    c.push_back(id);
    TGridColumn nombre;
    nombre.FieldName = QStringLiteral("NOMBRE");
    nombre.Caption = QStringLiteral("Nombre");
    nombre.Width = 303;
    c.push_back(nombre);
    for (int i = 1; i <= 4; ++i) {
        TGridColumn m;
        m.FieldName = margen(i);
        // value() yields an empty caption when listas is shorter. The constructor passes an empty
        // list, so the margin columns stay untitled until InicializarForm sets them again with the
        // names.
        m.Caption = listas.value(i - 1);
        m.Width = 100;
        m.DisplayFormat = kFormatoMargen;
        m.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        c.push_back(m);
    }
    TGridColumn padre;
    padre.FieldName = QStringLiteral("PADRE");
    // PADRE is loaded for every row but hidden, and the grid never nests brands.
    padre.Visible = false;
    c.push_back(padre);
    return c;
}

} // namespace

TfrmLisMargenUtilidades::TfrmLisMargenUtilidades(QWidget* AOwner)
    : TfrmZaqListIBQueryABMFormCatalogo(AOwner)
{
    setObjectName(QStringLiteral("frmLisMargenUtilidades"));
    setWindowTitle(QStringLiteral("Configuración de márgenes de"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto* contenido = new QWidget(centralWidget());
    Ui::TfrmLisMargenUtilidades ui;
    ui.setupUi(contenido);
    PageControl1 = ui.PageControl1;
    TabSheet1 = ui.TabSheet1;
    TabSheet2 = ui.TabSheet2;
    dxdbtRubros = ui.dxdbtRubros;
    cxGrid1 = ui.cxGrid1;
    layLista->addWidget(contenido);

    // The whole tool bar is hidden, so the actions are reached only through the pmAcciones context
    // menu.
    tob->hide();
    PanelFiltros->hide();
    dgrLista->hide();

    // Tree column 0 is the name and columns 1 to 4 are the margins of lists 1 to 4, the same
    // layout that cargarArbol fills.
    dxdbtRubros->setColumnWidth(0, 320);
    for (int i = 1; i <= 4; ++i)
        dxdbtRubros->setColumnWidth(i, 100);
    dxdbtRubros->header()->setDefaultAlignment(Qt::AlignCenter);
    dxdbtRubros->header()->setSectionsMovable(false);

    cxGrid1->SetColumns(columnasMarca({}));
    cxGrid1->Model()->SetKeyField(QStringLiteral("IDENTIFICADOR"));
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    RegistrarGrilla(cxGrid1);

    // The framework's record actions have no meaning here.
    for (QAction* a : {acNuevo, acEditar, acEliminar, acVisualizar, acImprimir}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    acAgregMargen = new QAction(QStringLiteral("Agregar Márgen"), this);
    acAgregMargen->setObjectName(QStringLiteral("acAgregMargen"));
    acAgregMargen->setToolTip(QStringLiteral("Agregar márgen al registro seleccionado"));
    acAgregMargen->setStatusTip(acAgregMargen->toolTip());
    acEliminarMagen = new QAction(QStringLiteral("Eliminar Márgen"), this);
    acEliminarMagen->setObjectName(QStringLiteral("acEliminarMagen"));
    acEliminarMagen->setToolTip(QStringLiteral("Eliminar el margen del registro seleccionado"));
    acEliminarMagen->setStatusTip(acEliminarMagen->toolTip());
    pmAcciones->addSeparator();
    pmAcciones->addAction(acAgregMargen);
    pmAcciones->addAction(acEliminarMagen);
    EnlazarManejador(acAgregMargen, &QAction::triggered, &TfrmLisMargenUtilidades::acAgregMargenExecute);
    EnlazarManejador(acEliminarMagen, &QAction::triggered, &TfrmLisMargenUtilidades::acEliminarMagenExecute);

    for (QWidget* w : std::initializer_list<QWidget*>{PageControl1, dxdbtRubros, cxGrid1}) {
        // Scroll areas report the click in viewport coordinates, so the tree and the grid map from
        // their viewport, while the tab widget maps from itself.
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& p) {
            auto* vista = qobject_cast<QAbstractScrollArea*>(w);
            pmAcciones->popup((vista ? vista->viewport() : w)->mapToGlobal(p));
        });
    }
    connect(dxdbtRubros, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* actual) { arbolCambiado(actual); });
}

TfrmLisMargenUtilidades::~TfrmLisMargenUtilidades() = default;

void TfrmLisMargenUtilidades::ExecuteModal(QWidget* AOwner, QChar pTipoMargen)
{
    auto* f = Crear<TfrmLisMargenUtilidades>(AOwner);
    EjecutarModal(f, [f, pTipoMargen] { f->FTipoMargen = pTipoMargen; });
}

// ---- opening and the query ----

void TfrmLisMargenUtilidades::InicializarForm()
{
    Qry->SetDatabase(&dmprincipal->BaseDeDatos());
    Qry->SetTransaction(&dmlectura->TransLectura());
    const QStringList listas = nombresListas();
    // Only one tab stays visible: brands keep TabSheet2 with the grid, and categories keep
    // TabSheet1 with the tree, whose headers take the list names.
    if (EsMarca()) {
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
        PageControl1->setCurrentWidget(TabSheet2);
        cxGrid1->SetColumns(columnasMarca(listas));
    } else {
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
        PageControl1->setCurrentWidget(TabSheet1);
        for (int i = 1; i <= 4; ++i)
            dxdbtRubros->headerItem()->setText(i, listas.value(i - 1));
    }
    TfrmZaqListIBQueryABMFormCatalogo::InicializarForm();
    // The suffix completes the title, giving for example "Configuración de márgenes de Rubros".
    setWindowTitle(windowTitle() + (EsMarca() ? QStringLiteral(" Marcas") : QStringLiteral(" Rubros")));
}

void TfrmLisMargenUtilidades::ArmarSelect()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarSelect();
    if (EsMarca()) {
        // Both selects use the same aliases, so the grid, the tree and the actions read the same
        // field names. A brand has no parent, so its own id fills PADRE.
        AgregarSQL(QStringLiteral(" select m.id_marca as identificador, m.nombre, m.margen_precio_lista_1, "));
        AgregarSQL(QStringLiteral(" m.margen_precio_lista_2, m.margen_precio_lista_3, m.margen_precio_lista_4, m.id_marca as padre "));
    } else {
        AgregarSQL(QStringLiteral(" select r.id_rubro as identificador, r.nombre, r.margen_precio_lista_1, "));
        AgregarSQL(QStringLiteral(" r.margen_precio_lista_2, r.margen_precio_lista_3, r.margen_precio_lista_4, r.id_padre as padre "));
    }
}

void TfrmLisMargenUtilidades::ArmarFrom()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarFrom();
    AgregarSQL(EsMarca() ? QStringLiteral(" from marca m ") : QStringLiteral(" from rubro r "));
}

void TfrmLisMargenUtilidades::ArmarWhere()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarWhere();
    // Rows whose excluir is anything other than 'N' are left out of both lists.
    AgregarSQL(EsMarca() ? QStringLiteral(" where (m.excluir = 'N') ") : QStringLiteral(" where (r.excluir = 'N') "));
}

void TfrmLisMargenUtilidades::ArmarOrderBy()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarOrderBy();
    // The tree orders the categories itself.
    if (EsMarca())
        AgregarSQL(QStringLiteral(" order by m.nombre "));
}

bool TfrmLisMargenUtilidades::AbrirConsulta()
{
    // The tree is rebuilt from the rows just opened, and the inherited result is returned
    // unchanged.
    const bool hayFilas = TfrmZaqListIBQueryABMFormCatalogo::AbrirConsulta();
    if (!EsMarca())
        cargarArbol();
    return hayFilas;
}

void TfrmLisMargenUtilidades::RefrescarLista()
{
    TfrmZaqListIBQueryABMFormCatalogo::RefrescarLista();
    // The tree selection is moved to the record the refresh left current.
    if (!EsMarca())
        mostrarFilaActual();
}

// ---- the category tree ----

void TfrmLisMargenUtilidades::cargarArbol()
{
    // The flag stays true while the tree is cleared and filled, so the currentItemChanged signals
    // those steps raise do not move Qry. Fin resets it on every exit, including an exception.
    m_cargandoArbol = true;
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{m_cargandoArbol};

    dxdbtRubros->clear();
    // All rows are fetched first, so RecordCount is the full count and RowValue can read any row.
    Qry->FetchAll();
    const int n = Qry->RecordCount();
    const int cId = Qry->FieldByName(QStringLiteral("IDENTIFICADOR")).Index();
    const int cPadre = Qry->FieldByName(QStringLiteral("PADRE")).Index();
    const int cNombre = Qry->FieldByName(QStringLiteral("NOMBRE")).Index();
    int cMargen[4];
    int escala[4];
    for (int i = 0; i < 4; ++i) {
        const TField& f = Qry->FieldByName(margen(i + 1));
        cMargen[i] = f.Index();
        // Each margin's scale is kept with its index because the cells are formatted from the raw
        // integer value together with that scale.
        escala[i] = f.Scale();
    }

    // Rows by name, so that each level comes out ordered.
    std::vector<int> orden(static_cast<size_t>(n));
    // Row numbers 0 to n-1 are sorted, not the rows themselves. stable_sort keeps the query's
    // order among names that compare equal when case is ignored.
    std::iota(orden.begin(), orden.end(), 0);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) {
        return collator.compare(Qry->RowValue(a, cNombre).toString(), Qry->RowValue(b, cNombre).toString()) < 0;
    });

    std::vector<TNodoRubro> nodos;
    nodos.reserve(size_t(n));
    for (int r : orden)
        nodos.push_back({Qry->RowValue(r, cId).toInt(), Qry->RowValue(r, cPadre).toInt()});
    // nodos, padres and items all follow the sorted order. padres[i] is the position in that order
    // of node i's parent, or negative for a top-level node.
    const std::vector<int> padres = PadresEnArbol(nodos);

    std::vector<QTreeWidgetItem*> items;
    items.reserve(size_t(n));
    for (int r : orden) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, Qry->RowValue(r, cNombre).toString());
        // The query row is stored, not the sorted position, because mostrarFilaActual and
        // arbolCambiado convert it to and from RecNo.
        item->setData(0, kFilaRole, r);
        for (int i = 0; i < 4; ++i) {
            const QVariant v = Qry->RowValue(r, cMargen[i]);
            // An invalid value leaves the cell empty.
            item->setText(i + 1, v.isValid() ? FormatScaled(kFormatoMargen, v.toLongLong(), escala[i]) : QString());
            item->setTextAlignment(i + 1, Qt::AlignRight | Qt::AlignVCenter);
        }
        items.push_back(item);
    }
    // Children are appended in sorted order, so every level comes out ordered by name.
    for (size_t i = 0; i < items.size(); ++i) {
        if (padres[i] >= 0)
            items[size_t(padres[i])]->addChild(items[i]);
        else
            dxdbtRubros->addTopLevelItem(items[i]);
    }
    dxdbtRubros->expandAll();
}

void TfrmLisMargenUtilidades::mostrarFilaActual()
{
    if (!TieneRegistroActual())
        return;
    // The tree is searched item by item for the one carrying the current row; when none matches,
    // nothing changes.
    const int fila = Qry->RecNo() - 1;
    for (QTreeWidgetItemIterator it(dxdbtRubros); *it; ++it) {
        if ((*it)->data(0, kFilaRole).toInt() == fila) {
            // The flag keeps arbolCambiado from setting the record that Qry already has.
            m_cargandoArbol = true;
            dxdbtRubros->setCurrentItem(*it);
            m_cargandoArbol = false;
            dxdbtRubros->scrollToItem(*it);
            return;
        }
    }
}

void TfrmLisMargenUtilidades::arbolCambiado(QTreeWidgetItem* actual)
{
    // Ignored while the tree is being loaded or reselected, when the current item is cleared, and
    // when there is no record to move.
    if (m_cargandoArbol || !actual || !TieneRegistroActual())
        return;
    Qry->SetRecNo(actual->data(0, kFilaRole).toInt() + 1);
}

// ---- actions ----

void TfrmLisMargenUtilidades::acAgregMargenExecute(QObject*)
{
    if (!TieneRegistroActual())
        return;
    // Current margins of lists 1 to 4 of the selected row, passed to the editor in that order.
    auto margenActual = [this](int i) { return Qry->FieldByName(margen(i)).AsFloat(); };
    const bool perdida =
        TfrmABMMargen::ExecuteModal(this, tipo(), Qry->FieldByName(QStringLiteral("NOMBRE")).AsString(),
                                    Qry->FieldByName(QStringLiteral("IDENTIFICADOR")).AsInteger(), margenActual(1),
                                    margenActual(2), margenActual(3), margenActual(4));
    // The list is refreshed after the editor closes, whatever the editor returned.
    try {
        RefrescarLista();
    } catch (const EIBConnectionLost&) {
        // The editor has just said that the connection was lost: the same
        // loss met again is not said twice.
        if (!perdida)
            throw;
    }
}

void TfrmLisMargenUtilidades::acEliminarMagenExecute(QObject*)
{
    if (!TieneRegistroActual())
        return;
    if (MessageDlg(QStringLiteral("Al eliminar los márgenes se van a actualizar los precios de los artículos según "
                                  "los márgenes propuestos por marcas, rubros o generales \n"
                                  "Este proceso puede demorar varios minutos. ¿Desea Continuar?."),
                   mtInformation, mbYes | mbNo)
        != mrYes)
        return;
    // The identifier of the selected row is read before the recalculation and captured for the
    // lambda that deletes its margins.
    const int dominio = Qry->FieldByName(QStringLiteral("IDENTIFICADOR")).AsInteger();
    try {
        // Any error other than a lost connection shows the generic message and returns without
        // refreshing the list.
        TRecalculoPrecios::Ejecutar(this, [&](Tdmescritura& dm) { EliminarMargenes(dm, tipo(), dominio); });
    } catch (const EIBConnectionLost&) {
        // Said as every window says it.
        throw;
    } catch (...) {
        MessageDlg(QStringLiteral("Se produjo un error al actualizar los datos."), mtError, mbOK);
        return;
    }
    RefrescarLista();
}
