#pragma once

#include "Application.h"
#include "MessageRecorder.h"
#include "TempDir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QEvent>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

// Every window test runs on a program folder of its own (the placement, help
// and dictionary files live there), with message boxes recorded and the
// application's exception hook recording what reaches it.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("ARVENDIA_PROGRAM_DIR", programa.path().toUtf8());
        Application().SetTitle(QString());
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
    }

    void TearDown() override
    {
        LiberarPendientes();
        Application().SetOnException({});
        Application().SetTitle(QString());
        qunsetenv("ARVENDIA_PROGRAM_DIR");
    }

    // Carries out the deferred frees of released windows.
    static void LiberarPendientes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Runs `paso` once the event loop (the modal run about to start) picks it
    // up.
    static void Luego(std::function<void()> paso) { QTimer::singleShot(0, qApp, std::move(paso)); }

    // Presses a key in a window, as the user would: on its focused control
    // when it has one.
    static void Tecla(QWidget* ventana, Qt::Key tecla)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && foco->window() == ventana ? foco : ventana, tecla);
    }

    TempDir programa;
    MessageRecorder cajas;
    QStringList errores;
};
