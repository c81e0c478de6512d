/*
 * Builds the client's list window on the framework list. The logo and banner header goes into a
 * fixed tool bar on its own line above tob, and the tool bar and filter panel get fixed sizes. The
 * navigation actions and two menus are hidden, and a status bar is added. InicializarForm hides an
 * empty menu bar and loads the banner address. A title-bar minimise arrives in changeEvent and is
 * routed to WMSYSCOMMAND, which minimises every visible top-level window while m_minimizando is
 * set.
 */
#include "FzaqListIBQueryABMFormCatalogo.h"

#include "BannerView.h"
#include "Clases.h"
#include "RecursosCliente.h"
#include "ZaqPlataforma.h"
#include "ui_FzaqListIBQueryABMFormCatalogo.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindowStateChangeEvent>

TfrmZaqListIBQueryABMFormCatalogo::TfrmZaqListIBQueryABMFormCatalogo(QWidget* AOwner)
    : TfrmZaqListIBQueryABMForm(AOwner)
{
    ClienteInicializarRecursos();
    Panel1 = new QFrame(this);
    Ui::TfrmZaqListIBQueryABMFormCatalogo ui;
    ui.setupUi(Panel1);
    iLogo = ui.iLogo;
    pBrowser = ui.pBrowser;
    Panel1->setBackgroundRole(QPalette::Base);
    pBrowser->setBackgroundRole(QPalette::Highlight);
    // The banner view is created inside pBrowser and its widget added to pBrowser's layout.
    WebBrowser = CrearBannerView(pBrowser);
    pBrowser->layout()->addWidget(WebBrowser->Widget());

    // The header sits above the tool bar, on a line of its own.
    m_cabecera = new QToolBar(this);
    m_cabecera->setObjectName(QStringLiteral("cabecera"));
    m_cabecera->setMovable(false);
    m_cabecera->setFloatable(false);
    // The header cannot be moved, floated or hidden from a tool bar menu.
    m_cabecera->toggleViewAction()->setVisible(false);
    m_cabecera->setContextMenuPolicy(Qt::PreventContextMenu);
    m_cabecera->setStyleSheet(QStringLiteral("QToolBar#cabecera { border: none; padding: 0; spacing: 0; }"));
    m_cabecera->addWidget(Panel1);
    Panel1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    insertToolBar(tob, m_cabecera);
    // The break puts tob on a new line below the header.
    insertToolBarBreak(tob);

    tob->setMinimumHeight(44);
    tob->setMaximumHeight(44);
    tob->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Only actions shown as tool buttons get the minimum size.
    for (QAction* a : tob->actions())
        if (auto* boton = qobject_cast<QToolButton*>(tob->widgetForAction(a)))
            boton->setMinimumSize(53, 36);
    PanelFiltros->setFixedHeight(27);

    for (QAction* a : {AcPrimero, AcAnterior, AcSiguiente, AcUltimo, acCerrarMenu})
        a->setVisible(false);
    miItems->menuAction()->setVisible(false);
    miNavegacion->menuAction()->setVisible(false);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    auto* panel = new QLabel(QStringLiteral("Esc. para salir"), StatusBar1);
    panel->setMinimumWidth(50);
    StatusBar1->addWidget(panel);
    setStatusBar(StatusBar1);

    setMinimumSize(852, 411);
    resize(852, 560);
}

TfrmZaqListIBQueryABMFormCatalogo::~TfrmZaqListIBQueryABMFormCatalogo() = default;

void TfrmZaqListIBQueryABMFormCatalogo::InicializarForm()
{
    // Closing by Esc is set before the inherited steps run.
    SetExitWithEscape(true);
    TfrmZaqListIBQueryABMForm::InicializarForm();
    // A menu bar whose menus are all hidden would show as an empty strip.
    bool conMenus = false;
    // Visibility is checked after the inherited steps, so it counts the menus as they left them.
    for (QAction* a : mm->actions())
        conMenus = conMenus || a->isVisible();
    mm->setVisible(conMenus);
    if (!configuracionServer->URL_Banner().isEmpty()) {
        const QUrl direccion = DireccionWeb(configuracionServer->URL_Banner());
        // An address DireccionWeb cannot turn into a web one gives an empty URL, and the banner is
        // left blank.
        if (!direccion.isEmpty())
            WebBrowser->Navegar(direccion);
    }
}

bool TfrmZaqListIBQueryABMFormCatalogo::WMSYSCOMMAND(int comando)
{
    // Any other command returns false and is left to the default handling.
    if (comando != SC_MINIMIZE)
        return false;
    m_minimizando = true;
    const auto ventanas = QApplication::topLevelWidgets();
    for (QWidget* w : ventanas)
        if (w->isVisible() && !w->isMinimized() && w->isWindow())
            w->showMinimized();
    m_minimizando = false;
    return true;
}

void TfrmZaqListIBQueryABMFormCatalogo::changeEvent(QEvent* event)
{
    TfrmZaqListIBQueryABMForm::changeEvent(event);
    // The title bar's minimise reaches the window as a change of state.
    if (event->type() == QEvent::WindowStateChange && !m_minimizando && isMinimized()
        && !(static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized))
        zaq::Protegido(this, [this] { WMSYSCOMMAND(SC_MINIMIZE); });
}
