/*
 * Each TTeclaControl is a child of its control and filters only key presses sent to that parent.
 * The handler runs guarded, and the event is consumed exactly when the handler zeroed the key.
 */
#include "TeclaControl.h"

#include "Guarded.h"

#include <QKeyEvent>
#include <QWidget>

TTeclaControl::TTeclaControl(QWidget* control, Manejador manejador)
    : QObject(control), m_manejador(std::move(manejador))
{
    control->installEventFilter(this);
}

TTeclaControl* TTeclaControl::Enlazar(QWidget* control, Manejador manejador)
{
    return new TTeclaControl(control, std::move(manejador));
}

bool TTeclaControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || watched != parent())
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    int key = ke->key();
    RunGuarded([&] { m_manejador(key, ke->modifiers()); });
    return key == 0;
}
