/*
 * The catalog list window, assembled on top of the list-and-query framework base. The constructor
 * places the filter controls, a grid and a preview frame, and hides the actions this window does
 * not offer. InicializarForm ties Qry to the main database and the read transaction and hooks
 * QryAfterScroll to it, so every move of the current row refreshes the preview. FinalizarForm and
 * the destructor remove that hook. The base calls the Armar steps in turn, and they add the SQL
 * text in the order select, from, where, order by.
 */
#include "FListaCatalogosDigitales.h"

#include "Clases.h"
#include "DataGrid.h"
#include "IBQuery.h"
#include "ImagenProporcional.h"
#include "MessageDlg.h"
#include "ShowDocument.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_FListaCatalogosDigitales.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// ID_CATALOGODIGITAL and ARCHIVO are columns the grid carries but does not show; NOMBRE_ARCHIVO is
// the one shown under "Archivo".
std::vector<TGridColumn> Columnas()
{
    auto columna = [](const char* campo, const QString& titulo, int ancho, bool visible) {
        TGridColumn c;
        c.FieldName = QString::fromLatin1(campo);
        c.Caption = titulo;
        c.Width = ancho;
        c.Visible = visible;
        return c;
    };
    return {columna("ID_CATALOGODIGITAL", QString(), -1, false),
            columna("ARCHIVO", QStringLiteral("Archivo"), -1, false),
            columna("NOMBRE", QStringLiteral("Nombre"), 150, true),
            columna("NOMBRE_ARCHIVO", QStringLiteral("Archivo"), 150, true),
            columna("DESCRIPCION", QStringLiteral("Descripción"), 350, true)};
}

} // namespace

TfrmListadoCatalogoDigital::TfrmListadoCatalogoDigital(QWidget* AOwner)
    : TfrmZaqListIBQueryABMFormCatalogo(AOwner)
{
    setObjectName(QStringLiteral("frmListadoCatalogoDigital"));
    setWindowTitle(QStringLiteral("Catálogos digitales"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    Ui::TfrmListadoCatalogoDigital ui;
    // The filter check box and edit come from the generated layout, installed on the base's
    // PanelFiltros, whose height is fixed at 44.
    ui.setupUi(PanelFiltros);
    PanelFiltros->setFixedHeight(44);
    dxchbNombre = ui.dxchbNombre;
    dxeNombre = ui.dxeNombre;

    // The list and, at its right, the preview of the current catalog.
    auto* cuerpo = new QWidget(centralWidget());
    auto* layCuerpo = new QHBoxLayout(cuerpo);
    layCuerpo->setContentsMargins(0, 0, 0, 0);
    layCuerpo->setSpacing(2);
    cxGrid1 = new TDataGrid(cuerpo);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->SetColumns(Columnas());
    // The model identifies rows by the same field that InicializarForm sets as
    // FFieldIdentificador.
    cxGrid1->Model()->SetKeyField(QStringLiteral("ID_CATALOGODIGITAL"));
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmAcciones->popup(cxGrid1->viewport()->mapToGlobal(p)); });
    layCuerpo->addWidget(cxGrid1, 1);

    pImagen = new QFrame(cuerpo);
    pImagen->setObjectName(QStringLiteral("pImagen"));
    pImagen->setFixedWidth(260);
    auto* layImagen = new QGridLayout(pImagen);
    layImagen->setContentsMargins(0, 0, 0, 0);
    Image = new TImagenProporcional(pImagen);
    Image->setObjectName(QStringLiteral("Image"));
    stImagenNoDisponible = new QLabel(QStringLiteral("Imagen no disponible"), pImagen);
    stImagenNoDisponible->setObjectName(QStringLiteral("stImagenNoDisponible"));
    stImagenNoDisponible->setAlignment(Qt::AlignCenter);
    stImagenNoDisponible->setFont(QFont(QStringLiteral("Arial")));
    EstiloSinImagen(stImagenNoDisponible, 16, QColor(0xFF, 0x55, 0x55));
    layImagen->addWidget(Image, 0, 0);
    // The picture and the label share cell (0,0), so the label lies over the picture;
    // QryAfterScroll chooses which of the two shows.
    layImagen->addWidget(stImagenNoDisponible, 0, 0);
    layCuerpo->addWidget(pImagen);

    layLista->addWidget(cuerpo);
    // The base's own list stays in place but hidden; cxGrid1 is registered to take its role.
    dgrLista->hide();
    RegistrarGrilla(cxGrid1);

    // The tool bar offers Visualizar, Refrescar and closing.
    for (QAction* a : {acNuevo, acEditar, acEliminar, acImprimir}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    QList<QAction*> separadores;
    for (QAction* a : tob->actions())
        if (a->isSeparator())
            separadores << a;
    // The separators are picked by position. With fewer than three, none is hidden, which keeps
    // the indexes in range; the second one stays visible either way.
    if (separadores.size() >= 3) {
        separadores[0]->setVisible(false);  // tbSeparador1
        separadores[2]->setVisible(false);  // tbSeparador3
    }

    EnlazarManejador(dxchbNombre, &QCheckBox::clicked, &TfrmListadoCatalogoDigital::dxchbNombreChange);
}

TfrmListadoCatalogoDigital::~TfrmListadoCatalogoDigital()
{
    // The hook captures this. Clearing it keeps a scroll of Qry during the rest of the teardown
    // from calling QryAfterScroll on a window that is being destroyed.
    if (Qry)
        Qry->AfterScroll = nullptr;
}

void TfrmListadoCatalogoDigital::InicializarForm()
{
    // These are set before the base's InicializarForm runs, so anything it does with Qry already
    // finds the connection, the key field and the hook.
    Qry->SetDatabase(&dmprincipal->BaseDeDatos());
    Qry->SetTransaction(&dmlectura->TransLectura());
    FFieldIdentificador = QStringLiteral("ID_CATALOGODIGITAL");
    Qry->AfterScroll = [this](TDataSet&) { QryAfterScroll(); };
    TfrmZaqListIBQueryABMFormCatalogo::InicializarForm();
}

void TfrmListadoCatalogoDigital::FinalizarForm()
{
    // Unhooked before the base finishes, so closing the query does not refresh the preview of a
    // window that is closing.
    Qry->AfterScroll = nullptr;
    TfrmZaqListIBQueryABMFormCatalogo::FinalizarForm();
}

void TfrmListadoCatalogoDigital::ArmarSelect()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarSelect();
    // Qry is closed before the new text is added, so the parameter that ArmarWhere binds goes to a
    // closed query.
    Qry->Close();
    AgregarSQL(QStringLiteral(
        " select cd.id_catalogodigital, cd.nombre, cd.descripcion, cd.archivo, cd.nombre_archivo, cd.excluir, cd.imagen "));
}

