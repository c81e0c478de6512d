#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QAction;
class QMenuBar;
class QToolButton;
class QVBoxLayout;

// The main window's navigation bar: titled groups, one below the other, each
// a list of links that run actions. A click on a group's title folds or
// unfolds it. A link follows its action: caption, icon, hint, enabled and
// visible.
class TNavBar : public QFrame {
    Q_OBJECT
public:
    explicit TNavBar(QWidget* parent = nullptr);

    // Adds a group at the bottom and answers its index. A "&" in the caption
    // marks the letter whose Alt key folds or unfolds the group.
    int AgregarGrupo(const QString& caption);
    // The group titles give way to the window's menu bar: a title whose Alt
    // key opens a menu of the bar shows its caption without that key, so
    // the key opens the menu. For the groups added before and after.
    void CederTeclasA(const QMenuBar* menu);
    // Adds a link to `accion` at the end of a group.
    QToolButton* AgregarItem(int grupo, QAction* accion);

    int CantidadGrupos() const { return int(m_grupos.size()); }
    QString CaptionGrupo(int grupo) const;
    // The actions of a group's links, in order.
    QList<QAction*> AccionesGrupo(int grupo) const;

private:
    struct Grupo {
        QString caption;
        QToolButton* titulo;
        QWidget* cuerpo;
        QVBoxLayout* items;
        QList<QAction*> acciones;
    };
    void mostrarTitulo(const Grupo& g) const;

    QList<Grupo> m_grupos;
    const QMenuBar* m_menu = nullptr;
    QVBoxLayout* m_layout;
};
