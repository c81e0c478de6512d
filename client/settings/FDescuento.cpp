/*
 * Shows the customer's special discounts in a read-only grid that takes the place of the inherited
 * list grid. The Armar steps append the lines from LineasSelect, the fixed from and the order by
 * to the inherited query text. The grid shows the description and the percentage, and keeps the
 * id, the domain and the always-apply flag as hidden columns keyed by the id.
 */
#include "FDescuento.h"

#include "DataGrid.h"
#include "FormatSettings.h"
#include "IBQuery.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_FDescuento.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

std::vector<TGridColumn> columnas()
{
    std::vector<TGridColumn> c;
    // Returns a reference to the column just pushed so that the caller can set more properties on
    // it. That reference holds only until the next agregar call, because push_back may reallocate
    // the vector, so pje must be finished before DOMINIO is added.
    auto agregar = [&c](const char* campo, const QString& titulo, int ancho) -> TGridColumn& {
        TGridColumn col;
        col.FieldName = QString::fromLatin1(campo);
        col.Caption = titulo;
        col.Width = ancho;
        c.push_back(col);
        return c.back();
    };
    // The id is the grid's key field, set in the constructor; it, DOMINIO and APLICAR_SIEMPRE
    // travel with each row without being shown.
    agregar("ID_CLIENTE_DESC_ESPECIALES", QString(), -1).Visible = false;
    agregar("DESCUENTO", QStringLiteral("Descuento"), 500);
    TGridColumn& pje = agregar("PJE_DESCUENTO", QStringLiteral("Porcentaje"), 80);
    pje.DisplayFormat = PercentFormat();
    pje.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    agregar("DOMINIO", QString(), -1).Visible = false;
    agregar("APLICAR_SIEMPRE", QString(), -1).Visible = false;
    return c;
}

} // namespace

TfrmDescuentos::TfrmDescuentos(QWidget* AOwner)
    : TfrmZaqListIBQueryABMFormCatalogo(AOwner)
{
    setObjectName(QStringLiteral("frmDescuentos"));
    setWindowTitle(QStringLiteral("Descuentos"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto* contenido = new QWidget(centralWidget());
    Ui::TfrmDescuentos ui;
    ui.setupUi(contenido);
    cxGrid1 = ui.cxGrid1;
    // The designer's content goes into the inherited list layout, and the inherited filter panel
    // and list grid are hidden, so cxGrid1 is the only list shown.
    layLista->addWidget(contenido);
    PanelFiltros->hide();
    dgrLista->hide();

    cxGrid1->SetColumns(columnas());
    cxGrid1->Model()->SetKeyField(QStringLiteral("ID_CLIENTE_DESC_ESPECIALES"));
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Right-click positions arrive in viewport coordinates, so they are mapped from the grid's
    // viewport to place the actions menu.
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmAcciones->popup(cxGrid1->viewport()->mapToGlobal(p)); });
    RegistrarGrilla(cxGrid1);

    // Read-only: the tool bar keeps "Refrescar" and closing.
    for (QAction* a : {acNuevo, acEditar, acEliminar, acVisualizar, acImprimir}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    // Every separator of the tool bar is hidden as well, so none is left around the remaining
    // buttons.
    for (QAction* a : tob->actions())
        if (a->isSeparator())
            a->setVisible(false);
}

TfrmDescuentos::~TfrmDescuentos() = default;

QStringList TfrmDescuentos::LineasSelect()
{
    // Each dominio code picks how the description is built: 'RM' with category Bebidas and brand
    // Norte gives 'Rubro Bebidas y Marca Norte'. A code not listed matches no branch, and the case
    // then yields null; so does any concatenation whose subselect finds no row.
    return {
        QStringLiteral(" select cde.id_cliente_desc_especiales, "),
        QStringLiteral(" case "),
        QStringLiteral(" when (cde.dominio = 'R') then (select 'Rubro ' || r.nombre from rubro r where (r.id_rubro = cde.id_rubro)) "),
        QStringLiteral(" when (cde.dominio = 'M') then (select 'Marca ' || m.nombre from marca m where (m.id_marca = cde.id_marca)) "),
        QStringLiteral(" when (cde.dominio = 'P') then ('Especial') "),
        QStringLiteral(" when (cde.dominio = 'A') then (select 'Artículo' || a.nombre from articulo a where (a.id_articulo = cde.id_articulo)) "),
        QStringLiteral(" when (cde.dominio = 'RM') then ((select 'Rubro ' || r.nombre from rubro r where (r.id_rubro = cde.id_rubro)) || "),
        QStringLiteral("' y ' || (select 'Marca ' || m.nombre from marca m where (m.id_marca = cde.id_marca)))"),
        QStringLiteral(" when (cde.dominio = 'RP') then ((select 'Rubro ' || r.nombre from rubro r where (r.id_rubro = cde.id_rubro)) || "),
        QStringLiteral("' y ' || ('Especial')) "),
        QStringLiteral(" when (cde.dominio = 'PM') then (('Especial') || "),
        QStringLiteral("' y ' ||(select 'Marca ' || m.nombre from marca m where (m.id_marca = cde.id_marca))) "),
        QStringLiteral(" "),
        QStringLiteral(" end as descuento, "),
        QStringLiteral(" cde.pje_descuento, cde.dominio, cde.aplicar_siempre "),
    };
}

void TfrmDescuentos::InicializarForm()
{
    Qry->SetDatabase(&dmprincipal->BaseDeDatos());
    Qry->SetTransaction(&dmlectura->TransLectura());
    TfrmZaqListIBQueryABMFormCatalogo::InicializarForm();
    SetExitWithEscape(true);
}

void TfrmDescuentos::ArmarSelect()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarSelect();
    for (const QString& linea : LineasSelect())
        AgregarSQL(linea);
}

void TfrmDescuentos::ArmarFrom()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarFrom();
    AgregarSQL(QStringLiteral(" from cliente_desc_especiales cde "));
}

void TfrmDescuentos::ArmarOrderBy()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarOrderBy();
    // Position 2 of the select list is the computed descuento column, because the first line of
    // LineasSelect selects the id.
    AgregarSQL(QStringLiteral(" Order by  2"));
}
