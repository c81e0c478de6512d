#pragma once

#include "Application.h"
#include "ClientFixture.h"
#include "GuardedApplication.h"
#include "VentanasTest.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>


// The category tree of the picker and frame tests:
//   Motor (1) > Filtros (2) > Filtros de aceite (3); Frenos (4); General (0);
//   Oculto (5, excluded); Huerfano (6, its parent 99 does not exist).
inline QByteArray CategoriaScript()
{
    return QByteArrayLiteral(
        "INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (0, 100, -1, 'General', 'N');\n"
        "INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (1, 101, -1, 'Motor', 'N');\n"
        "INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (2, 102, 1, 'Filtros', 'N');\n"
        "INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (3, 103, 2, 'Filtros de aceite', 'N');\n"
        "INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (4, 104, -1, 'Frenos', 'N');\n"
        "INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (5, 105, -1, 'Oculto', 'S');\n"
        "INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (6, 106, 99, 'Huerfano', 'N');\n");
}

// A client installation on the category tree above, a widget application,
// message boxes recorded and errors reaching the handler recorded.
class CategoriaTest : public ::testing::Test {
protected:

    void SetUp() override
    {
        cliente = std::make_unique<ClientFixture>();
        cliente->catalog().exec(CategoriaScript());
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application().SetOnException({});
        cliente.reset();
    }

    // Runs `paso` once the modal run about to start picks it up.
    static void Luego(std::function<void()> paso) { QTimer::singleShot(0, qApp, std::move(paso)); }

    // The open window of class W.
    template <class W>
    static W* Abierta()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<W*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }

    // A key pressed on a control that has the focus.
    static void Tecla(QWidget* control, Qt::Key key)
    {
        control->window()->activateWindow();
        control->setFocus();
        QTest::keyClick(control, key);
    }

    std::unique_ptr<ClientFixture> cliente;
    QStringList errores;
};
