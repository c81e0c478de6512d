#pragma once

// Leaving a download window ("Descargando actualización") the ways a user
// can: its "Cancelar" button, Esc, or its close box; once data has arrived,
// or while it waits on the server.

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

// While it lives, watches for the download window; once `listo` holds for
// it, runs `accion` on it once. The watch runs on the window thread's timers,
// so it acts only while the work under way lets events run.
class AlVerVentanaDeDescarga {
public:
    AlVerVentanaDeDescarga(std::function<bool(TProgressWindow*)> listo, std::function<void(TProgressWindow*)> accion)
        : m_listo(std::move(listo)), m_accion(std::move(accion))
    {
        m_reloj.setInterval(20);
        QObject::connect(&m_reloj, &QTimer::timeout, [this] {
            TProgressWindow* ventana = VentanaDeDescarga();
            if (!ventana || !m_listo(ventana))
                return;
            m_reloj.stop();
            m_hecho = true;
            m_accion(ventana);
        });
        m_reloj.start();
    }
    // The action ran.
    bool Hecho() const { return m_hecho; }

private:
    std::function<bool(TProgressWindow*)> m_listo;
    std::function<void(TProgressWindow*)> m_accion;
    QTimer m_reloj;
    bool m_hecho = false;
};

// Acts once the download window shows data received (its bar moved).
class AlDescargar : public AlVerVentanaDeDescarga {
public:
    explicit AlDescargar(std::function<void(TProgressWindow*)> accion)
        : AlVerVentanaDeDescarga([](TProgressWindow* v) { return v->Bar() && v->Bar()->value() > 0; },
              std::move(accion))
    {
    }
};

// Acts once the download window is on screen and alive while nothing has
// arrived: its animation has gone on for a few frames, so the window thread
// takes events (paints, keys, clicks) while the work waits on the server.
class AlEsperar : public AlVerVentanaDeDescarga {
public:
    explicit AlEsperar(std::function<void(TProgressWindow*)> accion)
        : AlVerVentanaDeDescarga(
              [this](TProgressWindow* v) {
                  if (!v->Animation() || (v->Bar() && v->Bar()->value() > 0))
                      return false;
                  if (m_primero < 0)
                      m_primero = v->Animation()->Frame();
                  return (v->Animation()->Frame() - m_primero + TAnimate::FrameCount) % TAnimate::FrameCount >= 3;
              },
              std::move(accion))
    {
    }

private:
    int m_primero = -1;
};
