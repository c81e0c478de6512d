// The article list's construction: the steps its constructor runs, in order.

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
#include "TextLimit.h"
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
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <map>

namespace {

// The three symbol cells drawn as pictures: price fall, price rise,
// discontinued. The cell is filled with the window colour and the picture
// centred one pixel below its top; the symbol's text is not drawn.
class SimboloDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Picks the picture from the cell's displayed text through ImagenDeSimbolo. A cell with no
    // symbol is painted the ordinary way, with its text and the background SetCellStyle gives it.
    // Any other cell is painted entirely here, so neither its text nor that background appears.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Starting values for the switch: each named case sets its own picture, and only Ninguna
        // turns drawing off.
        QStyle::StandardPixmap imagen = QStyle::SP_ArrowDown;
        bool dibujar = true;
        switch (ImagenDeSimbolo(index.data(Qt::DisplayRole).toString())) {
        case ImagenSimbolo::BajaPrecio: imagen = QStyle::SP_ArrowDown; break;
        case ImagenSimbolo::SubaPrecio: imagen = QStyle::SP_ArrowUp; break;
        case ImagenSimbolo::Discontinuo: imagen = QStyle::SP_MediaPause; break;
        case ImagenSimbolo::Ninguna: dibujar = false; break;
        }
        // The default painting keeps the cell's text, its selection and the colour from the grid's
        // cell style.
        if (!dibujar) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // The widget's own style comes first, so the pictures match the grid they are drawn in;
        // without a widget, the application's style is used.
        const QStyle* s = option.widget ? option.widget->style() : QApplication::style();
        // The picture is at most 16 pixels square and leaves one pixel above and below. For
        // example, a 20-pixel row gives 16, and a 14-pixel row gives 12.
        const int lado = std::min(16, option.rect.height() - 2);
        // Filling the whole rectangle is what hides the symbol's text, since the default painting
        // is never called on this path.
        p->fillRect(option.rect, option.palette.color(QPalette::Base));
        // A selected cell gets a much lighter highlight over the base colour, so the dark arrow or
        // pause picture still stands out.
        if (option.state & QStyle::State_Selected)
            p->fillRect(option.rect, option.palette.color(QPalette::Highlight).lighter(170));
        const QPixmap px = icono(s, imagen).pixmap(lado, lado);
        // The picture is centred across the cell and sits one pixel below the top. For example, a
        // cell 40 wide with a 16-pixel picture draws it at left + 12.
        p->drawPixmap(option.rect.left() + (option.rect.width() - lado) / 2, option.rect.top() + 1, px);
    }

private:
    // The style reads its icon's picture files each time it is asked: a
    // screen of symbols asked for them cell by cell.
    const QIcon& icono(const QStyle* s, QStyle::StandardPixmap imagen) const
    {
        // The cache belongs to one style. Asked by a different style, it starts over, so one
        // style's icons are never handed to another.
        if (s != m_estilo) {
            m_iconos.clear();
            m_estilo = s;
        }
        // Only the first request for each picture reaches the style; later cells get the stored
        // icon.
        auto it = m_iconos.find(imagen);
        if (it == m_iconos.end())
            it = m_iconos.emplace(imagen, s->standardIcon(imagen)).first;
        // The reference stays valid across later insertions into the map, and paint uses it at
        // once.
        return it->second;
    }

    // mutable because the cache fills inside the const paint.
    mutable const QStyle* m_estilo = nullptr;
    mutable std::map<QStyle::StandardPixmap, QIcon> m_iconos;
};

// A band over a grid's captions, drawn as a caption spanning every column.
class BandaGrilla : public QLabel {
public:
    // A fixed vertical policy keeps the band at caption height whatever room the layout has.
    BandaGrilla(const QString& texto, QWidget* parent) : QLabel(texto, parent)
    {
        setAlignment(Qt::AlignCenter);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // As tall as a grid's captions.
    QSize sizeHint() const override
    {
        // The height is what the style gives a header section with this text, so it matches the
        // grid captions under it.
        const QStyleOptionHeader opcion = opcionDeTitulo();
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &opcion, QSize(), this);
    }
    // The band can shrink to any width with its pane, but never below caption height.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    // The style draws the whole band, text included, in place of the label's own painting, so it
    // looks like the captions.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QStyleOptionHeader opcion = opcionDeTitulo();
        style()->drawControl(QStyle::CE_Header, &opcion, &p, this);
    }

