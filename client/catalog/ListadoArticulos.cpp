/*
 * Lists articles chosen by filter controls, either in a flat grid or in a tree grouped by category
 * and brand, with side panes for the current article. Filtro gathers the controls into an
 * ArticleListFilter, and ArmarSelect builds an ArticleListQuery from it. ArmarFrom, ArmarWhere and
 * ArmarOrderBy dereference that query, so ArmarSelect must run first. Each row move writes the
 * full name at once and restarts the m_paneles timer, and ActualizarPaneles reads the database
 * panes immediately while that timer is pending. Grouping detaches the flat grid and stops row
 * following until the list is ungrouped.
 */
#include "ListadoArticulos.h"

#include "AgrupacionArticulos.h"
#include "ArticleListColumns.h"
#include "ArticleListControls.h"
#include "ArticleListPanes.h"
#include "BannerView.h"
#include "BusyCursor.h"
#include "Clases.h"
#include "Clock.h"
#include "DataGrid.h"
#include "ExportacionListado.h"
#include "ExportarArticulos.h"
#include "FArticulo.h"
#include "FConsultaStock.h"
#include "FImagen.h"
#include "FileChooser.h"
#include "FrameRubro.h"
#include "Guarded.h"
#include "IBQuery.h"
#include "ListadoArticulosEquivalentes.h"
#include "MessageDlg.h"
#include "ModeloAgrupado.h"
#include "TarjetasImagenes.h"
#include "TeclaControl.h"
#include "VentanasCliente.h"
#include "ZaqPlataforma.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_ListadoArticulos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>


// The helper queries belong to the window but get their database and transaction only in
// InicializarForm.
TfrmListadoArticulos::TfrmListadoArticulos(QWidget* AOwner)
    : TfrmZaqListIBQueryABMFormCatalogo(AOwner),
      QryMV(std::make_unique<TIBQuery>()),
      QryMarc(std::make_unique<TIBQuery>()),
      QryAplicArt(std::make_unique<TIBQuery>()),
      qryImagenes(std::make_unique<TIBQuery>()),
      m_imagenes(64 * 1024)  // kilobytes of decoded pictures
{
    auto* cuerpo = new QWidget(this);
    Ui::TfrmListadoArticulos ui;
    ui.setupUi(cuerpo);
    setObjectName(QStringLiteral("frmListadoArticulos"));
    setWindowTitle(QStringLiteral("Listado de Artículos"));
    resize(1259, 837);

    // The construction steps live in ListadoArticulosArmado.cpp.
    tomarControles(ui);
    // Each later step uses the controls that tomarControles took from the designed form, so that
    // step has to come first.
    ubicarPaneles(ui);
    cuerpo->hide();
    prepararControles();
    construirGrilla();
    construirTarjetas(ui);
    construirBanner(ui);
    construirAcciones();
    construirBarra();
    construirMenuOpciones();
    construirTemporizadorPaneles();
    enlazar();
}

TfrmListadoArticulos::~TfrmListadoArticulos()
{
    // Clearing the scroll handler keeps a scroll during teardown from calling into a window that
    // is being destroyed.
    if (Qry)
        Qry->AfterScroll = nullptr;
}

void TfrmListadoArticulos::responderEnter(QWidget* control, ControlListado cual, int& key)
{
    const auto* lista = qobject_cast<QComboBox*>(control);
    // TeclaEnter decides from the control, from whether a combo's drop-down is open, and from
    // whether there is a current row. Setting key to 0 swallows Enter so the control never
    // receives it.
    const RespuestaEnter r = TeclaEnter(cual, lista && lista->view()->isVisible(), hayFilaActual());
    if (!r.sigueAlControl)
        key = 0;
    switch (r.accion) {
    case RespuestaEnter::Accion::Nada: break;
    case RespuestaEnter::Accion::Refrescar: RefrescarLista(); break;
    case RespuestaEnter::Accion::AgregarEntrada: ToolButton11Click(ToolButton11); break;
    case RespuestaEnter::Accion::VerArticulo: dxdbListaDblClick(cxGrid1); break;
    }
}

QCheckBox* TfrmListadoArticulos::casilla(CasillaFiltro c) const
{
    // Maps each filter enumerator to its checkbox. The trailing null is reached only for a value
    // outside the enumeration.
    switch (c) {
    case CasillaFiltro::MarcaVehiculo: return dxchbMV;
    case CasillaFiltro::Codigo: return dxchbCodigo;
    case CasillaFiltro::Descripcion: return dxchbDescripcion;
    case CasillaFiltro::Rubro: return frmeRubro->chbRubro;
    case CasillaFiltro::Marca: return dxchbMarca;
    case CasillaFiltro::DescAplic: return dxchbDescAplic;
    case CasillaFiltro::Oferta: return chbOferta;
    case CasillaFiltro::Novedad: return chbNovedad;
    case CasillaFiltro::NumeroPieza: return chbNumeroPieza;
    case CasillaFiltro::Buscar: return chbSeleccionMultiple;
    case CasillaFiltro::CambioPrecio: return chbCambioPrecio;
    case CasillaFiltro::Agrupacion: return chbAgrupacion;
    case CasillaFiltro::Discontinuos: return chbDiscontinuos;
    case CasillaFiltro::Contencion: return dxchbContencion;
    case CasillaFiltro::ModeloMult: return dxchbModeloMult;
    }
    return nullptr;
}

