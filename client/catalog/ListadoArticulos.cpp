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

namespace {

// A picture card: as wide as the image pane allows, as high as its 175-pixel
// card row allows below the scroll bar.
constexpr int kAnchoTarjeta = 250;
constexpr int kAltoTarjeta = 145;

// The three symbol cells drawn as pictures: price fall, price rise,
// discontinued. The cell is filled with the window colour and the picture
// centred one pixel below its top; the symbol's text is not drawn.
class SimboloDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyle::StandardPixmap imagen = QStyle::SP_ArrowDown;
        bool dibujar = true;
        switch (ImagenDeSimbolo(index.data(Qt::DisplayRole).toString())) {
        case ImagenSimbolo::BajaPrecio: imagen = QStyle::SP_ArrowDown; break;
        case ImagenSimbolo::SubaPrecio: imagen = QStyle::SP_ArrowUp; break;
        case ImagenSimbolo::Discontinuo: imagen = QStyle::SP_MediaPause; break;
        case ImagenSimbolo::Ninguna: dibujar = false; break;
        }
        if (!dibujar) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const QStyle* s = option.widget ? option.widget->style() : QApplication::style();
        const int lado = std::min(16, option.rect.height() - 2);
        p->fillRect(option.rect, option.palette.color(QPalette::Base));
        if (option.state & QStyle::State_Selected)
            p->fillRect(option.rect, option.palette.color(QPalette::Highlight).lighter(170));
        const QPixmap px = s->standardIcon(imagen).pixmap(lado, lado);
        p->drawPixmap(option.rect.left() + (option.rect.width() - lado) / 2, option.rect.top() + 1, px);
    }
};

bool esEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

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

#define ARV_TOMAR(nombre) nombre = ui.nombre
    ARV_TOMAR(dxchbContencion); ARV_TOMAR(chbSeleccionMultiple); ARV_TOMAR(dxchbCodigo); ARV_TOMAR(dxchbMarca);
    ARV_TOMAR(dxchbMV); ARV_TOMAR(dxchbModeloMult); ARV_TOMAR(dxchbDescAplic); ARV_TOMAR(dxchbDescripcion);
    ARV_TOMAR(chbNovedad); ARV_TOMAR(chbNumeroPieza); ARV_TOMAR(chbOferta); ARV_TOMAR(chbCambioPrecio);
    ARV_TOMAR(chbDiscontinuos); ARV_TOMAR(chbAgrupacion); ARV_TOMAR(chbBusquedaAlt);
    ARV_TOMAR(dxeContencion); ARV_TOMAR(eSeleccionMultiple); ARV_TOMAR(eContencionPalabras); ARV_TOMAR(dxeCodigo);
    ARV_TOMAR(eModeloSelMult); ARV_TOMAR(eNumeroPieza); ARV_TOMAR(dxeDescAplic); ARV_TOMAR(mDescripcion);
    ARV_TOMAR(dxmDescripcion); ARV_TOMAR(dxlckbMarca); ARV_TOMAR(dxlckbMarcaVehiculo); ARV_TOMAR(peOrden);
    ARV_TOMAR(deNovedadDesde); ARV_TOMAR(deNovedadHasta); ARV_TOMAR(tbContencion); ARV_TOMAR(pOpcionesAv);
    ARV_TOMAR(pGrillas); ARV_TOMAR(pImagen); ARV_TOMAR(pOpciones); ARV_TOMAR(Panel2); ARV_TOMAR(Panel3);
    ARV_TOMAR(ToolButton11); ARV_TOMAR(ToolButton18); ARV_TOMAR(tbAgregPedido); ARV_TOMAR(tbVisPedido);
    ARV_TOMAR(tbAgregPresupuesto); ARV_TOMAR(tbVisPresupuesto); ARV_TOMAR(tbConsultarStock); ARV_TOMAR(bAnterior);
    ARV_TOMAR(bSiguiente); ARV_TOMAR(reDescripcion); ARV_TOMAR(frmeRubro);
