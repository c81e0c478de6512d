/*
 * Turns a widget's FocusOut into a deferred call of a bound handler. The filter, parented to the
 * widget, ignores focus lost to another window or to a popup, and posts the handler to the event
 * loop.
 */
#include "SalidaControl.h"

#include "Guarded.h"

#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

TSalidaControl::TSalidaControl(QWidget* control, std::function<void()> manejador)
    : QObject(control), m_manejador(std::move(manejador))
{
    control->installEventFilter(this);
}

TSalidaControl* TSalidaControl::Enlazar(QWidget* control, std::function<void()> manejador)
{
    return new TSalidaControl(control, std::move(manejador));
}

bool TSalidaControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusOut || watched != parent())
        return false;
    const Qt::FocusReason razon = static_cast<QFocusEvent*>(event)->reason();
    if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason)
        return false;
    // A message box shown inside the focus change would fight it.
    QPointer<QObject> yo(this);
    // The zero-delay timer runs after the focus change completes; the QPointer skips the call if
    // the filter was destroyed meanwhile.
    QTimer::singleShot(0, this, [yo] {
        if (yo)
            RunGuarded([&] { static_cast<TSalidaControl*>(yo.data())->m_manejador(); });
    });
    return false;
}