// ---- opening ----

void TfrmListadoArticulos::ExecuteModal(QWidget* AOwner, int pOfertaNovedad)
{
    auto* f = Crear<TfrmListadoArticulos>(AOwner);
    // The mode is handed over through the callback. InicializarForm reads it: 1 enables and checks
    // the offers box, and 2 does the same for the news box.
    EjecutarModal(f, [f, pOfertaNovedad] { f->FOfertaNovedad = pOfertaNovedad; });
}

void RegistrarVentanasArticulos()
{
    RegistrarVentana(TVentanaCliente::ListadoArticulos, [](QWidget* owner, const QVariant& modo) {
        // The registered opener reads the window's mode from the QVariant, so a value of 2 opens
        // the list with the news filter on. It always returns an empty QVariant.
        TfrmListadoArticulos::ExecuteModal(owner, modo.toInt());
        return QVariant();
    });
}

void TfrmListadoArticulos::ConfigurarColumnaPrecio(const QString& campo, const QString& visible, const QString& nombre)
{
    TDataSetTableModel* m = cxGrid1->Model();
    // Works on a copy of the columns and writes them back whole, while a field missing from the
    // model leaves the grid untouched.
    std::vector<TGridColumn> cols = m->Columns();
    const int c = m->ColumnOfField(campo);
    if (c < 0)
        return;
    // Only "S" shows the column, using the configured name as its caption. Any other value hides
    // it and keeps the old caption.
    if (visible == QLatin1String("S")) {
        cols[size_t(c)].Caption = nombre;
        cols[size_t(c)].Visible = true;
    } else {
        cols[size_t(c)].Visible = false;
    }
    cxGrid1->SetColumns(cols);
}

void TfrmListadoArticulos::InicializarForm()
{
    TIBTransaction* lectura = &dmlectura->IBTRead;
    // Every query reads the main database through dmlectura's read transaction.
    for (TIBQuery* q : {Qry, QryMV.get(), QryMarc.get(), QryAplicArt.get(), qryImagenes.get()}) {
        q->SetDatabase(&dmprincipal->IBD);
        q->SetTransaction(lectura);
    }
    // The descriptions are read for the current row's pane, not for every
    // row the grid fetches.
    Qry->SetLazyBlobs(true);
    // Read again whole ("Último", an export, the grouping), the list stays
    // on the article the user chose.
    Qry->SetKeyFields({QStringLiteral("ID_ARTICULO")});
    QryMV->SetSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from MARCAVEHICULO"),
                              QStringLiteral("order by nombre")});
    QryMarc->SetSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from MARCA m"),
                                QStringLiteral("where (m.excluir = 'N')"), QStringLiteral("Order by m.nombre")});
    // The viewer's own statement: a card's position is its picture's there.
    qryImagenes->SetSQL(TfrmImagen::ConsultaImagenes());

    {
        std::vector<TGridColumn> cols = cxGrid1->Model()->Columns();
        TDataSetTableModel* m = cxGrid1->Model();
        // The column index is used as is, so both cost fields must be present in the grid's model.
        // Each shows only when its setting is "S".
        cols[size_t(m->ColumnOfField(QStringLiteral("PRECIO_COSTO_FINAL")))].Visible =
            configuracionServer->Vis_Precio_Compra() == QLatin1String("S");
        cols[size_t(m->ColumnOfField(QStringLiteral("PRECIO_COMPRA")))].Visible =
            configuracionServer->Vis_Precio_Compra_Sin_IVA() == QLatin1String("S");
        cxGrid1->SetColumns(cols);
    }
    FListaContencion.clear();
    {
        QString nombre = configuracionServer->Lista_Precio_1();
        ConfigurarColumnaPrecio(QStringLiteral("PV_FINAL1"), configuracionServer->Vis_Lista_Precio_1(), nombre);
        nombre = configuracionServer->Lista_Precio_2();
        ConfigurarColumnaPrecio(QStringLiteral("PV_FINAL2"), configuracionServer->Vis_Lista_Precio_2(), nombre);
        nombre = configuracionServer->Lista_Precio_3();
        ConfigurarColumnaPrecio(QStringLiteral("PV_FINAL3"), configuracionServer->Vis_Lista_Precio_3(), nombre);
        nombre = configuracionServer->Lista_Precio_4();
        ConfigurarColumnaPrecio(QStringLiteral("PV_FINAL4"), configuracionServer->Vis_Lista_Precio_4(), nombre);
    }
    // Any mode other than 1 or 2 leaves both boxes as the form designed them.
    if (FOfertaNovedad == 1) {
        chbOferta->setEnabled(true);
        chbOferta->setChecked(true);
    } else if (FOfertaNovedad == 2) {
        chbNovedad->setEnabled(true);
        chbNovedad->setChecked(true);
    }
    // Esc, the header's banner and the read transaction come from the base.
    TfrmZaqListIBQueryABMFormCatalogo::InicializarForm();
    frmeRubro->Prepare();
    const QUrl banner = DireccionBanner(configuracionServer->URL_Banner());
    // An empty URL from DireccionBanner means no banner page is loaded.
    if (!banner.isEmpty())
        WebBrowser1->Navegar(banner);
}