#undef ARV_TOMAR
    lineAlt = ui.lineAlt;

    // The filter controls go into the list's filter panel; the other panels
    // below it, and the framework's plain grid stays hidden.
    PanelFiltros->setFixedHeight(133);
    auto* layFiltros = new QVBoxLayout(PanelFiltros);
    layFiltros->setContentsMargins(0, 0, 0, 0);
    layFiltros->addWidget(ui.PanelFiltros);
    layLista->insertWidget(1, pOpcionesAv);
    dgrLista->hide();
    layLista->addWidget(pGrillas, 1);
    layLista->addWidget(pOpciones);
    layLista->addWidget(Panel2);
    cuerpo->hide();

    QPalette pal = dxmDescripcion->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Midlight));
    dxmDescripcion->setPalette(pal);
    QFont fuente(QStringLiteral("Times New Roman"));
    fuente.setPixelSize(13);
    reDescripcion->setFont(fuente);
    pal = pImagen->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Light));
    pImagen->setPalette(pal);
    peOrden->setCurrentIndex(0);
    deNovedadDesde->setDate(Today());
    deNovedadHasta->setDate(Today());

    construirGrilla();

    // Picture cards: one row with a horizontal scroll bar.
    cxGridImagenes = new QListWidget(ui.pTarjetas);
    cxGridImagenes->setObjectName(QStringLiteral("cxGridImagenes"));
    cxGridImagenes->setViewMode(QListView::IconMode);
    cxGridImagenes->setFlow(QListView::LeftToRight);
    cxGridImagenes->setWrapping(false);
    // The cards fit the height of their pane, which scrolls sideways only.
    cxGridImagenes->setIconSize(QSize(kAnchoTarjeta - 10, kAltoTarjeta - 5));
    cxGridImagenes->setSpacing(5);
    cxGridImagenes->setMovement(QListView::Static);
    cxGridImagenes->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cxGridImagenes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lSinImagen = new QLabel(QStringLiteral("Imagen no disponible"), ui.pTarjetas);
    lSinImagen->setObjectName(QStringLiteral("lSinImagen"));
    lSinImagen->setAlignment(Qt::AlignCenter);
    ui.layTarjetas->addWidget(cxGridImagenes);
    ui.layTarjetas->addWidget(lSinImagen);
    cxGridImagenes->hide();

    WebBrowser1 = CrearBannerView(Panel3);
    WebBrowser1->Widget()->setObjectName(QStringLiteral("WebBrowser1"));
    ui.layPanel3->addWidget(WebBrowser1->Widget());

    // Tool bar: this list keeps the record navigation that the catalog base
    // hides, and does without the framework's record actions.
    for (QAction* a : {AcPrimero, AcAnterior, AcSiguiente, AcUltimo})
        a->setVisible(true);
    for (QAction* a : {acNuevo, acEditar, acEliminar}) {
        a->setVisible(false);
        a->setShortcut(QKeySequence());
        a->setEnabled(false);
    }
    acImprimir->setVisible(false);
    auto accion = [this](const QString& nombre, const QString& texto, bool marcada) {
        auto* a = new QAction(texto, this);
        a->setObjectName(nombre);
        if (marcada) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        return a;
    };
    acMostrarListaAplic = accion(QStringLiteral("acMostrarListaAplic"), QStringLiteral("Aplicaciones"), true);
    acOpcionesAv = accion(QStringLiteral("acOpcionesAv"), QStringLiteral("Op. Avanzadas"), true);
    acMostrarImagen = accion(QStringLiteral("acMostrarImagen"), QStringLiteral("Imagen"), true);
    acMostrarArticulosEquivalentes = accion(QStringLiteral("acMostrarArticulosEquivalentes"),
                                            QStringLiteral("Mostrar Artículos Equivalentes"), false);
    AcQuitarFiltros = accion(QStringLiteral("AcQuitarFiltros"), QStringLiteral("Quitar Filtros"), false);
    AcExportar = accion(QStringLiteral("AcExportar"), QStringLiteral("Exportar Listado"), false);
    AcMostrarPartesRelacionadas = accion(QStringLiteral("AcMostrarPartesRelacionadas"),
                                         QStringLiteral("Mostrar Partes Relacionadas"), false);
    AcConsultarStock = accion(QStringLiteral("AcConsultarStock"), QStringLiteral("Consultar Stock"), false);
    AcExportarArticulos = accion(QStringLiteral("AcExportarArticulos"), QStringLiteral("Exportar Artículos"), false);
    acAgregPedido = accion(QStringLiteral("acAgregPedido"), QStringLiteral("Agregar a pedido"), false);
    acAgregPedido->setToolTip(QStringLiteral("Agregar el artículo al pedido"));
    acAgregPedido->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    acAgregPresupuesto = accion(QStringLiteral("acAgregPresupuesto"), QStringLiteral("Agregar a presupuesto"), false);
    acAgregPresupuesto->setToolTip(QStringLiteral("Agregar el artículo al presupuesto"));
    acAgregPresupuesto->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    for (QAction* a : {acAgregPedido, acAgregPresupuesto})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    acMostrarImagen->setIcon(style()->standardIcon(QStyle::SP_DesktopIcon));
    AcQuitarFiltros->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    mostrarEstadoBotones();
    auto boton = [this](QAction* a, const QString& nombre) {
        auto* b = new QToolButton(tob);
        b->setObjectName(nombre);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumWidth(80);
        tob->addWidget(b);
        return b;
    };
    tbAplicaciones = boton(acMostrarListaAplic, QStringLiteral("tbAplicaciones"));
    tbOpcionesAv = boton(acOpcionesAv, QStringLiteral("tbOpcionesAv"));
    tbImagen = boton(acMostrarImagen, QStringLiteral("tbImagen"));
    auto* pmExportar = new QMenu(this);
    pmExportar->setObjectName(QStringLiteral("pmExportar"));
    pmExportar->addAction(AcExportar);
    pmExportar->addAction(AcExportarArticulos);
    tbExportar = new QToolButton(tob);
    tbExportar->setObjectName(QStringLiteral("tbExportar"));
    tbExportar->setText(QStringLiteral("Exportar"));
    tbExportar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    tbExportar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbExportar->setMenu(pmExportar);
    tbExportar->setPopupMode(QToolButton::InstantPopup);
    tbExportar->setMinimumWidth(80);
    tob->addWidget(tbExportar);
    auto* tbQruitarFiltros = boton(AcQuitarFiltros, QStringLiteral("tbQruitarFiltros"));
    Q_UNUSED(tbQruitarFiltros);

    pmOpciones = new QMenu(this);
    pmOpciones->setObjectName(QStringLiteral("pmOpciones"));
    pmOpciones->addAction(acAgregPedido);
    pmOpciones->addAction(acAgregPresupuesto);
    pmOpciones->addSeparator();
    pmOpciones->addAction(acMostrarArticulosEquivalentes);
    pmOpciones->addAction(AcMostrarPartesRelacionadas);
    pmOpciones->addSeparator();
    pmOpciones->addAction(AcConsultarStock);
    cxGrid1->addAction(acAgregPedido);
    cxGrid1->addAction(acAgregPresupuesto);

    m_paneles = new QTimer(this);
    m_paneles->setSingleShot(true);
    m_paneles->setInterval(40);
    connect(m_paneles, &QTimer::timeout, this, Guard([this] { actualizarPanelesDeFila(); }));

    enlazar();
}

