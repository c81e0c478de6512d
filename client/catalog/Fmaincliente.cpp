/*
 * The client's main window. The constructor adds a navigation panel to the left of the background
 * picture, takes the actions from the generated form and builds the menus, the tool bar and the
 * nav bar from them. Where an entry needs its own caption, it gets a proxy action from Entrada
 * that forwards the trigger to the original and follows its enabled and visible state.
 * ConectarAcciones binds each original action to its Execute handler. Those handlers open a window
 * through AbrirVentana and then rewrite the status bar's update panel. The margins and
 * configuration windows first need a successful authorization.
 */
#include "Fmaincliente.h"

#include "Clases.h"
#include "NavBar.h"
#include "RecursosCliente.h"
#include "ZaqPlataforma.h"
#include "ZaqStatusBar.h"
#include "ZaqVersion.h"
#include "ui_Fmaincliente.h"

#include "FormatSettings.h"
#include "MessageDlg.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Arial Narrow where it exists; otherwise a condensed face of the same size,
// so that the captions of the bar and the buttons fit as they were laid out.
QFont FuenteAngosta(int puntos)
{
    QFont f;
    // setFamilies tries the faces in this order and uses the first one installed.
    f.setFamilies({QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"),
                   QStringLiteral("DejaVu Sans")});
    f.setStretch(QFont::Condensed);
    f.setPointSize(puntos);
    return f;
}

// Makes a folder when it does not exist; only one level, and a failure is
// not reported (the windows that use the folder say so when it is missing).
void CrearDirectorio(const QString& carpeta)
{
    // An empty path, or any existing entry, even a file, leaves things as they are.
    if (carpeta.isEmpty() || QFileInfo::exists(carpeta))
        return;
    // mkdir makes only the last level, so it fails when the parent folder does not exist.
    QDir().mkdir(carpeta);
}

} // namespace

TfrmMainClientes::TfrmMainClientes(QWidget* AOwner)
    : TfrmMainBase(AOwner)
{
    ClienteInicializarRecursos();
    auto* navegacion = new QWidget(centralWidget());
    Ui::TfrmMainClientes ui;
    ui.setupUi(navegacion);
    navegacion->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The cast is unchecked: the central widget's layout must be the QHBoxLayout that
    // TfrmMainBase's form sets up.
    auto* central = static_cast<QHBoxLayout*>(centralWidget()->layout());
    central->insertWidget(0, navegacion, 0);
    // After the insert, what was at index 0 is at index 1. It takes all spare width, while the
    // navigation panel keeps its own width.
    central->setStretch(1, 1);
    dxNavBar1 = ui.dxNavBar1;
    acListadoArticulo = ui.acListadoArticulo;
    AcOfertas = ui.AcOfertas;
    AcNovedades = ui.AcNovedades;
    acListadoCatalogos = ui.acListadoCatalogos;
    acListadoPedidos = ui.acListadoPedidos;
    acListadoPresupuestos = ui.acListadoPresupuestos;
    AcDescuento = ui.AcDescuento;
    acMargenesMarcas = ui.acMargenesMarcas;
    acMargenesRubros = ui.acMargenesRubros;
    acActualizar = ui.acActualizar;

    setObjectName(QStringLiteral("frmMainClientes"));
    // The menu bar's height is added so that about 662 pixels remain below it.
    resize(990, 662 + mm->sizeHint().height());

    // The picture fills the panel, stretched, so that the whole of it shows
    // whatever the size of the window; white where there is none.
    Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background: white; }"));
    Image1->setScaledContents(true);

    StatusBar->EstablecerPaneles({300, 200, 200, 50});
    // The update panel takes what the other panels leave, so its text fits.
    if (auto* panel = StatusBar->findChild<QLabel*>(QStringLiteral("panel3"))) {
        panel->setMinimumWidth(50);
        // Minimum and maximum are reset so that the Expanding policy can widen the panel beyond
        // what it was given.
        panel->setMaximumWidth(QWIDGETSIZE_MAX);
        panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The width is measured on a sample line with a long date and a five-digit number, plus 8
        // pixels. A number with more digits may not fit in that minimum.
        panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(
                                   QStringLiteral("Fecha última actualización: 30/12/1899 - Número: 00000"))
                               + 8);
    }

    // A hidden QAction also hides its button, so acContenido is kept out of sight in the tool bar
    // it is added to below.
    acContenido->setVisible(false);
    ArmarMenus();
    ArmarBarraDeHerramientas();
    ArmarNavegacion();
    ConectarAcciones();
}