void TfrmListadoArticulos::FinalizarForm()
{
    // The timer stops and the scroll handler is cleared before the queries close, so no pane reads
    // from a query that is closing.
    m_paneles->stop();
    Qry->AfterScroll = nullptr;
    QryAplicArt->Close();
    qryImagenes->Close();
    QryMV->Close();
    QryMarc->Close();
    frmeRubro->UnPrepare();
    TfrmZaqListIBQueryABMFormCatalogo::FinalizarForm();
    FListaContencion.clear();
}

// ---- query ----

ArticleListFilter TfrmListadoArticulos::Filtro() const
{
    ArticleListFilter f;
    // Yields no id when the combo has nothing selected or the chosen item carries no data.
    auto valor = [](const QComboBox* c) -> std::optional<int> {
        const QVariant v = c->currentData();
        if (c->currentIndex() < 0 || !v.isValid())
            return std::nullopt;
        return v.toInt();
    };
    // Every box state and every text is read even when its box is unchecked. The two id choices
    // are read only while their box is checked.
    f.marcaVehiculo = dxchbMV->isChecked();
    if (f.marcaVehiculo)
        f.idMarcaVehiculo = valor(dxlckbMarcaVehiculo);
    f.modelo = dxchbModeloMult->isChecked();
    f.modeloTexto = eModeloSelMult->text();
    f.descAplicacion = dxchbDescAplic->isChecked();
    f.descAplicacionTexto = dxeDescAplic->toPlainText();
    f.codigo = dxchbCodigo->isChecked();
    f.codigoTexto = dxeCodigo->text();
    f.marca = dxchbMarca->isChecked();
    if (f.marca)
        f.idMarca = valor(dxlckbMarca);
    f.descripcion = dxchbDescripcion->isChecked();
    f.descripcionTexto = mDescripcion->toPlainText();
    f.rubro = frmeRubro->CheckRubro();
    f.subRubros = frmeRubro->CheckSubRubro();
    f.idRubro = frmeRubro->IdRubroActual();
    f.oferta = chbOferta->isChecked();
    f.novedad = chbNovedad->isChecked();
    f.novedadDesde = deNovedadDesde->date();
    f.novedadHasta = deNovedadHasta->date();
    f.cambioPrecio = chbCambioPrecio->isChecked();
    f.numeroPieza = chbNumeroPieza->isChecked();
    f.numeroPiezaTexto = eNumeroPieza->text();
    f.discontinuos = chbDiscontinuos->isChecked();
    f.buscar = chbSeleccionMultiple->isChecked();
    f.buscarEntradas = FListaContencion;
    f.contencion = dxchbContencion->isChecked();
    f.contencionTexto = dxeContencion->text();
    // Index 0 sorts by code, 1 by name and 2 by brand. An index of -1 or any other value means no
    // ordering.
    switch (peOrden->currentIndex()) {
    case 0: f.orden = ArticleListFilter::Orden::Codigo; break;
    case 1: f.orden = ArticleListFilter::Orden::Nombre; break;
    case 2: f.orden = ArticleListFilter::Orden::Marca; break;
    default: f.orden = ArticleListFilter::Orden::Ninguno;
    }
    return f;
}

void TfrmListadoArticulos::ArmarSelect()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarSelect();
    dxmDescripcion->clear();
    Qry->Close();
    Qry->SetSQL(QString());
    // The query object is rebuilt from the controls on every call, and the later Armar steps read
    // this fresh copy.
    m_consulta = std::make_unique<ArticleListQuery>(Filtro());
    if (!m_recorrido)
        m_recorrido = std::make_unique<TRecorridoListado>(Qry->Database(), Qry->Transaction());
    // Grouped, the whole result is read at once.
    m_recorrido->Preparar(*m_consulta, !chbAgrupacion->isChecked());
    if (m_consulta->PorTramos()) {
        // Read in stretches of model names: a statement of its own, which
        // the other steps leave as it is.
        const BoundStatement st = m_consulta->Build();
        AgregarSQL(st.sql);
        for (const auto& [nombre, valor] : st.params)
            Qry->ParamByName(nombre).SetValue(valor);
        // "Último", an export: every row in one sort.
        Qry->SetWholeReadSQL(m_consulta->BuildWhole().sql);
        return;
    }
    // Without stretches only the select list is added here; the following steps add from, where
    // and order by.
    for (const QString& linea : m_consulta->ArmarSelect())
        AgregarSQL(linea);
}

void TfrmListadoArticulos::ArmarFrom()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarFrom();
    // A stretched statement is already complete, so nothing is added.
    if (!m_consulta->PorTramos())
        AgregarSQL(m_consulta->ArmarFrom());
}

void TfrmListadoArticulos::ArmarWhere()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarWhere();
    if (m_consulta->PorTramos())
        return;
    AgregarSQL(m_consulta->ArmarWhere());
    // The filter's values are bound by name once the where clause that names them is in the
    // statement.
    for (const auto& [nombre, valor] : m_consulta->params())
        Qry->ParamByName(nombre).SetValue(valor);
}

void TfrmListadoArticulos::ArmarOrderBy()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarOrderBy();
    if (m_consulta->PorTramos())
        return;
    // A plan clause, when the query produces one, goes before order by, as the Firebird/InterBase
    // grammar requires.
    const QString plan = m_consulta->ArmarPlan();
    if (!plan.isEmpty())
        AgregarSQL(plan);
    AgregarSQL(m_consulta->ArmarOrderBy());
}

