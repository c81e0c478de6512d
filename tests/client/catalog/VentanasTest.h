#pragma once

#include "ZaqForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

// The open window of class F, if any.
template <class F>
F* VentanaAbierta()
{
    const auto ventanas = QApplication::topLevelWidgets();
    for (QWidget* w : ventanas)
        if (auto* f = dynamic_cast<F*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Runs `pasos` on the window of class F once its modal run has started. When
// the steps leave it running, it is closed, so that no test waits for ever.
template <class F>
void CuandoSeAbra(std::function<void(F*)> pasos)
{
    QTimer::singleShot(0, qApp, [pasos] {
        F* f = VentanaAbierta<F>();
        ASSERT_NE(f, nullptr) << "no se abrió la ventana";
        pasos(f);
        if (f->EnEjecucionModal())
            f->Close();
    });
}

// A double click at `lugar` as the window system delivers one: press,
// release, press, double click, release.
inline void DobleClic(QWidget* w, QPoint lugar)
{
    const QPointF local(lugar);
    const QPointF global(w->mapToGlobal(lugar));
    const QEvent::Type pasos[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (const QEvent::Type tipo : pasos) {
        const Qt::MouseButtons botones = tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(tipo, local, global, Qt::LeftButton, botones, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
}

// Lets pending work (a close requested during a click) happen.
inline void Procesar()
{
    QCoreApplication::processEvents();
}

// Carries out the deferred frees of released windows.
inline void LiberarPendientes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