private:
    // OnlyOneSection makes the style draw a single section standing alone, not one piece of a row
    // of sections.
    QStyleOptionHeader opcionDeTitulo() const
    {
        QStyleOptionHeader opcion;
        opcion.initFrom(this);
        opcion.rect = rect();
        opcion.text = text();
        opcion.textAlignment = Qt::AlignCenter;
        opcion.position = QStyleOptionHeader::OnlyOneSection;
        return opcion;
    }
};

// Return is the main keyboard's key and Enter the keypad's; both count.
bool esEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// The controls of the layout this window works with.
void TfrmListadoArticulos::tomarControles(const Ui::TfrmListadoArticulos& ui)
{
// Copies each layout widget into the member of the same name, so every name here must exist in the
// layout. The layout's parents own these widgets, not the pointers.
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
}

void TfrmListadoArticulos::ubicarPaneles(const Ui::TfrmListadoArticulos& ui)
{
    // The filter controls go into the list's filter panel; the other panels
    // below it, and the framework's plain grid stays hidden.
    PanelFiltros->setFixedHeight(133);
    // A margin-free layout lets the layout's filter panel fill the list's filter panel edge to
    // edge.
    auto* layFiltros = new QVBoxLayout(PanelFiltros);
    layFiltros->setContentsMargins(0, 0, 0, 0);
    layFiltros->addWidget(ui.PanelFiltros);
    // Index 1 puts the advanced options right after the first item of the list layout. The grids
    // take all spare height (stretch 1), and the two panels below keep their own size.
    layLista->insertWidget(1, pOpcionesAv);
    dgrLista->hide();
    layLista->addWidget(pGrillas, 1);
    layLista->addWidget(pOpciones);
    layLista->addWidget(Panel2);
}

// Colours, the description font and the first values of the filter controls.
void TfrmListadoArticulos::prepararControles()
{
    // palette() returns a copy, so each change is made on the copy and set back.
    QPalette pal = dxmDescripcion->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Midlight));
    dxmDescripcion->setPalette(pal);
    QFont fuente(QStringLiteral("Times New Roman"));
    fuente.setPixelSize(13);
    reDescripcion->setFont(fuente);
    pal = pImagen->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Light));
    pImagen->setPalette(pal);
    // The first order, and a news range of today to today, until the user changes them.
    peOrden->setCurrentIndex(0);
    deNovedadDesde->setDate(Today());
    deNovedadHasta->setDate(Today());
    // A search box takes no more than the widest text it looks into (a
    // longer text matches nothing), which the database always takes: the
    // code, a model's name, a part number, an application's description and
    // an article's name; the alternative search looks into the name, the
    // vehicle and the model together; the technical description is a text
    // of any length, searched word by word.
    dxeCodigo->setMaxLength(50);
    eModeloSelMult->setMaxLength(200);
    eNumeroPieza->setMaxLength(20);
    // Plain text editors have no length limit of their own, so LimitarLongitud supplies it.
    LimitarLongitud(dxeDescAplic, 200);
    dxeContencion->setMaxLength(500);
    eSeleccionMultiple->setMaxLength(500);
    LimitarLongitud(mDescripcion, 500);
}