void TfrmListadoArticulos::RefrescarLista()
{
    // Both descriptions are cleared first, so the previous row's text never shows beside the new
    // list. With grouping on, the fresh result is grouped again after the base reload.
    reDescripcion->clear();
    dxmDescripcion->clear();
    TfrmZaqListIBQueryABMFormCatalogo::RefrescarLista();
    if (chbAgrupacion->isChecked())
        agruparGrilla(true);
    // The panes of the row the list opens on are read with the rows, not
    // by the timer at some moment after the list shows: on a loaded
    // machine that came seconds later, when the user was already at work
    // (a lost connection said then held back the key just typed).
    if (m_paneles->isActive())
        ActualizarPaneles();  // the row's pictures with them
    else if (!pImagen->isHidden())
        CargarImagenes();
}

// ---- filter controls ----

void TfrmListadoArticulos::dxchbMVChange(QObject*)
{
    dxlckbMarcaVehiculo->setEnabled(dxchbMV->isChecked());
    // Each check reloads the vehicle brands from the table and preselects the first one. An empty
    // table leaves index -1, which Filtro reads as no brand id.
    if (!dxchbMV->isChecked())
        return;
    QryMV->Close();
    QryMV->Open();
    dxlckbMarcaVehiculo->clear();
    for (; !QryMV->Eof(); QryMV->Next())
        dxlckbMarcaVehiculo->addItem(QryMV->FieldByName(QStringLiteral("NOMBRE")).AsString(),
                                     QryMV->FieldByName(QStringLiteral("ID_MARCAVEHICULO")).AsInteger());
    dxlckbMarcaVehiculo->setCurrentIndex(dxlckbMarcaVehiculo->count() > 0 ? 0 : -1);
    dxlckbMarcaVehiculo->setFocus();
}

void TfrmListadoArticulos::dxchbMarcaChange(QObject*)
{
    dxlckbMarca->setEnabled(dxchbMarca->isChecked());
    if (!dxchbMarca->isChecked())
        return;
    // Like the vehicle brands, the list is reloaded on every check. It shows only brands whose
    // excluir flag is 'N', in name order.
    QryMarc->Close();
    QryMarc->Open();
    dxlckbMarca->clear();
    for (; !QryMarc->Eof(); QryMarc->Next())
        dxlckbMarca->addItem(QryMarc->FieldByName(QStringLiteral("NOMBRE")).AsString(),
                             QryMarc->FieldByName(QStringLiteral("ID_MARCA")).AsInteger());
    dxlckbMarca->setCurrentIndex(dxlckbMarca->count() > 0 ? 0 : -1);
    dxlckbMarca->setFocus();
}

void TfrmListadoArticulos::dxchbNombreChange(QObject*)
{
    // The edit follows its box and takes focus when the box is checked. Its text is kept while the
    // box is unchecked.
    dxeCodigo->setEnabled(dxchbCodigo->isChecked());
    if (dxchbCodigo->isChecked())
        dxeCodigo->setFocus();
}

void TfrmListadoArticulos::dxchbModeloMultClick(QObject*)
{
    eModeloSelMult->setEnabled(dxchbModeloMult->isChecked());
    if (dxchbModeloMult->isChecked())
        eModeloSelMult->setFocus();
}

void TfrmListadoArticulos::dxchbDescripcionChange(QObject*)
{
    mDescripcion->setEnabled(dxchbDescripcion->isChecked());
    if (dxchbDescripcion->isChecked())
        mDescripcion->setFocus();
}

void TfrmListadoArticulos::dxchbDescAplicChange(QObject*)
{
    dxeDescAplic->setEnabled(dxchbDescAplic->isChecked());
    if (dxchbDescAplic->isChecked())
        dxeDescAplic->setFocus();
}

void TfrmListadoArticulos::dxchbCodigoChange(QObject*)
{
    // Drives the containment filter. Checking it unchecks the box that CasillaExcluida pairs with
    // Contencion, so the two never apply together. The dereference relies on CasillaExcluida
    // returning a box for Contencion.
    dxeContencion->setEnabled(dxchbContencion->isChecked());
    if (dxchbContencion->isChecked()) {
        dxeContencion->setFocus();
        casilla(*CasillaExcluida(CasillaFiltro::Contencion))->setChecked(false);
    }
}

void TfrmListadoArticulos::chbSeleccionMultipleChange(QObject*)
{
    const bool on = chbSeleccionMultiple->isChecked();
    eSeleccionMultiple->setEnabled(on);
    tbContencion->setEnabled(on);
    if (on) {
        eSeleccionMultiple->setFocus();
        // Turning multiple search on unchecks its paired excluded box, in the same way containment
        // does.
        casilla(*CasillaExcluida(CasillaFiltro::Buscar))->setChecked(false);
    }
}

void TfrmListadoArticulos::chbNovedadChange(QObject*)
{
    const bool on = chbNovedad->isChecked();
    deNovedadDesde->setEnabled(on);
    deNovedadHasta->setEnabled(on);
    if (on) {
        // The default period is worked out from today and written again on every check, replacing
        // any dates the user typed earlier.
        const auto [desde, hasta] = PeriodoNovedades(Today());
        deNovedadDesde->setDate(desde);
        deNovedadHasta->setDate(hasta);
    }
}

