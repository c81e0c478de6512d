#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QAction;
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

    // Adds a group at the bottom and answers its index.
    int AgregarGrupo(const QString& caption);
    // Adds a link to `accion` at the end of a group.
    QToolButton* AgregarItem(int grupo, QAction* accion);

    int CantidadGrupos() const { return int(m_grupos.size()); }
    QString CaptionGrupo(int grupo) const;
    // The actions of a group's links, in order.
    QList<QAction*> AccionesGrupo(int grupo) const;

private:
    struct Grupo {
        QToolButton* titulo;
        QWidget* cuerpo;
        QVBoxLayout* items;
        QList<QAction*> acciones;
    };
    QList<Grupo> m_grupos;
    QVBoxLayout* m_layout;
};