void TfrmListadoCatalogoDigital::ArmarFrom()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarFrom();
    AgregarSQL(QStringLiteral(" from catalogodigital cd"));
}

void TfrmListadoCatalogoDigital::ArmarWhere()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarWhere();
    // Only rows whose EXCLUIR is exactly 'N' are listed; a null EXCLUIR also fails the test.
    AgregarSQL(QStringLiteral(" where (cd.excluir = 'N') "));
    if (dxchbNombre->isChecked()) {
        // The check box and the edit are read only while the SQL is being built, so later changes
        // to them wait for the next build.
        AgregarSQL(QStringLiteral("and (cd.nombre containing :i_nombre)"));
        Qry->ParamByName(QStringLiteral("I_NOMBRE")).SetAsString(dxeNombre->text());
    }
}

void TfrmListadoCatalogoDigital::ArmarOrderBy()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarOrderBy();
    AgregarSQL(QStringLiteral(" Order By cd.nombre "));
}

void TfrmListadoCatalogoDigital::VisualizarRegistro()
{
    TfrmZaqListIBQueryABMFormCatalogo::VisualizarRegistro();
    // The folder and ARCHIVO are joined as they are, with nothing added between them. The folder
    // must therefore end with a separator: "cat/" + "a.pdf" gives "cat/a.pdf", but "cat" gives
    // "cata.pdf".
    const QString archivo = configuracionLocal->get_Path_Catalogo(QStringLiteral("ubicacion"))
                            + Qry->FieldByName(QStringLiteral("ARCHIVO")).AsString();
    // A missing path and a folder both fail isFile and lead to the error message.
    if (QFileInfo(archivo).isFile())
        ShowDocument(archivo);
    else
        MessageDlg(QStringLiteral("El archivo del catálogo no se encuentra en la ubicación especificada."), mtError,
                   mbOK);
}

void TfrmListadoCatalogoDigital::dxdbListaDblClick(QObject*)
{
    // An empty list has no catalog to open.
    if (TieneRegistroActual())
        VisualizarRegistro();
}

void TfrmListadoCatalogoDigital::dxGrillaDblClick(QObject* Sender)
{
    // A double click on the grid behaves like one on the list.
    dxdbListaDblClick(Sender);
}

void TfrmListadoCatalogoDigital::dxchbNombreChange(QObject*)
{
    dxeNombre->setEnabled(dxchbNombre->isChecked());
    if (dxchbNombre->isChecked())
        dxeNombre->setFocus();
}

void TfrmListadoCatalogoDigital::QryAfterScroll()
{
    // The preview is cleared and the label shown first, so each early return leaves "Imagen no
    // disponible" instead of the previous catalog's picture.
    Image->Vaciar();
    stImagenNoDisponible->show();
    const QString imagen = Qry->FieldByName(QStringLiteral("IMAGEN")).AsString();
    if (imagen.isEmpty())
        return;
    const QString archivo = configuracionLocal->get_Path_Imagenes(QStringLiteral("Ubicacion")) + imagen;
    if (!QFileInfo(archivo).isFile())
        return;
    // The label is hidden before the load and shown again when Cargar reports failure.
    stImagenNoDisponible->hide();
    if (!Image->Cargar(archivo))
        stImagenNoDisponible->show();
}