void TfrmListadoArticulos::chbNumeroPiezaChange(QObject*)
{
    const bool on = chbNumeroPieza->isChecked();
    eNumeroPieza->setEnabled(on);
    std::vector<TGridColumn> cols = cxGrid1->Model()->Columns();
    // The part-number columns show only while this filter is on. Both fields must exist in the
    // grid's model.
    for (const char* campo : {"NUMERO", "NP_DESCRIPCION"})
        cols[size_t(cxGrid1->Model()->ColumnOfField(QLatin1String(campo)))].Visible = on;
    cxGrid1->SetColumns(cols);
    if (on)
        eNumeroPieza->setFocus();
}

void TfrmListadoArticulos::frmeRubrochbRubroChange(QObject*)
{
    frmeRubro->chbRubroChange(frmeRubro->chbRubro);
    if (frmeRubro->chbRubro->isChecked()) {
        // The focused category box opens the picker as soon as the click
        // has been handled.
        QCoreApplication::postEvent(frmeRubro->eRubro, new QKeyEvent(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier));
    }
}

void TfrmListadoArticulos::chbAgrupacionChange(QObject*)
{
    agruparGrilla(chbAgrupacion->isChecked());
}

void TfrmListadoArticulos::chbBusquedaAltClick(QObject*)
{
    const bool on = chbBusquedaAlt->isChecked();
    // Showing or hiding the alternative search also unchecks multiple search, so Filtro never
    // applies a word list the user cannot see.
    for (QWidget* w : std::initializer_list<QWidget*>{lineAlt, chbSeleccionMultiple, eSeleccionMultiple, tbContencion,
                                                      eContencionPalabras})
        w->setVisible(on);
    chbSeleccionMultiple->setChecked(false);
}

void TfrmListadoArticulos::ToolButton11Click(QObject*)
{
    // An empty box adds nothing. Duplicate words are kept, and the box is cleared after each word
    // is added.
    if (eSeleccionMultiple->text().isEmpty())
        return;
    FListaContencion << eSeleccionMultiple->text();
    eSeleccionMultiple->clear();
    mostrarContencion();
}

void TfrmListadoArticulos::ToolButton18Click(QObject*)
{
    if (FListaContencion.isEmpty())
        return;
    // Removes the most recently added word. With no words left there is nothing to remove.
    FListaContencion.removeLast();
    mostrarContencion();
}

void TfrmListadoArticulos::mostrarContencion()
{
    eContencionPalabras->setText(TextoComas(FListaContencion));
}

void TfrmListadoArticulos::AcQuitarFiltrosExecute(QObject*)
{
    LimpiarFiltros();
}

void TfrmListadoArticulos::LimpiarFiltros()
{
    // Unchecks only the boxes that CasillasQuitarFiltros lists; the others keep their state.
    for (CasillaFiltro c : CasillasQuitarFiltros())
        casilla(c)->setChecked(false);
}

void TfrmListadoArticulos::acOpcionesAvExecute(QObject*)
{
    pOpcionesAv->setVisible(acOpcionesAv->isChecked());
    mostrarEstadoBotones();
}

void TfrmListadoArticulos::acMostrarListaAplicExecute(QObject*)
{
    pAplicaciones->setVisible(acMostrarListaAplic->isChecked());
    mostrarEstadoBotones();
}

// The two panel toggles show by their picture whether their panel is open.
void TfrmListadoArticulos::mostrarEstadoBotones()
{
    const QStyle* st = style();
    acOpcionesAv->setIcon(st->standardIcon(acOpcionesAv->isChecked() ? QStyle::SP_TitleBarShadeButton
                                                                    : QStyle::SP_TitleBarUnshadeButton));
    acMostrarListaAplic->setIcon(st->standardIcon(acMostrarListaAplic->isChecked() ? QStyle::SP_FileDialogDetailedView
                                                                                   : QStyle::SP_FileDialogListView));
}

void TfrmListadoArticulos::acMostrarImagenExecute(QObject*)
{
    // Hiding the pane also stops picture reads, since actualizarPanelesDeFila and RefrescarLista
    // both check whether it is hidden.
    pImagen->setVisible(acMostrarImagen->isChecked());
}

// ---- grouping ----

std::vector<int> TfrmListadoArticulos::columnasVisibles() const
{
    // Walks the header in visual order and returns the logical indices of the shown columns. For
    // example, visual order 2,0,1 with column 0 hidden yields {2,1}.
    std::vector<int> cols;
    const QHeaderView* h = cxGrid1->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!cxGrid1->isColumnHidden(logical))
            cols.push_back(logical);
    }
    return cols;
}

// The grouped model goes before the tree lets go of it: a model that is
// destroyed invalidates the tree's marks of expanded and spanned groups all at
// once, while taking the model away from the tree drops them one by one, which
// took minutes on a whole catalog. Each model brings the tree a selection
// model of its own; the old one goes with its model.
void TfrmListadoArticulos::cambiarModeloAgrupado(ModeloAgrupado* nuevo)
{
    delete m_modeloAgrupado;
    m_modeloAgrupado = nuevo;
    QItemSelectionModel* seleccion = cxGrid1Agrupada->selectionModel();
    cxGrid1Agrupada->setModel(nuevo);
    delete seleccion;
    if (!nuevo)
        return;
    // Choosing an article in the tree makes it the list's current article,
    // which the actions on the current article act on.
    connect(cxGrid1Agrupada->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guard([this](const QModelIndex& actual) { irAFilaAgrupada(actual); }));
}