TfrmListadoArticulos::~TfrmListadoArticulos()
{
    if (Qry)
        Qry->AfterScroll = nullptr;
}

void TfrmListadoArticulos::construirGrilla()
{
    cxGrid1 = new TDataGrid(pGrillas);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid2 = new TDataGrid(pGrillas);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setFixedHeight(107);
    cxGrid1Agrupada = new QTreeView(pGrillas);
    cxGrid1Agrupada->setObjectName(QStringLiteral("cxGrid1Agrupada"));
    cxGrid1Agrupada->setUniformRowHeights(true);
    cxGrid1Agrupada->setIndentation(12);
    cxGrid1Agrupada->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1Agrupada->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1Agrupada->hide();
    auto* lay = pGrillas->findChild<QVBoxLayout*>(QStringLiteral("layGrillasIzq"));
    lay->addWidget(cxGrid1, 1);
    lay->addWidget(cxGrid1Agrupada, 1);
    lay->addWidget(cxGrid2);

    cxGrid1->SetColumns(ColumnasArticulos());
    cxGrid1->Model()->SetKeyField(QStringLiteral("ID_ARTICULO"));
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    // Background of the symbol cells by their value.
    TDataSetTableModel* m = cxGrid1->Model();
    m->SetCellStyle([this, m](int row, int column, int role) -> QVariant {
        if (role != Qt::BackgroundRole || !m_siguiendoFila)
            return QVariant();
        const auto color = ColorSimbolo(m->Columns()[size_t(column)].FieldName, m->DisplayText(row, column));
        return color ? QVariant(*color) : QVariant();
    });
    auto* delegado = new SimboloDelegate(cxGrid1);
    cxGrid1->setItemDelegateForColumn(m->ColumnOfField(QStringLiteral("SIMBOL_CAMBIO_PRECIO")), delegado);
    cxGrid1->setItemDelegateForColumn(m->ColumnOfField(QStringLiteral("SIMBOL_DISCONTINUO")), delegado);
    RegistrarGrilla(cxGrid1);

    cxGrid2->SetColumns(ColumnasAplicaciones());
    cxGrid2->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid2->SetDataSet(QryAplicArt.get());
}

