#pragma once

#include <QFrame>
#include <QHash>

#include <functional>

class QAction;
class QToolButton;

// The article action frame at the bottom of the article lists: add the
// article to an order or a quote, show the order or quote list, ask for the
// article's stock. The host tells it the article with set_id_articulo; the
// actions (buttons and their shortcuts Ctrl+P, Ctrl+V, Ctrl+O, Ctrl+S) work
// on the article given last (0 before any).
//
// A host that checks its current row first reroutes an action with
// Redirigir: its button and its short cut then both run the host's handler,
// so a key never skips the checks the button makes.
//
// Order, quote and add-to-document windows live above the catalog and open
// through the window opener.
class TfComun : public QFrame {
    Q_OBJECT
public:
    explicit TfComun(QWidget* parent = nullptr);

    void set_id_articulo(int pId_Articulo) { FId_Articulo = pId_Articulo; }
    int Id_Articulo() const { return FId_Articulo; }

    // Handlers of the frame's actions (guarded at the action).
    // The add-to-document dialog for an order ("Ped") or a quote ("Pre").
    virtual void acAgregPedidoExecute(QObject* Sender);
    virtual void acAgregPresupuestoExecute(QObject* Sender);
    // The order list and the quote list.
    virtual void acVisualizarPedidoExecute(QObject* Sender);
    virtual void acVisualizarPresupuestoExecute(QObject* Sender);
    // The stock query of the article.
    virtual void AcConsultarStockExecute(QObject* Sender);

    // Makes one of the frame's actions (its button's click and its short
    // cut) run `manejador` (guarded) instead of the frame's handler.
    void Redirigir(QAction* accion, std::function<void()> manejador);

    QToolButton *tbAgregPedido, *tbVisPedido, *tbAgregPresupuesto, *tbVisPresupuesto, *tbConsultarStock;
    QAction *acAgregPedido, *acVisualizarPedido, *acAgregPresupuesto, *acVisualizarPresupuesto, *AcConsultarStock;

private:
    int FId_Articulo = 0;
    QHash<QAction*, QMetaObject::Connection> m_manejadores;  // each action's handler
};