void TfrmMainClientes::ArmarMenus()
{
    // "&Archivo": the lists and the margins above the framework's separator
    // and "&Salir".
    const QList<QAction*> listas = {acListadoArticulo, acListadoCatalogos, AcNovedades,
                                    AcOfertas,         acListadoPedidos,   acListadoPresupuestos};
    // Each insert goes before N1, so the order becomes the lists, a separator, the two margin
    // entries, then N1 and "&Salir".
    mmiAdministracion->insertActions(N1, listas);
    mmiAdministracion->insertSeparator(N1);
    mmiAdministracion->insertActions(N1, {acMargenesMarcas, acMargenesRubros});

    Configuracin1->setTitle(QStringLiteral("&Utilidades"));
    // A proxy with its own caption, placed just before acConfiguracion.
    Configuracin1->insertAction(acConfiguracion, Entrada(acActualizar, QStringLiteral("Actualización")));
}

void TfrmMainClientes::ArmarBarraDeHerramientas()
{
    tob->setMinimumHeight(41);
    tob->setMaximumHeight(41);
    tob->setIconSize(QSize(20, 20));
    tob->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tob->setFont(FuenteAngosta(9));
    const QList<QPair<QAction*, QString>> botones = {
        {acListadoArticulo, QStringLiteral("List. de Artículos")},
        {acListadoCatalogos, QStringLiteral("List. de Cat. Digitales")},
        {AcNovedades, QStringLiteral("List. de Novedades")},
        {AcOfertas, QStringLiteral("List. de Ofertas")},
        {acListadoPedidos, QStringLiteral("List. de Pedidos")},
        {acListadoPresupuestos, QStringLiteral("List. de Presupuestos")},
    };
    QList<QAction*> entradas;
    // Every list button is a proxy, so the bar can show a caption that differs from the menus'
    // captions.
    for (const auto& [accion, caption] : botones)
        entradas << Entrada(accion, caption);
    entradas << SeparadorDeBarra();
    entradas.last()->setVisible(false);
    entradas << acContenido;
    entradas << SeparadorDeBarra();
    entradas << acSalir;
    // Buttons of 108 x 36 unless the icon and caption need more: a caption is
    // never cut; the bar grows with its buttons.
    int alto = 36;
    for (QAction* entrada : entradas) {
        tob->addAction(entrada);
        // Separators get no QToolButton, so the cast fails for them and they are not sized.
        if (auto* boton = qobject_cast<QToolButton*>(tob->widgetForAction(entrada))) {
            const QSize necesario = boton->sizeHint();
            // For a hint of 96 x 40 the button becomes 108 x 40; alto becomes 40 and the bar 45
            // pixels high.
            boton->setFixedSize(qMax(108, necesario.width()), qMax(36, necesario.height()));
            alto = qMax(alto, boton->height());
        }
    }
    // The bar stays 5 pixels taller than its tallest button and never lower than 41.
    tob->setMinimumHeight(qMax(41, alto + 5));
    tob->setMaximumHeight(qMax(41, alto + 5));
}

void TfrmMainClientes::ArmarNavegacion()
{
    dxNavBar1->setFont(FuenteAngosta(9));
    // "&Utilidades" and "&Ayuda" share their letters with the menus.
    dxNavBar1->CederTeclasA(mm);
    // AgregarGrupo returns the group number that AgregarItem needs.
    const int general = dxNavBar1->AgregarGrupo(QStringLiteral("&General"));
    for (QAction* a : {acListadoArticulo, acListadoCatalogos, AcNovedades, AcOfertas, acListadoPedidos,
                       acListadoPresupuestos})
        dxNavBar1->AgregarItem(general, a);
    const int margenes = dxNavBar1->AgregarGrupo(QStringLiteral("&Márgenes y Descuentos"));
    for (QAction* a : {AcDescuento, acMargenesMarcas, acMargenesRubros})
        dxNavBar1->AgregarItem(margenes, a);
    const int utilidades = dxNavBar1->AgregarGrupo(QStringLiteral("&Utilidades"));
    // A second proxy of acActualizar, separate from the one in the menu.
    dxNavBar1->AgregarItem(utilidades, Entrada(acActualizar, QStringLiteral("Actualización")));
    dxNavBar1->AgregarItem(utilidades, acConfiguracion);
    const int ayuda = dxNavBar1->AgregarGrupo(QStringLiteral("&Ayuda"));
    dxNavBar1->AgregarItem(ayuda, acAcercaDe);
    dxNavBar1->AgregarItem(ayuda, acContenido);
}