void TfrmListadoArticulos::enlazar()
{
    auto caja = [this](QCheckBox* c, void (TfrmListadoArticulos::*h)(QObject*)) {
        connect(c, &QCheckBox::toggled, this, Guard([this, c, h] { (this->*h)(c); }));
    };
    caja(dxchbMV, &TfrmListadoArticulos::dxchbMVChange);
    caja(dxchbMarca, &TfrmListadoArticulos::dxchbMarcaChange);
    caja(dxchbCodigo, &TfrmListadoArticulos::dxchbNombreChange);
    caja(dxchbModeloMult, &TfrmListadoArticulos::dxchbModeloMultClick);
    caja(dxchbDescripcion, &TfrmListadoArticulos::dxchbDescripcionChange);
    caja(dxchbDescAplic, &TfrmListadoArticulos::dxchbDescAplicChange);
    caja(dxchbContencion, &TfrmListadoArticulos::dxchbCodigoChange);
    caja(chbSeleccionMultiple, &TfrmListadoArticulos::chbSeleccionMultipleChange);
    caja(chbNovedad, &TfrmListadoArticulos::chbNovedadChange);
    caja(chbNumeroPieza, &TfrmListadoArticulos::chbNumeroPiezaChange);
    caja(chbAgrupacion, &TfrmListadoArticulos::chbAgrupacionChange);
    caja(chbBusquedaAlt, &TfrmListadoArticulos::chbBusquedaAltClick);
    frmeRubro->chbRubroOnChange = [this] { frmeRubrochbRubroChange(frmeRubro->chbRubro); };
    frmeRubro->eRubroOnKeyDown = [this](int& key) {
        frmeRubro->eRubroKeyDown(frmeRubro->eRubro, key);
        if (esEnter(key))
            responderEnter(frmeRubro->eRubro, ControlListado::Rubro, key);
    };

    auto accion = [this](QAction* a, void (TfrmListadoArticulos::*h)(QObject*)) {
        connect(a, &QAction::triggered, this, Guard([this, a, h] { (this->*h)(a); }));
    };
    accion(acMostrarListaAplic, &TfrmListadoArticulos::acMostrarListaAplicExecute);
    accion(acOpcionesAv, &TfrmListadoArticulos::acOpcionesAvExecute);
    accion(acMostrarImagen, &TfrmListadoArticulos::acMostrarImagenExecute);
    accion(acMostrarArticulosEquivalentes, &TfrmListadoArticulos::acMostrarArticulosEquivalentesExecute);
    accion(AcQuitarFiltros, &TfrmListadoArticulos::AcQuitarFiltrosExecute);
    accion(AcExportar, &TfrmListadoArticulos::AcExportarExecute);
    accion(AcMostrarPartesRelacionadas, &TfrmListadoArticulos::AcMostrarPartesRelacionadasExecute);
    accion(AcConsultarStock, &TfrmListadoArticulos::AcConsultarStockExecute);
    accion(AcExportarArticulos, &TfrmListadoArticulos::AcExportarArticulosExecute);
    accion(acAgregPedido, &TfrmListadoArticulos::fComun1acAgregPedidoExecute);
    accion(acAgregPresupuesto, &TfrmListadoArticulos::fComun1acAgregPresupuestoExecute);

    auto click = [this](QAbstractButton* b, std::function<void()> f) {
        connect(b, &QAbstractButton::clicked, this, Guard(std::move(f)));
    };
    click(ToolButton11, [this] { ToolButton11Click(ToolButton11); });
    click(ToolButton18, [this] { ToolButton18Click(ToolButton18); });
    click(tbAgregPedido, [this] { fComun1acAgregPedidoExecute(tbAgregPedido); });
    click(tbAgregPresupuesto, [this] { fComun1acAgregPresupuestoExecute(tbAgregPresupuesto); });
    click(tbConsultarStock, [this] { fComun1tbConsultarStockClick(tbConsultarStock); });
    click(tbVisPedido, [this] { AbrirVentana(TVentanaCliente::ListadoPedidos, this, {}, QStringLiteral("Visualizar Pedido")); });
    click(tbVisPresupuesto, [this] {
        AbrirVentana(TVentanaCliente::ListadoPresupuestos, this, {}, QStringLiteral("Visualizar presupuesto"));
    });
    click(bAnterior, [this] { bAnteriorClick(bAnterior); });
    click(bSiguiente, [this] { bSiguienteClick(bSiguiente); });
    connect(cxGridImagenes, &QListWidget::itemDoubleClicked, this,
            Guard([this] { cxGridImagenesVistaCellDblClick(cxGridImagenes); }));
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmOpciones->popup(cxGrid1->viewport()->mapToGlobal(p)); });

    // Keys: what Enter does in each control (ArticleListControls.h).
    auto enter = [this](QWidget* w, ControlListado control) {
        TTeclaControl::Enlazar(w, [this, w, control](int& key, Qt::KeyboardModifiers) {
            if (esEnter(key))
                responderEnter(w, control, key);
        });
    };
    enter(dxeCodigo, ControlListado::Codigo);
    enter(dxeContencion, ControlListado::Contencion);
    enter(eModeloSelMult, ControlListado::ModeloMult);
    enter(eNumeroPieza, ControlListado::NumeroPieza);
    enter(dxlckbMarcaVehiculo, ControlListado::MarcaVehiculo);
    enter(dxlckbMarca, ControlListado::Marca);
    enter(mDescripcion, ControlListado::Descripcion);
    enter(dxeDescAplic, ControlListado::DescAplic);
    enter(eSeleccionMultiple, ControlListado::SeleccionMultiple);
    enter(eContencionPalabras, ControlListado::ContencionPalabras);
    enter(cxGrid1, ControlListado::Grilla);

    Qry->AfterScroll = [this](TDataSet&) {
        if (m_siguiendoFila)
            QryAfterScroll();
    };
}