// Three views share pGrillas: the flat article grid, the grouped tree and the applications pane.
// QryAplicArt must already exist, because the applications grid is bound to it here.
void TfrmListadoArticulos::construirGrilla()
{
    cxGrid1 = new TDataGrid(pGrillas);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The applications pane: its band "Aplicación Artículo" over its grid.
    pAplicaciones = new QWidget(pGrillas);
    pAplicaciones->setObjectName(QStringLiteral("pAplicaciones"));
    auto* layAplicaciones = new QVBoxLayout(pAplicaciones);
    layAplicaciones->setContentsMargins(0, 0, 0, 0);
    layAplicaciones->setSpacing(0);
    auto* banda = new BandaGrilla(QStringLiteral("Aplicación Artículo"), pAplicaciones);
    banda->setObjectName(QStringLiteral("bandaAplicacionArt"));
    cxGrid2 = new TDataGrid(pAplicaciones);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setFixedHeight(107);
    layAplicaciones->addWidget(banda);
    layAplicaciones->addWidget(cxGrid2);
    cxGrid1Agrupada = new QTreeView(pGrillas);
    cxGrid1Agrupada->setObjectName(QStringLiteral("cxGrid1Agrupada"));
    // The flat grid's header: a caption its column is too narrow for shows
    // on two lines, as it does over the flat grid, never cut short.
    auto* titulos = new TCaptionHeader(cxGrid1Agrupada);
    titulos->setSectionsMovable(true);
    titulos->setStretchLastSection(true);
    cxGrid1Agrupada->setHeader(titulos);
    connect(titulos, &QHeaderView::sectionResized, titulos, &TCaptionHeader::FitHeight);
    // Rows of equal height let the tree skip measuring each row, which matters for a long list.
    cxGrid1Agrupada->setUniformRowHeights(true);
    cxGrid1Agrupada->setIndentation(12);
    cxGrid1Agrupada->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1Agrupada->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1Agrupada->setContextMenuPolicy(Qt::CustomContextMenu);
    // The flat grid is the one shown at first; the tree starts hidden.
    cxGrid1Agrupada->hide();
    // The column's layout is looked up by its object name, so that name must stay the same in the
    // layout file. Both grids take the spare height, and the applications pane keeps its fixed
    // height below them.
    auto* lay = pGrillas->findChild<QVBoxLayout*>(QStringLiteral("layGrillasIzq"));
    lay->addWidget(cxGrid1, 1);
    lay->addWidget(cxGrid1Agrupada, 1);
    lay->addWidget(pAplicaciones);

    cxGrid1->SetColumns(ColumnasArticulos());
    // Rows of the flat grid are keyed by ID_ARTICULO.
    cxGrid1->Model()->SetKeyField(QStringLiteral("ID_ARTICULO"));
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    // Background of the symbol cells by their value.
    TDataSetTableModel* m = cxGrid1->Model();
    // Only the background role is answered, and only while m_pintandoSimbolos is set. ColorSimbolo
    // receives the column's field name and the displayed text. When it gives no colour, the empty
    // QVariant leaves the default background.
    m->SetCellStyle([this, m](int row, int column, int role) -> QVariant {
        if (role != Qt::BackgroundRole || !m_pintandoSimbolos)
            return QVariant();
        const auto color = ColorSimbolo(m->Columns()[size_t(column)].FieldName, m->DisplayText(row, column));
        return color ? QVariant(*color) : QVariant();
    });
    auto* delegado = new SimboloDelegate(cxGrid1);
    // One delegate, parented to the grid, serves both symbol columns, so they share its icon
    // cache.
    cxGrid1->setItemDelegateForColumn(m->ColumnOfField(QStringLiteral("SIMBOL_CAMBIO_PRECIO")), delegado);
    cxGrid1->setItemDelegateForColumn(m->ColumnOfField(QStringLiteral("SIMBOL_DISCONTINUO")), delegado);
    RegistrarGrilla(cxGrid1);

    cxGrid2->SetColumns(ColumnasAplicaciones());
    cxGrid2->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The applications grid shows whatever rows QryAplicArt holds.
    cxGrid2->SetDataSet(QryAplicArt.get());
}

// The picture cards go in the layout's card pane, next to a "no picture" label that takes the same
// place.
void TfrmListadoArticulos::construirTarjetas(const Ui::TfrmListadoArticulos& ui)
{
    // Picture cards: one row with a horizontal scroll bar.
    cxGridImagenes = new QListWidget(ui.pTarjetas);
    cxGridImagenes->setObjectName(QStringLiteral("cxGridImagenes"));
    cxGridImagenes->setViewMode(QListView::IconMode);
    cxGridImagenes->setFlow(QListView::LeftToRight);
    cxGridImagenes->setWrapping(false);
    // The cards fit the height of their pane, which scrolls sideways only.
    cxGridImagenes->setIconSize(QSize(kAnchoTarjeta - 10, kAltoTarjeta - 5));
    cxGridImagenes->setSpacing(5);
    // Static movement keeps the user from dragging cards out of order.
    cxGridImagenes->setMovement(QListView::Static);
    cxGridImagenes->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cxGridImagenes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lSinImagen = new QLabel(QStringLiteral("Imagen no disponible"), ui.pTarjetas);
    lSinImagen->setObjectName(QStringLiteral("lSinImagen"));
    lSinImagen->setAlignment(Qt::AlignCenter);
    ui.layTarjetas->addWidget(cxGridImagenes);
    ui.layTarjetas->addWidget(lSinImagen);
    // At first the label shows and the card list is hidden.
    cxGridImagenes->hide();
    // The arrows go beside the captions: "Siguiente" is laid out right to
    // left, so its arrow stands on its right.
    bAnterior->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    bSiguiente->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
}

