#pragma once

// Leaving a download window ("Descargando actualización") the ways a user
// can, once data has arrived: its "Cancelar" button, Esc, or its close box.

#include "ProgressWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

enum class SalidaDescarga { Boton, Esc, CuadroCerrar };

inline const char* NombreSalida(SalidaDescarga salida)
{
    switch (salida) {
    case SalidaDescarga::Boton: return "Cancelar button";
    case SalidaDescarga::Esc: return "Esc";
    case SalidaDescarga::CuadroCerrar: return "close box";
    }
    return "?";
}

// The download window on screen, if any.
inline TProgressWindow* VentanaDeDescarga()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<TProgressWindow*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

inline void SalirDeLaDescarga(TProgressWindow* ventana, SalidaDescarga salida)
{
    switch (salida) {
    case SalidaDescarga::Boton: {
        QPushButton* boton = nullptr;
        for (QPushButton* b : ventana->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String("Cancelar"))
                boton = b;
        if (!boton) {
            ADD_FAILURE() << "the download window has no \"Cancelar\" button";
            return;
        }
        boton->click();
        return;
    }
    case SalidaDescarga::Esc: {
        // Where the keyboard is: the window's focus widget, else the window.
        QWidget* destino = ventana->focusWidget() ? ventana->focusWidget() : ventana;
        QKeyEvent pulsada(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(destino, &pulsada);
        QKeyEvent soltada(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(destino, &soltada);
        return;
    }
    case SalidaDescarga::CuadroCerrar:
        // As the window manager asks it.
        ventana->windowHandle()->close();
        return;
    }
}

// While it lives, watches for the download window; once it shows data
// received (its bar moved), runs `accion` on it once. The watch runs on the
// window thread's timers, so it acts while the download processes events.
class AlDescargar {
public:
    explicit AlDescargar(std::function<void(TProgressWindow*)> accion)
        : m_accion(std::move(accion))
    {
        m_reloj.setInterval(20);
        QObject::connect(&m_reloj, &QTimer::timeout, [this] {
            TProgressWindow* ventana = VentanaDeDescarga();
            if (!ventana || !ventana->Bar() || ventana->Bar()->value() <= 0)
                return;
            m_reloj.stop();
            m_hecho = true;
            m_accion(ventana);
        });
        m_reloj.start();
    }
    // The action ran: a download window showed data arriving.
    bool Hecho() const { return m_hecho; }

private:
    std::function<void(TProgressWindow*)> m_accion;
    QTimer m_reloj;
    bool m_hecho = false;
};
