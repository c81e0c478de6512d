/*
 * Catches any exception escaping event delivery, reports it through Application(), and returns the
 * event as unhandled.
 */
#include "GuardedApplication.h"

#include "Application.h"

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Application().HandleCurrentException();
        return false;
    }
}
