#pragma once

#include <QObject>

#include <functional>

class QWidget;

// The key-down handler of one control, as a window's layout binds it: runs
// after the window's own key preview and before the control gets the key.
// The handler receives the Qt key code; setting it to 0 swallows the key.
// Errors of the handler go to the application's exception handling.
class TTeclaControl : public QObject {
public:
    using Manejador = std::function<void(int& key, Qt::KeyboardModifiers shift)>;

    // Installs itself on `control` (and is owned by it).
    static TTeclaControl* Enlazar(QWidget* control, Manejador manejador);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTeclaControl(QWidget* control, Manejador manejador);

    Manejador m_manejador;
};