QAction* TfrmMainClientes::Entrada(QAction* accion, const QString& caption)
{
    // Owned by the window, so it is freed with it. Its data keeps the original action.
    auto* entrada = new QAction(accion->icon(), caption, this);
    entrada->setObjectName(accion->objectName() + QStringLiteral("_entrada"));
    entrada->setToolTip(accion->toolTip());
    entrada->setStatusTip(accion->statusTip());
    entrada->setData(QVariant::fromValue(static_cast<QObject*>(accion)));
    // Triggering the proxy triggers the original, so the handler that ConectarAcciones binds runs
    // once, whichever entry was used.
    connect(entrada, &QAction::triggered, accion, [accion] { accion->trigger(); });
    // The proxy copies the original's enabled and visible state each time the original changes.
    connect(accion, &QAction::changed, entrada, [accion, entrada] {
        entrada->setEnabled(accion->isEnabled());
        entrada->setVisible(accion->isVisible());
    });
    return entrada;
}

QAction* TfrmMainClientes::SeparadorDeBarra()
{
    auto* separador = new QAction(this);
    separador->setSeparator(true);
    return separador;
}

void TfrmMainClientes::ConectarAcciones()
{
    const auto enlazar = [this](QAction* accion, void (TfrmMainClientes::*manejador)(QObject*)) {
        connect(accion, &QAction::triggered, this,
                [this, accion, manejador] { zaq::Protegido(this, [&] { (this->*manejador)(accion); }); });
    };
    enlazar(acListadoArticulo, &TfrmMainClientes::acListadoArticuloExecute);
    enlazar(AcOfertas, &TfrmMainClientes::AcOfertasExecute);
    enlazar(AcNovedades, &TfrmMainClientes::AcNovedadesExecute);
    enlazar(acListadoCatalogos, &TfrmMainClientes::acListadoCatalogosExecute);
    enlazar(acListadoPedidos, &TfrmMainClientes::acListadoPedidosExecute);
    enlazar(acListadoPresupuestos, &TfrmMainClientes::acListadoPresupuestosExecute);
    enlazar(AcDescuento, &TfrmMainClientes::AcDescuentoExecute);
    enlazar(acMargenesMarcas, &TfrmMainClientes::acMargenesMarcasExecute);
    enlazar(acMargenesRubros, &TfrmMainClientes::acMargenesRubrosExecute);
    enlazar(acActualizar, &TfrmMainClientes::acActualizarExecute);
    enlazar(acConfiguracion, &TfrmMainClientes::acConfiguracionExecute);
}

void TfrmMainClientes::FormCreate(QObject* Sender)
{
    // The background comes first, and the base catches its failure, so the panel, the folders and
    // the update check still run.
    TfrmMainBase::FormCreate(Sender);
    ActualizarPanelActualizacion();
    CrearCarpetasDeTrabajo();
    IniciarControlActualizaciones();
}

void TfrmMainClientes::InicializarPrincipal()
{
    TfrmMainBase::InicializarPrincipal();
    // Any difference between the two versions, newer or older, shows the message.
    if (ZaqFileVersion() != configuracionServer->Version_Aplicacion())
        MessageDlg(QStringLiteral("La versión de la aplicación es antigua.\rPor favor descargue la actualización "
                                  "desde la configuración en la pestaña instalación"),
                   mtError, mbOK);
}

QString TfrmMainClientes::TextoUltimaActualizacion()
{
    const QString fecha = DateToStr(configuracionServer->Fecha_Ult_Actualizacion());
    const int numero = configuracionServer->Numero_Ult_Actualizacion();
    return QStringLiteral("Fecha última actualización: ") + fecha + QStringLiteral(" - Número: ")
        + QString::number(numero);
}

QString TfrmMainClientes::PanelActualizacion() const
{
    // Reads panel 3, the same panel ActualizarPanelActualizacion writes.
    return StatusBar->TextoPanel(3);
}

void TfrmMainClientes::ActualizarPanelActualizacion()
{
    StatusBar->SetTextoPanel(3, TextoUltimaActualizacion());
}