// The bottom banner.
void TfrmListadoArticulos::construirBanner(const Ui::TfrmListadoArticulos& ui)
{
    // The banner view is owned by WebBrowser1. Only its widget goes into Panel3's layout.
    WebBrowser1 = CrearBannerView(Panel3);
    WebBrowser1->Widget()->setObjectName(QStringLiteral("WebBrowser1"));
    ui.layPanel3->addWidget(WebBrowser1->Widget());
}

void TfrmListadoArticulos::construirAcciones()
{
    // Tool bar: this list keeps the record navigation that the catalog base
    // hides, and does without the framework's record actions.
    for (QAction* a : {AcPrimero, AcAnterior, AcSiguiente, AcUltimo})
        a->setVisible(true);
    // Each of the three record actions is hidden, loses its key so the key is free in this window,
    // and is disabled so nothing can fire it.
    for (QAction* a : {acNuevo, acEditar, acEliminar}) {
        a->setVisible(false);
        a->setShortcut(QKeySequence());
        a->setEnabled(false);
    }
    acImprimir->setVisible(false);
    // Actions are parented to the window and freed with it. The checkable ones start checked, so
    // the applications, advanced-options and image panels begin shown.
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
    // Ctrl+P adds to the order and Ctrl+O to the quote.
    acAgregPedido->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    acAgregPresupuesto = accion(QStringLiteral("acAgregPresupuesto"), QStringLiteral("Agregar a presupuesto"), false);
    acAgregPresupuesto->setToolTip(QStringLiteral("Agregar el artículo al presupuesto"));
    acAgregPresupuesto->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // These keys only work while focus is inside a widget the action was added to, which
    // construirMenuOpciones makes the two grids.
    for (QAction* a : {acAgregPedido, acAgregPresupuesto})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

// The tool bar's own buttons: panels, export menu, clear filters.
void TfrmListadoArticulos::construirBarra()
{
    acMostrarImagen->setIcon(style()->standardIcon(QStyle::SP_DesktopIcon));
    AcQuitarFiltros->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    // The image and clear-filters icons are set first, then mostrarEstadoBotones runs, before the
    // tool bar buttons below are made.
    mostrarEstadoBotones();
    // A button with a default action takes that action's text, icon and checked state, and
    // clicking it triggers the action. The minimum width of 80 keeps the captions under their
    // icons from crowding.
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
    // The export button has no action of its own. InstantPopup opens its menu of the two exports
    // on the first click.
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
}

// The grid's context menu and its shortcuts.
void TfrmListadoArticulos::construirMenuOpciones()
{
    // This menu pops up at the cursor over either grid; enlazar connects that.
    pmOpciones = new QMenu(this);
    pmOpciones->setObjectName(QStringLiteral("pmOpciones"));
    pmOpciones->addAction(acAgregPedido);
    pmOpciones->addAction(acAgregPresupuesto);
    pmOpciones->addSeparator();
    pmOpciones->addAction(acMostrarArticulosEquivalentes);
    pmOpciones->addAction(AcMostrarPartesRelacionadas);
    pmOpciones->addSeparator();
    pmOpciones->addAction(AcConsultarStock);
    // The grouped tree is the same grid to the user.
    for (QWidget* grilla : {static_cast<QWidget*>(cxGrid1), static_cast<QWidget*>(cxGrid1Agrupada)}) {
        grilla->addAction(acAgregPedido);
        grilla->addAction(acAgregPresupuesto);
    }
}

// The panes follow the row once the user stops moving (see QryAfterScroll).
void TfrmListadoArticulos::construirTemporizadorPaneles()
{
    // A single-shot timer restarted on each row move fires 40 ms after the last move. For example,
    // a held arrow key repeating faster than that loads the panes only once, when it stops.
    m_paneles = new QTimer(this);
    m_paneles->setSingleShot(true);
    m_paneles->setInterval(40);
    connect(m_paneles, &QTimer::timeout, this, Guard([this] { actualizarPanelesDeFila(); }));
}

void TfrmListadoArticulos::enlazar()
{
    // Every toggle calls the handler with the check box as Sender. The new state is not passed, so
    // a handler reads it from the box. The pairs here are the real bindings, whatever the handler
    // names say.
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
    // The rubro frame's own key handling runs first and may change key. Only a key still Enter
    // after that goes on to responderEnter.
    frmeRubro->chbRubroOnChange = [this] { frmeRubrochbRubroChange(frmeRubro->chbRubro); };
    frmeRubro->eRubroOnKeyDown = [this](int& key) {
        frmeRubro->eRubroKeyDown(frmeRubro->eRubro, key);
        if (esEnter(key))
            responderEnter(frmeRubro->eRubro, ControlListado::Rubro, key);
    };

    // Actions call their handlers with the action itself as Sender.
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

    // Buttons that share a handler with an action pass the button as Sender, so a handler cannot
    // assume an action.
    auto click = [this](QAbstractButton* b, std::function<void()> f) {
        connect(b, &QAbstractButton::clicked, this, Guard(std::move(f)));
    };
    click(ToolButton11, [this] { ToolButton11Click(ToolButton11); });
    click(ToolButton18, [this] { ToolButton18Click(ToolButton18); });
    click(tbAgregPedido, [this] { fComun1acAgregPedidoExecute(tbAgregPedido); });
    click(tbAgregPresupuesto, [this] { fComun1acAgregPresupuestoExecute(tbAgregPresupuesto); });
    click(tbConsultarStock, [this] { fComun1tbConsultarStockClick(tbConsultarStock); });
    // The two view buttons open the orders and quotes lists over this window, with these titles.
    click(tbVisPedido, [this] { AbrirVentana(TVentanaCliente::ListadoPedidos, this, {}, QStringLiteral("Visualizar Pedido")); });
    click(tbVisPresupuesto, [this] {
        AbrirVentana(TVentanaCliente::ListadoPresupuestos, this, {}, QStringLiteral("Visualizar presupuesto"));
    });
    click(bAnterior, [this] { bAnteriorClick(bAnterior); });
    click(bSiguiente, [this] { bSiguienteClick(bSiguiente); });
    connect(cxGridImagenes, &QListWidget::itemDoubleClicked, this,
            Guard([this] { cxGridImagenesVistaCellDblClick(cxGridImagenes); }));
    // The position arrives in viewport coordinates, so it is mapped from the viewport to place the
    // menu under the cursor.
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmOpciones->popup(cxGrid1->viewport()->mapToGlobal(p)); });
    // In the grouped tree an article row acts as in the flat grid (the tree
    // makes it the current article); a group row only opens or closes.
    connect(cxGrid1Agrupada, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmOpciones->popup(cxGrid1Agrupada->viewport()->mapToGlobal(p)); });
    // FilaDe gives a negative row for a group row, which makes the double click do nothing there.
    // A null model means the list is not grouped.
    connect(cxGrid1Agrupada, &QAbstractItemView::doubleClicked, this, Guard([this](const QModelIndex& i) {
        if (m_modeloAgrupado && m_modeloAgrupado->FilaDe(i) >= 0)
            dxdbListaDblClick(cxGrid1Agrupada);
    }));

    // Keys: what Enter does in each control (ArticleListControls.h).
    auto enter = [this](QWidget* w, ControlListado control) {
        // Modifiers are ignored, so Shift+Enter acts like Enter. Because key is passed by
        // reference, responderEnter can clear it before the control sees it.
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
    // Both grids answer Enter in the same way.
    enter(cxGrid1, ControlListado::Grilla);
    enter(cxGrid1Agrupada, ControlListado::Grilla);

    // While m_siguiendoFila is false, row moves leave the panes as they are.
    Qry->AfterScroll = [this](TDataSet&) {
        if (m_siguiendoFila)
            QryAfterScroll();
    };
    // The grouped tree shows the list's rows: when they go (a refresh closes
    // the list), so do its groups, until the refresh groups the new rows.
    connect(Qry, &TDataSet::closed, this, [this] {
        if (m_modeloAgrupado)
            cambiarModeloAgrupado(nullptr);
    });
}