void TfrmListadoArticulos::agruparGrilla(bool agrupar)
{
    if (!agrupar) {
        // Ungrouping restores row following and symbol painting before the tree model is dropped
        // and the flat grid is shown again.
        m_siguiendoFila = true;
        m_pintandoSimbolos = true;
        cambiarModeloAgrupado(nullptr);
        cxGrid1Agrupada->hide();
        cxGrid1->show();
        cxGrid1->SetDetached(false);
        // The tree may have moved the current article: the panes catch up.
        if (hayFilaActual())
            QryAfterScroll();
        return;
    }
    // While grouped the panes stop following the row; the grouped tree paints
    // the symbol cells plainly.
    m_siguiendoFila = false;
    m_pintandoSimbolos = false;
    m_paneles->stop();
    // The flat grid lets go of its rows while the whole list loads and while
    // the tree shows it, so the rows cost it nothing.
    cxGrid1->SetDetached(true);
    // The destructor runs on every exit, including an exception from Agrupar. Until agrupada is
    // set, it reattaches the flat grid and restores both flags.
    struct Plano {
        TfrmListadoArticulos* w;
        bool agrupada = false;
        ~Plano()
        {
            // A failed load leaves the flat grid as it was.
            if (agrupada)
                return;
            w->cxGrid1->SetDetached(false);
            w->m_siguiendoFila = true;
            w->m_pintandoSimbolos = true;
        }
    } plano{this};
    // The whole list is read: the progress shows while it loads and while
    // the grouped tree is laid out.
    BusyCursor reloj;
    // An empty cancel text gives no cancel button. The range 0..0 makes it a busy indicator rather
    // than a percentage.
    QProgressDialog avance(QStringLiteral("Agrupando artículos..."), QString(), 0, 0, this);
    avance.setObjectName(QStringLiteral("avanceAgrupacion"));
    avance.setWindowTitle(zaq::TituloAplicacion());
    avance.setWindowModality(Qt::WindowModal);
    avance.setMinimumDuration(500);
    avance.setValue(0);  // starts its clock: it shows itself after the minimum duration
    auto mostrarAvance = [&](const QString& texto) {
        avance.setLabelText(texto);
        // Processing events repaints the label, while held-back user input keeps anyone from
        // acting on the list during grouping.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Agrupar reads the whole of Qry and reports a running row count through the callback.
    AgrupacionArticulos grupos = AgrupacionArticulos::Agrupar(*Qry, {}, [&](int n) {
        mostrarAvance(QStringLiteral("Agrupando artículos... %1").arg(n));
    });
    mostrarAvance(QStringLiteral("Agrupando artículos... %1").arg(grupos.Filas()));
    // The tree model reads its cells from the flat model in visible column order, using the two
    // group-level captions.
    auto* modelo = new ModeloAgrupado(cxGrid1->Model(), columnasVisibles(), std::move(grupos), QStringLiteral("Rubro"),
                                      QStringLiteral("Marca Producto"), this);
    cambiarModeloAgrupado(modelo);
    // The tree scrolls sideways: each column takes the width the flat grid
    // gives it when it has room for all, not what a narrow window squeezed
    // it to, so codes and amounts show whole. The first column also holds
    // the indentation of the two group levels and of the branch marks: it
    // grows by that much, so the article's own cell keeps its width.
    const std::vector<int> cols = columnasVisibles();
    for (size_t i = 0; i < cols.size(); ++i)
        cxGrid1Agrupada->setColumnWidth(int(i), cxGrid1->FullWidth(cols[i])
                                                    + (i == 0 ? 3 * cxGrid1Agrupada->indentation() : 0));
    // Every group opens before the tree lays itself out, so it lays out the
    // whole list once (expandAll would also mark each article row as open).
    for (int r = 0; r < modelo->rowCount(); ++r) {
        const QModelIndex ir = modelo->index(r, 0);
        cxGrid1Agrupada->expand(ir);
        for (int m = 0; m < modelo->rowCount(ir); ++m)
            cxGrid1Agrupada->expand(modelo->index(m, 0, ir));
    }
    // Group and subgroup rows let their first cell span every column, so their captions are not
    // cut to the first column's width.
    for (int r = 0; r < modelo->rowCount(); ++r) {
        const QModelIndex ir = modelo->index(r, 0);
        cxGrid1Agrupada->setFirstColumnSpanned(r, QModelIndex(), true);
        for (int m = 0; m < modelo->rowCount(ir); ++m)
            cxGrid1Agrupada->setFirstColumnSpanned(m, ir, true);
    }
    static_cast<TCaptionHeader*>(cxGrid1Agrupada->header())->FitHeight();
    plano.agrupada = true;
    cxGrid1->hide();
    cxGrid1Agrupada->show();
}

void TfrmListadoArticulos::irAFilaAgrupada(const QModelIndex& indice)
{
    // FilaDe gives a zero-based Qry row, or -1 for a group row. SetRecNo counts from one, so row 4
    // becomes record 5. Rows outside the result are ignored.
    const int fila = m_modeloAgrupado ? m_modeloAgrupado->FilaDe(indice) : -1;
    if (fila >= 0 && fila < Qry->RecordCount())
        Qry->SetRecNo(fila + 1);
}

// ---- export ----

void TfrmListadoArticulos::AcExportarExecute(QObject*)
{
    ExportarListado();
}

void TfrmListadoArticulos::ExportarListado()
{
    const bool seguia = m_siguiendoFila;
    // Row following is off for the whole export. The Restaurar guard puts the previous value back
    // on every exit, including when the save dialog is cancelled.
    m_siguiendoFila = false;
    struct Restaurar {
        TfrmListadoArticulos* w;
        bool seguia;
        ~Restaurar() { w->m_siguiendoFila = seguia; }
    } restaurar{this, seguia};

    const QString archivo = ChooseSaveFile(QString(), QString(), QStringLiteral("Archivos (*.xls)"),
                                           QStringLiteral("xls"));
    if (archivo.isEmpty())
        return;
    std::vector<ColumnaExportada> columnas;
    TDataSetTableModel* m = cxGrid1->Model();
    // Exported columns follow the grid's visible order and carry their captions and current
    // widths. A column with a display format is flagged for the export.
    for (int c : columnasVisibles()) {
        const TGridColumn& g = m->Columns()[size_t(c)];
        columnas.push_back({g.FieldName, m->headerData(c, Qt::Horizontal).toString(), cxGrid1->columnWidth(c),
                            !g.DisplayFormat.isEmpty()});
    }
    try {
        BusyCursor reloj;
        // Groups are passed only while the tree model exists, which is only while the list is
        // grouped. Otherwise the flat list is written.
        ExportarListadoXls(archivo, *Qry, columnas, m_modeloAgrupado ? &m_modeloAgrupado->Grupos() : nullptr,
                           QStringLiteral("Rubro"), QStringLiteral("Marca Producto"));
    } catch (const std::exception&) {
        MessageDlg(QStringLiteral("Ocurrión un error al tratar de exportar el listado de artículos."), mtError, mbOK);
        return;
    }
    MessageDlg(QStringLiteral("La exportación se realizó con éxito.\nEl archivo de exportación se guardo en:\n") + archivo,
               mtInformation, mbOK);
}

// ---- actions on the current article ----

bool TfrmListadoArticulos::hayFilaActual() const
{
    // True only for an open, non-empty result. The actions check this before reading ID_ARTICULO.
    return Qry->Active() && !Qry->IsEmpty();
}

int TfrmListadoArticulos::idArticuloActual() const
{
    // Reads Qry's current row, so callers check hayFilaActual first.
    return Qry->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger();
}

void TfrmListadoArticulos::dxdbListaDblClick(QObject*)
{
    if (!hayFilaActual())
        return;
    TfrmArticulo::ExecuteModal(this, idArticuloActual());
}

void TfrmListadoArticulos::dxGrillaDblClick(QObject* Sender)
{
    dxdbListaDblClick(Sender);
}

void TfrmListadoArticulos::VisualizarRegistro()
{
    TfrmZaqListIBQueryABMFormCatalogo::VisualizarRegistro();
    if (hayFilaActual())
        TfrmArticulo::ExecuteModal(this, idArticuloActual());
}

void TfrmListadoArticulos::fComun1acAgregPedidoExecute(QObject*)
{
    // With no current row, Abort is called instead of opening the document window. The first list
    // element selects the document kind.
    if (!hayFilaActual())
        Abort();
    AbrirVentana(TVentanaCliente::AgregarADocumento, this, QVariantList{QStringLiteral("Ped"), idArticuloActual()},
                 QStringLiteral("Agregar a pedido"));
}

void TfrmListadoArticulos::fComun1acAgregPresupuestoExecute(QObject*)
{
    if (!hayFilaActual())
        Abort();
    AbrirVentana(TVentanaCliente::AgregarADocumento, this, QVariantList{QStringLiteral("Pre"), idArticuloActual()},
                 QStringLiteral("Agregar a presupuesto"));
}

void TfrmListadoArticulos::fComun1tbConsultarStockClick(QObject*)
{
    if (!hayFilaActual())
        Abort();
    TfrmConsultaStock::ExecuteModal(this, idArticuloActual());
}

void TfrmListadoArticulos::AcConsultarStockExecute(QObject*)
{
    if (hayFilaActual())
        TfrmConsultaStock::ExecuteModal(this, idArticuloActual());
}

void TfrmListadoArticulos::acMostrarArticulosEquivalentesExecute(QObject*)
{
    // The letter selects the listing: "E" for this equivalents action and "R" for related parts
    // below.
    if (hayFilaActual())
        TfrmListadoArticulosEquivalentes::ExecuteModal(this, idArticuloActual(), QStringLiteral("E"));
}

void TfrmListadoArticulos::AcMostrarPartesRelacionadasExecute(QObject*)
{
    if (hayFilaActual())
        TfrmListadoArticulosEquivalentes::ExecuteModal(this, idArticuloActual(), QStringLiteral("R"));
}

void TfrmListadoArticulos::AcExportarArticulosExecute(QObject*)
{
    // Exports by the filters on screen rather than by the current row. The filter set lives on the
    // stack only for the modal call.
    const TFiltrosSeleccionado filtros = FiltrosDelListado(Filtro(), frmeRubro->IdRubroSeleccionado());
    TfrmExportarArticulos::ExecuteModal(this, &filtros);
}

// ---- panes ----

void TfrmListadoArticulos::QryAfterScroll()
{
    // The name follows at once; the panes that read the database follow
    // once the user stops moving.
    dxmDescripcion->setPlainText(Qry->FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString());
    // Starting an active QTimer restarts it, so with rapid row moves the panes load only once the
    // row stays put.
    programarPaneles();
}

void TfrmListadoArticulos::programarPaneles()
{
    m_paneles->start();
}

void TfrmListadoArticulos::ActualizarPaneles()
{
    // Reads only while a read is pending. The timer stops first so it cannot read the same row a
    // second time.
    if (m_paneles->isActive()) {
        m_paneles->stop();
        actualizarPanelesDeFila();
    }
}

void TfrmListadoArticulos::actualizarPanelesDeFila()
{
    // With the query closed there is no row whose panes could be read.
    if (!Qry->Active())
        return;
    CargarAplicaciones();
    if (!pImagen->isHidden()) {
        qryImagenes->Close();
        // The pictures are read again for the current article before the cards are refilled.
        qryImagenes->ParamByName(QStringLiteral("id_articulo")).SetAsInteger(idArticuloActual());
        qryImagenes->Open();
        CargarImagenes();
    }
    reDescripcion->clear();
    QTextCursor cursor(reDescripcion->document());
    // The description and the news description are split into styled runs, and each run is
    // inserted with its own size, colour, weight and italics.
    for (const TramoDescripcion& t : TramosDescripcion(Qry->FieldByName(QStringLiteral("DESCRIPCION")).AsString(),
                                                      Qry->FieldByName(QStringLiteral("DESCRIPCION_NOVEDAD")).AsString())) {
        QTextCharFormat formato;
        formato.setFontPointSize(t.puntos);
        formato.setForeground(t.color);
        formato.setFontWeight(t.negrita ? QFont::Bold : QFont::Normal);
        formato.setFontItalic(t.cursiva);
        cursor.insertText(t.texto, formato);
    }
}

void TfrmListadoArticulos::CargarAplicaciones()
{
    QryAplicArt->Close();
    const ArticleListFilter f = Filtro();
    // The applications are narrowed by vehicle brand only when that filter is checked and a brand
    // is chosen. Only then is the statement with the brand parameter used.
    const bool porMarca = f.marcaVehiculo && f.idMarcaVehiculo.has_value();
    const QStringList sql = ConsultaAplicaciones(porMarca);
    // The statement is replaced only when its lines, joined by newlines, differ. Moving between
    // rows under the same filter therefore keeps the statement as it is.
    if (QryAplicArt->SQL() != sql.join(QLatin1Char('\n')))
        QryAplicArt->SetSQL(sql);
    QryAplicArt->ParamByName(QStringLiteral("id_articulo")).SetAsInteger(idArticuloActual());
    if (porMarca)
        QryAplicArt->ParamByName(QStringLiteral("i_id_marcavehiculo")).SetAsInteger(*f.idMarcaVehiculo);
    // The panes read in the list's transaction: when something else ended
    // it, the list starts it again as its own and ends it when it closes.
    IniciarTransaccion();
    QryAplicArt->Open();
    QryAplicArt->FetchAll();  // a handful of rows: the pane shows them all
}

QImage TfrmListadoArticulos::Imagen(const QString& nombre)
{
    // Pictures come from the m_imagenes cache, looked up by their full path under the configured
    // picture folder.
    return m_imagenes.Imagen(configuracionLocal->get_Path_Imagenes(QStringLiteral("ubicacion")) + nombre);
}

void TfrmListadoArticulos::CargarImagenes()
{
    // One card is built for each qryImagenes row at kAnchoTarjeta × kAltoTarjeta, and each picture
    // is fetched through the cache.
    LlenarTarjetasImagenes(cxGridImagenes, lSinImagen, *qryImagenes, QSize(kAnchoTarjeta, kAltoTarjeta),
                           [this](const QString& nombre) { return Imagen(nombre); });
}

void TfrmListadoArticulos::bAnteriorClick(QObject*)
{
    const int r = cxGridImagenes->currentRow();
    // At the first card nothing changes, and with no cards the row is -1, which is also not above
    // 0.
    if (r > 0)
        cxGridImagenes->setCurrentRow(r - 1);
}

void TfrmListadoArticulos::bSiguienteClick(QObject*)
{
    const int r = cxGridImagenes->currentRow();
    // At the last card nothing changes. With no cards, -1 + 1 = 0 is not below a count of 0.
    if (r + 1 < cxGridImagenes->count())
        cxGridImagenes->setCurrentRow(r + 1);
}

void TfrmListadoArticulos::cxGridImagenesVistaCellDblClick(QObject*)
{
    const QListWidgetItem* item = cxGridImagenes->currentItem();
    if (!item)
        return;
    const QString ruta =
        configuracionLocal->get_Path_Imagenes(QStringLiteral("ubicacion")) + item->data(Qt::UserRole).toString();
    // The card holds the file name in UserRole. The viewer opens at the card's row only when that
    // file exists under the picture folder.
    if (QFileInfo(ruta).isFile())
        TfrmImagen::ExecuteModal(this, idArticuloActual(), cxGridImagenes->row(item));
}