void TfrmListadoArticulos::responderEnter(QWidget* control, ControlListado cual, int& key)
{
    const auto* lista = qobject_cast<QComboBox*>(control);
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
    EjecutarModal(f, [f, pOfertaNovedad] { f->FOfertaNovedad = pOfertaNovedad; });
}

void RegistrarVentanasArticulos()
{
    RegistrarVentana(TVentanaCliente::ListadoArticulos, [](QWidget* owner, const QVariant& modo) {
        TfrmListadoArticulos::ExecuteModal(owner, modo.toInt());
        return QVariant();
    });
}

void TfrmListadoArticulos::ConfigurarColumnaPrecio(const QString& campo, const QString& visible, const QString& nombre)
{
    TDataSetTableModel* m = cxGrid1->Model();
    std::vector<TGridColumn> cols = m->Columns();
    const int c = m->ColumnOfField(campo);
    if (c < 0)
        return;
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
    for (TIBQuery* q : {Qry, QryMV.get(), QryMarc.get(), QryAplicArt.get(), qryImagenes.get()}) {
        q->SetDatabase(&dmprincipal->IBD);
        q->SetTransaction(lectura);
    }
    QryMV->SetSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from MARCAVEHICULO"),
                              QStringLiteral("order by nombre")});
    QryMarc->SetSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from MARCA m"),
                                QStringLiteral("where (m.excluir = 'N')"), QStringLiteral("Order by m.nombre")});
    qryImagenes->SetSQL(QStringList{QStringLiteral("select ari.id_articulo_imagen, ari.nombre,ari.orden"),
                                    QStringLiteral("from articulo_imagen ari"),
                                    QStringLiteral("where ari.id_articulo = :id_articulo"),
                                    QStringLiteral("order by ari.orden")});

    {
        std::vector<TGridColumn> cols = cxGrid1->Model()->Columns();
        TDataSetTableModel* m = cxGrid1->Model();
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
    if (!banner.isEmpty())
        WebBrowser1->Navegar(banner);
}

void TfrmListadoArticulos::FinalizarForm()
{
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
    auto valor = [](const QComboBox* c) -> std::optional<int> {
        const QVariant v = c->currentData();
        if (c->currentIndex() < 0 || !v.isValid())
            return std::nullopt;
        return v.toInt();
    };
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
    m_consulta = std::make_unique<ArticleListQuery>(Filtro());
    for (const QString& linea : m_consulta->ArmarSelect())
        AgregarSQL(linea);
}

