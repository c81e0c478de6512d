#pragma once

#include <QObject>

#include <functional>

class QWidget;

// The exit handler of one control, as a window's layout binds it: runs when
// the focus leaves the control for another control of the program (not when
// the whole window loses the focus), after the focus has moved, so that the
// handler may show a message or put the focus back. Errors of the handler go
// to the application's exception handling.
class TSalidaControl : public QObject {
public:
    // Installs itself on `control` (and is owned by it).
    static TSalidaControl* Enlazar(QWidget* control, std::function<void()> manejador);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSalidaControl(QWidget* control, std::function<void()> manejador);

    std::function<void()> m_manejador;
};
