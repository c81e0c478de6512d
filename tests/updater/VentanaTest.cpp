/*
 * Widget tests for the database-updater window, all sharing one QApplication that is made on first
 * use. The first test reads the title, size, title-bar buttons and starting texts of a freshly
 * built window. The second shows the window and checks that the progress memo wraps a long line
 * instead of scrolling sideways. The third prepares an installation with a 4.1 database and one
 * 4.2 script, clicks the update button and samples the window from a timer that fires while the
 * run is still under way.
 */
#include "BaseDePrueba.h"
#include "Instalacion.h"
#include "TfrmActualizarBaseDatos.h"

#include "MessageRecorder.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// QApplication keeps references to argc and argv, so both are static and outlive it. The
// function-local static builds the application on the first call, and every later call returns
// that same object.
QApplication& App()
{
    static int argc = 1;
    static char nombre[] = "updater_window_test";
    static char* argv[] = {nombre, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST(TfrmActualizarBaseDatos, TextosIniciales)
{
    App();
    Instalacion inst;
    TfrmActualizarBaseDatos ventana(inst.Programa(), UbicacionFirebird(inst.Raiz(), std::nullopt));
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Actualizador de base de datos"));
    EXPECT_EQ(ventana.size(), QSize(614, 499));
    EXPECT_FALSE(ventana.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(ventana.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(ventana.findChild<QPushButton*>("Button1")->text(), QStringLiteral("Actualizar"));
    EXPECT_EQ(ventana.findChild<QPlainTextEdit*>("mVersiones")->toPlainText(), QStringLiteral("Versiones a actualizar..."));
    EXPECT_EQ(ventana.findChild<QPlainTextEdit*>("Memo")->toPlainText(),
              QStringLiteral("1- Realizar un clic en ‘Actualizar’ para que se actualice la base de datos del \n"
                             "catálogo para llevar la versión a la 4.1"));
    EXPECT_EQ(ventana.findChild<QLabel*>("lIndividual")->text(), QStringLiteral("Progreso Individual"));
    EXPECT_EQ(ventana.findChild<QLabel*>("lGeneral")->text(), QStringLiteral("Progreso General"));
}

// The progress texts wrap at the memo's width: the first line and a long
// statement show whole, none of it hidden to the right of the memo.
TEST(TfrmActualizarBaseDatos, ElMemoParteLasLineasLargas)
{
    App();
    Instalacion inst;
    TfrmActualizarBaseDatos ventana(inst.Programa(), UbicacionFirebird(inst.Raiz(), std::nullopt));
    ventana.show();
    // Showing the window and processing events lays out the memo, so the scroll bar reflects the
    // memo's real width before anything is measured.
    QCoreApplication::processEvents();
    auto* memo = ventana.findChild<QPlainTextEdit*>("Memo");
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
    ventana.AgregarMemo(QStringLiteral("UPDATE ARTICULO SET DESCRIPCION = 'Filtro de aceite de rosca larga para motores "
                                       "diesel de cuatro cilindros' WHERE ID_ARTICULO IN (SELECT ID_ARTICULO FROM "
                                       "ARTICULO_IMAGEN WHERE ORDEN > 1)"));
    QCoreApplication::processEvents();
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
    // More visual lines than text blocks means wrapping broke at least one block across several
    // lines.
    EXPECT_GT(memo->document()->lineCount(), memo->document()->blockCount());
}

// While a run is under way the button is disabled and the window does not
// close; afterwards both work again.
TEST(TfrmActualizarBaseDatos, NoSeCierraDuranteUnaCorrida)
{
    App();
    MessageRecorder mensajes;
    Instalacion inst;
    inst.Configurar(QStringLiteral("CATALOGO"), inst.Base());
    CrearBasePrueba(inst.Base(), QStringLiteral("4.1"));
    QDir(inst.Temp()).mkpath(QStringLiteral("4.2"));
    // The index entry names its script with a backslash, which resolves under the Temp folder to
    // the 4.2/uno.sql file written next.
    Instalacion::Escribir(inst.Temp() + "Actualizar.ini", "[4.2]\r\n1=Archivo:4.2\\uno.sql\r\n");
    Instalacion::Escribir(inst.Temp() + "4.2/uno.sql", "UPDATE CONFIGURACION SET VERSION_APLICACION = '4.2';\n");

    TfrmActualizarBaseDatos ventana(inst.Programa(), UbicacionFirebird(inst.Raiz(), std::nullopt));
    ASSERT_TRUE(ventana.FormCreate());
    ventana.show();
    auto* boton = ventana.findChild<QPushButton*>("Button1");
    bool probado = false;
    bool botonHabilitado = true;
    bool visibleTrasCerrar = false;
    // A zero-delay timer fires only when events are processed, which here happens inside click()
    // while the update is still going. The lambda therefore sees the window mid-run, and probado
    // shows that it fired at all.
    QTimer::singleShot(0, &ventana, [&] {
        probado = true;
        botonHabilitado = boton->isEnabled();
        ventana.close();
        visibleTrasCerrar = ventana.isVisible();
    });
    boton->click();

    EXPECT_TRUE(probado);
    EXPECT_FALSE(botonHabilitado);
    EXPECT_TRUE(visibleTrasCerrar);
    // By the time click() has returned the run is over, so the button is enabled again.
    EXPECT_TRUE(boton->isEnabled());
    // Over the whole run, exactly one message text is recorded: the end message.
    EXPECT_EQ(mensajes.Texts(), QStringList{"Fin del proceso de actualización"});
    EXPECT_EQ(LeerBasePrueba(inst.Base()).version, QStringLiteral("4.2"));
    EXPECT_EQ(ventana.findChild<QPlainTextEdit*>("mVersiones")->toPlainText(),
              QStringLiteral("Versiones a actualizar...\n4.2"));
    // After the run, close() is accepted.
    EXPECT_TRUE(ventana.close());
    EXPECT_EQ(inst.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = Si"}));
}

}  // namespace