void TfrmListadoArticulos::ArmarFrom()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarFrom();
    AgregarSQL(m_consulta->ArmarFrom());
}

void TfrmListadoArticulos::ArmarWhere()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarWhere();
    AgregarSQL(m_consulta->ArmarWhere());
    for (const auto& [nombre, valor] : m_consulta->params())
        Qry->ParamByName(nombre).SetValue(valor);
}

void TfrmListadoArticulos::ArmarOrderBy()
{
    TfrmZaqListIBQueryABMFormCatalogo::ArmarOrderBy();
    AgregarSQL(m_consulta->ArmarOrderBy());
}

void TfrmListadoArticulos::RefrescarLista()
{
    reDescripcion->clear();
    dxmDescripcion->clear();
    TfrmZaqListIBQueryABMFormCatalogo::RefrescarLista();
    if (chbAgrupacion->isChecked())
        agruparGrilla(true);
    if (!pImagen->isHidden())
        CargarImagenes();
}

// ---- filter controls ----

void TfrmListadoArticulos::dxchbMVChange(QObject*)
{
    dxlckbMarcaVehiculo->setEnabled(dxchbMV->isChecked());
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
        casilla(*CasillaExcluida(CasillaFiltro::Buscar))->setChecked(false);
    }
}

void TfrmListadoArticulos::chbNovedadChange(QObject*)
{
    const bool on = chbNovedad->isChecked();
    deNovedadDesde->setEnabled(on);
    deNovedadHasta->setEnabled(on);
    if (on) {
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
    for (QWidget* w : std::initializer_list<QWidget*>{lineAlt, chbSeleccionMultiple, eSeleccionMultiple, tbContencion,
                                                      eContencionPalabras})
        w->setVisible(on);
    chbSeleccionMultiple->setChecked(false);
}

void TfrmListadoArticulos::ToolButton11Click(QObject*)
{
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
    cxGrid2->setVisible(acMostrarListaAplic->isChecked());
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
    pImagen->setVisible(acMostrarImagen->isChecked());
}

// ---- grouping ----

std::vector<int> TfrmListadoArticulos::columnasVisibles() const
{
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
// took minutes on a whole catalog.
void TfrmListadoArticulos::soltarModeloAgrupado()
{
    delete m_modeloAgrupado;
    m_modeloAgrupado = nullptr;
}

void TfrmListadoArticulos::agruparGrilla(bool agrupar)
{
    if (!agrupar) {
        m_siguiendoFila = true;
        soltarModeloAgrupado();
        cxGrid1Agrupada->hide();
        cxGrid1->show();
        cxGrid1->viewport()->update();
        return;
    }
    // While grouped the panes stop following the row; the grouped tree paints
    // the symbol cells plainly.
    m_siguiendoFila = false;
    m_paneles->stop();
    // The whole list is read: the progress shows while it loads and while
    // the grouped tree is laid out.
    BusyCursor reloj;
    QProgressDialog avance(QStringLiteral("Agrupando artículos..."), QString(), 0, 0, this);
    avance.setObjectName(QStringLiteral("avanceAgrupacion"));
    avance.setWindowTitle(zaq::TituloAplicacion());
    avance.setWindowModality(Qt::WindowModal);
    avance.setMinimumDuration(500);
    avance.setValue(0);  // starts its clock: it shows itself after the minimum duration
    auto mostrarAvance = [&](const QString& texto) {
        avance.setLabelText(texto);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    AgrupacionArticulos grupos =
        AgrupacionArticulos::Agrupar(*Qry, QStringLiteral("RUBRO"), QStringLiteral("MARCA"), [&](int n) {
            mostrarAvance(QStringLiteral("Agrupando artículos... %1").arg(n));
        });
    mostrarAvance(QStringLiteral("Agrupando artículos... %1").arg(grupos.Filas()));
    auto* modelo = new ModeloAgrupado(cxGrid1->Model(), columnasVisibles(), std::move(grupos), QStringLiteral("Rubro"),
                                      QStringLiteral("Marca Producto"), this);
    soltarModeloAgrupado();
    cxGrid1Agrupada->setModel(modelo);
    m_modeloAgrupado = modelo;
    // The first column also holds the indentation of the two group levels
    // and of the branch marks: it grows by that much, so the article's own
    // cell keeps its width.
    const std::vector<int> cols = columnasVisibles();
    for (size_t i = 0; i < cols.size(); ++i)
        cxGrid1Agrupada->setColumnWidth(int(i), cxGrid1->columnWidth(cols[i])
                                                    + (i == 0 ? 3 * cxGrid1Agrupada->indentation() : 0));
    // Every group opens before the tree lays itself out, so it lays out the
    // whole list once (expandAll would also mark each article row as open).
    for (int r = 0; r < modelo->rowCount(); ++r) {
        const QModelIndex ir = modelo->index(r, 0);
        cxGrid1Agrupada->expand(ir);
        for (int m = 0; m < modelo->rowCount(ir); ++m)
            cxGrid1Agrupada->expand(modelo->index(m, 0, ir));
    }
    for (int r = 0; r < modelo->rowCount(); ++r) {
        const QModelIndex ir = modelo->index(r, 0);
        cxGrid1Agrupada->setFirstColumnSpanned(r, QModelIndex(), true);
        for (int m = 0; m < modelo->rowCount(ir); ++m)
            cxGrid1Agrupada->setFirstColumnSpanned(m, ir, true);
    }
    cxGrid1->hide();
    cxGrid1Agrupada->show();
}

// ---- export ----

void TfrmListadoArticulos::AcExportarExecute(QObject*)
{
    ExportarListado();
}

void TfrmListadoArticulos::ExportarListado()
{
    const bool seguia = m_siguiendoFila;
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
    for (int c : columnasVisibles()) {
        const TGridColumn& g = m->Columns()[size_t(c)];
        columnas.push_back({g.FieldName, m->headerData(c, Qt::Horizontal).toString(), cxGrid1->columnWidth(c),
                            !g.DisplayFormat.isEmpty()});
    }
    try {
        BusyCursor reloj;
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
    return Qry->Active() && !Qry->IsEmpty();
}

int TfrmListadoArticulos::idArticuloActual() const
{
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
    const TFiltrosSeleccionado filtros = FiltrosDelListado(Filtro(), frmeRubro->IdRubroSeleccionado());
    TfrmExportarArticulos::ExecuteModal(this, &filtros);
}

// ---- panes ----

void TfrmListadoArticulos::QryAfterScroll()
{
    // The name follows at once; the panes that read the database follow
    // once the user stops moving.
    dxmDescripcion->setPlainText(Qry->FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString());
    programarPaneles();
}

void TfrmListadoArticulos::programarPaneles()
{
    m_paneles->start();
}

void TfrmListadoArticulos::ActualizarPaneles()
{
    if (m_paneles->isActive()) {
        m_paneles->stop();
        actualizarPanelesDeFila();
    }
}

void TfrmListadoArticulos::actualizarPanelesDeFila()
{
    if (!Qry->Active())
        return;
    CargarAplicaciones();
    if (!pImagen->isHidden()) {
        qryImagenes->Close();
        qryImagenes->ParamByName(QStringLiteral("id_articulo")).SetAsInteger(idArticuloActual());
        qryImagenes->Open();
        CargarImagenes();
    }
    reDescripcion->clear();
    QTextCursor cursor(reDescripcion->document());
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
    const bool porMarca = f.marcaVehiculo && f.idMarcaVehiculo.has_value();
    const QStringList sql = ConsultaAplicaciones(porMarca);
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
    return m_imagenes.Imagen(configuracionLocal->get_Path_Imagenes(QStringLiteral("ubicacion")) + nombre);
}

void TfrmListadoArticulos::CargarImagenes()
{
    LlenarTarjetasImagenes(cxGridImagenes, lSinImagen, *qryImagenes, QSize(kAnchoTarjeta, kAltoTarjeta),
                           [this](const QString& nombre) { return Imagen(nombre); });
}

void TfrmListadoArticulos::bAnteriorClick(QObject*)
{
    const int r = cxGridImagenes->currentRow();
    if (r > 0)
        cxGridImagenes->setCurrentRow(r - 1);
}

void TfrmListadoArticulos::bSiguienteClick(QObject*)
{
    const int r = cxGridImagenes->currentRow();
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
    if (QFileInfo(ruta).isFile())
        TfrmImagen::ExecuteModal(this, idArticuloActual(), item->data(Qt::UserRole + 1).toInt());
}
