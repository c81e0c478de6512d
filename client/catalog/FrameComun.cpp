/*
 * Builds the article action frame from its layout and gives each of its five buttons an action
 * with the same text and tool tip. Each action's triggered signal runs a handler wrapped by Guard,
 * and that connection is stored per action in m_manejadores so Redirigir can swap it. A button
 * click triggers its action, so the button and the shortcut always reach the same handler. The
 * handlers open windows owned by the top-level window, passing FId_Articulo where an article is
 * needed.
 */
#include "FrameComun.h"

#include "FConsultaStock.h"
#include "Guarded.h"
#include "VentanasCliente.h"
#include "ui_FrameComun.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

TfComun::TfComun(QWidget* parent)
    : QFrame(parent)
{
    // The generated layout fills an inner frame, which this frame holds with zero margins at a
    // fixed height.
    auto* cuerpo = new QFrame(this);
    Ui::TfComun ui;
    ui.setupUi(cuerpo);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(cuerpo);
    setObjectName(QStringLiteral("fComun1"));
    setFixedHeight(57);
    // The Ui struct is local; the button pointers stay valid because the widgets belong to the
    // inner frame.
    tbAgregPedido = ui.tbAgregPedido;
    tbVisPedido = ui.tbVisPedido;
    tbAgregPresupuesto = ui.tbAgregPresupuesto;
    tbVisPresupuesto = ui.tbVisPresupuesto;
    tbConsultarStock = ui.tbConsultarStock;

    // Window shortcut context plus addAction lets the shortcut fire anywhere in the frame's
    // window; only the triggered connection is stored, so the button's click-to-trigger link
    // survives a Redirigir.
    auto accion = [this](QToolButton* boton, const char* nombre, const QKeySequence& atajo,
                         void (TfComun::*manejador)(QObject*)) {
        auto* a = new QAction(boton->text(), this);
        a->setObjectName(QLatin1String(nombre));
        a->setToolTip(boton->toolTip());
        a->setShortcut(atajo);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        m_manejadores.insert(a, connect(a, &QAction::triggered, this, Guard([this, a, manejador] { (this->*manejador)(a); })));
        connect(boton, &QToolButton::clicked, a, &QAction::trigger);
        return a;
    };
    acAgregPedido = accion(tbAgregPedido, "acAgregPedido", QKeySequence(Qt::CTRL | Qt::Key_P),
                           &TfComun::acAgregPedidoExecute);
    acVisualizarPedido = accion(tbVisPedido, "acVisualizarPedido", QKeySequence(Qt::CTRL | Qt::Key_V),
                                &TfComun::acVisualizarPedidoExecute);
    acAgregPresupuesto = accion(tbAgregPresupuesto, "acAgregPresupuesto", QKeySequence(Qt::CTRL | Qt::Key_O),
                                &TfComun::acAgregPresupuestoExecute);
    acVisualizarPresupuesto = accion(tbVisPresupuesto, "acVisualizarPresupuesto", QKeySequence(Qt::CTRL | Qt::Key_S),
                                     &TfComun::acVisualizarPresupuestoExecute);
    // The stock query gets no shortcut.
    AcConsultarStock = accion(tbConsultarStock, "AcConsultarStock", QKeySequence(), &TfComun::AcConsultarStockExecute);
}

void TfComun::Redirigir(QAction* accion, std::function<void()> manejador)
{
    // The old handler is disconnected first, or both would run; for an action not in the hash,
    // value() yields an empty connection and only the new one is stored.
    disconnect(m_manejadores.value(accion));
    m_manejadores.insert(accion, connect(accion, &QAction::triggered, this, Guard(std::move(manejador))));
}

void TfComun::acAgregPedidoExecute(QObject*)
{
    // The opener gets the document kind and then the article id; the last argument is the caption.
    AbrirVentana(TVentanaCliente::AgregarADocumento, window(), QVariantList{QStringLiteral("Ped"), FId_Articulo},
                 QStringLiteral("Agregar a pedido"));
}

void TfComun::acAgregPresupuestoExecute(QObject*)
{
    AbrirVentana(TVentanaCliente::AgregarADocumento, window(), QVariantList{QStringLiteral("Pre"), FId_Articulo},
                 QStringLiteral("Agregar a presupuesto"));
}

void TfComun::acVisualizarPedidoExecute(QObject*)
{
    AbrirVentana(TVentanaCliente::ListadoPedidos, window(), {}, QStringLiteral("Visualizar Pedido"));
}

void TfComun::acVisualizarPresupuestoExecute(QObject*)
{
    AbrirVentana(TVentanaCliente::ListadoPresupuestos, window(), {}, QStringLiteral("Visualizar presupuesto"));
}

void TfComun::AcConsultarStockExecute(QObject*)
{
    // Uses the article given last, 0 before any set_id_articulo.
    TfrmConsultaStock::ExecuteModal(window(), FId_Articulo);
}
