/*
 * Builds a collapsible side bar of titled groups. Each group is a checkable title button above a
 * body widget that holds one tool button per action, and all of them sit in one vertical layout
 * that ends with a stretch. Groups and links are styled by object name through the bar's style
 * sheet. Once a menu bar is given, any group title whose mnemonic matches a top-level menu's is
 * shown without it, for existing groups and for groups added later.
 */
#include "NavBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

TNavBar::TNavBar(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(4);
    // The stretch stays last, keeping the groups packed at the top; AgregarGrupo inserts just
    // before it.
    m_layout->addStretch(1);
    setStyleSheet(QStringLiteral(
        "TNavBar { background: #dfe8f6; }"
        "QToolButton#tituloGrupo { border: 1px solid #99bbe8; border-radius: 2px; padding: 3px 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8fd, stop:1 #c7d8ef);"
        " font-weight: bold; color: #15428b; text-align: left; }"
        "QWidget#cuerpoGrupo { background: white; border: 1px solid #99bbe8; border-top: none; }"
        "QToolButton#itemGrupo { border: none; padding: 2px; color: #1e395b; text-align: left; }"
        "QToolButton#itemGrupo:hover { color: #0645ad; text-decoration: underline; }"
        "QToolButton#itemGrupo:disabled { color: #8a8a8a; }"));
}

int TNavBar::AgregarGrupo(const QString& caption)
{
    auto* titulo = new QToolButton(this);
    titulo->setObjectName(QStringLiteral("tituloGrupo"));
    titulo->setCheckable(true);
    // Groups start unfolded, matching the down arrow.
    titulo->setChecked(true);
    titulo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    titulo->setArrowType(Qt::DownArrow);
    titulo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titulo->setFocusPolicy(Qt::NoFocus);
    // The style sheet keeps the bar's font from reaching its buttons.
    titulo->setFont(font());

    auto* cuerpo = new QWidget(this);
    cuerpo->setObjectName(QStringLiteral("cuerpoGrupo"));
    cuerpo->setAttribute(Qt::WA_StyledBackground);
    auto* items = new QVBoxLayout(cuerpo);
    items->setContentsMargins(6, 4, 4, 6);
    items->setSpacing(2);

    connect(titulo, &QToolButton::toggled, cuerpo, [titulo, cuerpo](bool abierto) {
        cuerpo->setVisible(abierto);
        titulo->setArrowType(abierto ? Qt::DownArrow : Qt::RightArrow);
    });

    // Before the closing stretch.
    const int posicion = m_layout->count() - 1;
    // Example: with one group already added, the layout holds title, body and stretch, so a count
    // of 3 gives position 2.
    m_layout->insertWidget(posicion, titulo);
    m_layout->insertWidget(posicion + 1, cuerpo);
    m_grupos.append({caption, titulo, cuerpo, items, {}});
    // Applied at once so that a group added after CederTeclasA also yields its key to the menu.
    mostrarTitulo(m_grupos.last());
    return int(m_grupos.size()) - 1;
}

void TNavBar::CederTeclasA(const QMenuBar* menu)
{
    m_menu = menu;
    for (const Grupo& g : std::as_const(m_grupos))
        mostrarTitulo(g);
}

void TNavBar::mostrarTitulo(const Grupo& g) const
{
    const QKeySequence tecla = QKeySequence::mnemonic(g.caption);
    bool delMenu = false;
    // With no menu bar, or a caption without a mnemonic, the text is kept as given.
    if (m_menu && !tecla.isEmpty()) {
        const auto menus = m_menu->actions();
        for (const QAction* m : menus)
            delMenu = delMenu || QKeySequence::mnemonic(m->text()) == tecla;
    }
    if (!delMenu) {
        g.titulo->setText(g.caption);
        return;
    }
    // The caption as it reads, "&&" being a plain "&".
    QString texto;
    // Example: "Ar&chivo && Más" becomes "Archivo && Más": the single marker is dropped and a
    // doubled one is copied whole, so the button still shows one "&".
    for (int i = 0; i < g.caption.size(); ++i) {
        if (g.caption[i] == QLatin1Char('&') && i + 1 < g.caption.size() && g.caption[i + 1] != QLatin1Char('&'))
            continue;
        texto += g.caption[i];
        if (g.caption[i] == QLatin1Char('&'))
            texto += g.caption[++i];
    }
    g.titulo->setText(texto);
}

QToolButton* TNavBar::AgregarItem(int grupo, QAction* accion)
{
    Grupo& g = m_grupos[grupo];
    auto* item = new QToolButton(g.cuerpo);
    item->setObjectName(QStringLiteral("itemGrupo"));
    item->setDefaultAction(accion);
    item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    item->setIconSize(QSize(24, 24));
    item->setAutoRaise(true);
    item->setCursor(Qt::PointingHandCursor);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Visibility follows the action now and, through changed, whenever it changes later.
    item->setVisible(accion->isVisible());
    item->setFont(font());
    connect(accion, &QAction::changed, item, [item, accion] { item->setVisible(accion->isVisible()); });
    g.items->addWidget(item);
    g.acciones.append(accion);
    return item;
}

QString TNavBar::CaptionGrupo(int grupo) const
{
    return m_grupos.at(grupo).caption;
}

QList<QAction*> TNavBar::AccionesGrupo(int grupo) const
{
    return m_grupos.at(grupo).acciones;
}