void TfrmMainClientes::CrearCarpetasDeTrabajo()
{
    CrearDirectorio(configuracionLocal->get_Path_Catalogo(QStringLiteral("ubicacion")));
    CrearDirectorio(configuracionLocal->get_Path_Imagenes(QStringLiteral("ubicacion")));
    CrearDirectorio(configuracionLocal->get_Script_Imp(QStringLiteral("Zip")));
}

void TfrmMainClientes::IniciarControlActualizaciones()
{
    configuracionServer->Iniciar_Control_Update();
}

QVariant TfrmMainClientes::Abrir(TVentanaCliente ventana, QAction* accion, const QVariant& parametro)
{
    // The action's caption goes to AbrirVentana; with no action the caption is empty.
    return AbrirVentana(ventana, this, parametro, accion ? accion->text() : QString());
}

bool TfrmMainClientes::ClaveAceptada()
{
    const QVariant resultado =
        AbrirVentana(TVentanaCliente::AutorizacionConf, this, QStringLiteral("C"), QStringLiteral("Autorización"));
    bool ok = false;
    // Only a result that converts to the integer 1 counts as accepted. An empty, non-numeric or
    // other result refuses.
    const int valor = resultado.toInt(&ok);
    return ok && valor == 1;
}

void TfrmMainClientes::acListadoArticuloExecute(QObject*)
{
    // Articles, offers and news open the same window, told apart by the parameter 0, 1 or 2.
    Abrir(TVentanaCliente::ListadoArticulos, acListadoArticulo, 0);
    // The panel is rewritten after Abrir returns, picking up any new last update.
    ActualizarPanelActualizacion();
}

void TfrmMainClientes::AcOfertasExecute(QObject*)
{
    Abrir(TVentanaCliente::ListadoArticulos, AcOfertas, 1);
    ActualizarPanelActualizacion();
}

void TfrmMainClientes::AcNovedadesExecute(QObject*)
{
    Abrir(TVentanaCliente::ListadoArticulos, AcNovedades, 2);
    ActualizarPanelActualizacion();
}

void TfrmMainClientes::acListadoCatalogosExecute(QObject*)
{
    Abrir(TVentanaCliente::ListadoCatalogoDigital, acListadoCatalogos);
    ActualizarPanelActualizacion();
}

void TfrmMainClientes::acListadoPedidosExecute(QObject*)
{
    Abrir(TVentanaCliente::ListadoPedidos, acListadoPedidos);
    ActualizarPanelActualizacion();
}

void TfrmMainClientes::acListadoPresupuestosExecute(QObject*)
{
    Abrir(TVentanaCliente::ListadoPresupuestos, acListadoPresupuestos);
    ActualizarPanelActualizacion();
}

void TfrmMainClientes::AcDescuentoExecute(QObject*)
{
    Abrir(TVentanaCliente::Descuentos, AcDescuento);
    ActualizarPanelActualizacion();
}

void TfrmMainClientes::acMargenesMarcasExecute(QObject*)
{
    if (!ClaveAceptada())
        return;
    // Both margin entries open the same window, with "M" for brands and "R" for rubros.
    Abrir(TVentanaCliente::LisMargenUtilidades, acMargenesMarcas, QStringLiteral("M"));
    ActualizarPanelActualizacion();
}

void TfrmMainClientes::acMargenesRubrosExecute(QObject*)
{
    if (!ClaveAceptada())
        return;
    Abrir(TVentanaCliente::LisMargenUtilidades, acMargenesRubros, QStringLiteral("R"));
    ActualizarPanelActualizacion();
}

void TfrmMainClientes::acActualizarExecute(QObject*)
{
    Abrir(TVentanaCliente::Actualizar, acActualizar);
    ActualizarPanelActualizacion();
}

void TfrmMainClientes::acConfiguracionExecute(QObject*)
{
    if (!ClaveAceptada())
        return;
    // This is the only window opened here with no panel rewrite after it.
    Abrir(TVentanaCliente::ConfGeneral, acConfiguracion);
}

void TfrmMainClientes::acAcercaDeExecute(QObject* Sender)
{
    // The base does nothing, which keeps the framework's about box closed; this window's own about
    // box opens instead.
    TfrmMainBase::acAcercaDeExecute(Sender);
    Abrir(TVentanaCliente::AcercaDe, acAcercaDe);
    ActualizarPanelActualizacion();
}
