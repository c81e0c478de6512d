// The client's main window: its creation steps, which action opens which
// window, and the update panel.

#include "Clases.h"
#include "ClientFixture.h"
#include "Fmaincliente.h"
#include "NavBar.h"
#include "VentanasCliente.h"
#include "VentanasTest.h"

#include "Application.h"
#include "Exception.h"
#include "ZaqVersion.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// SetUp installs this as the application title. A window whose creation completes shows it as the
// prefix of its caption.
const QString kTitulo = QStringLiteral("Catálogo KVZ 4.1");
// This is the message expected whenever the configured version differs from the file version,
// including by a trailing blank.
const QString kVersionAntigua = QStringLiteral(
    "La versión de la aplicación es antigua.\nPor favor descargue la actualización desde la configuración en la "
    "pestaña instalación");

// A client installation whose working folders live in a folder of the test:
// the catalog and image folders can be made, the download folder cannot
// (its parent is missing).
class MainClientesTest : public ::testing::Test {
protected:
    // The catalog and image folders sit directly in the test folder, so creation can make them.
    // The download folder's parent "falta" is never made. The background picture resolves to
    // fondo.png in the test folder.
    void SetUp() override
    {
        const QByteArray base = carpetas.path().toLocal8Bit();
        const QByteArray ini = "[CATALOGO]\nubicacion=" + base + "/catalogos/\n"
                               "[IMAGENES]\nubicacion=" + base + "/imagenes/\n"
                               "[Importar]\nZip=" + base + "/falta/importar/\n"
                               "[MEDIA]\nPATH=" + base + "/\nFONDO=fondo.png\n";
        fx = std::make_unique<ClientFixture>(ini);
        Application().SetTitle(kTitulo);
        // The configured version starts equal to the file's version, so tests that do not vary it
        // pass the version check.
        version(ZaqFileVersion());
    }

    void TearDown() override
    {
        // The window is deleted before the client fixture goes, while the data it uses still
        // exists. Tests that delete it themselves reset the pointer to null so this delete does
        // nothing.
        delete ventana;
        LiberarPendientes();
        fx.reset();
        Application().SetOnException({});
        Application().SetTitle(QString());
    }

    void version(const std::optional<QString>& v)
    {
        // std::nullopt writes SQL NULL. Creation reports that as "Configuración de sistema
        // incompleta." and skips the remaining steps.
        fx->catalog().exec(v ? "update configuracion set version_aplicacion = '" + v->toUtf8() + "';"
                             : QByteArray("update configuracion set version_aplicacion = null;"));
    }

    void crear() { ventana = TfrmZaqForm::Crear<TfrmMainClientes>(nullptr); }

    QAction* accion(const char* nombre) { return ventana->findChild<QAction*>(QString::fromLatin1(nombre)); }

    bool tienePicture() { return !ventana->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull(); }

    TempDir carpetas;
    std::unique_ptr<ClientFixture> fx;
    // From its use here, the abridor records each window opening (window, parameter, owner) in
    // aperturas and runs alAbrir on each opening. Responder sets its answer to a prompt.
    TAbridorGrabador abridor;
    TfrmMainClientes* ventana = nullptr;
};

} // namespace

TEST_F(MainClientesTest, CreationStepsRunInOrderAndAnErrorSkipsTheRest)
{
    // With sinArchivo, no fondo.png is written although the configuration still names it.
    enum Fondo { sinArchivo, valido, corrupto };
    struct Caso {
        const char* que;
        std::optional<QString> version;
        Fondo fondo;
        QByteArray actualizaciones;
        QStringList mensajes;
        QString panel;  // empty: the steps after the error did not run
    };
    // This is the panel's text when actualizacion has no rows.
    const QString sinActualizaciones = QStringLiteral("Fecha última actualización: 30/12/1899 - Número: 0");
    // In the last case, rows 3 and 7 are of type 'D' and row 9 is of type 'I'. The panel shows 7
    // with its date, so only the highest 'D' row counts.
    const std::vector<Caso> casos = {
        {"equal versions", ZaqFileVersion(), valido, {}, {}, sinActualizaciones},
        {"version with a trailing blank", ZaqFileVersion() + QLatin1Char(' '), valido, {}, {kVersionAntigua},
         sinActualizaciones},
        {"older version", QStringLiteral("4.1.2"), sinArchivo, {}, {kVersionAntigua}, sinActualizaciones},
        {"NULL version", std::nullopt, valido, {}, {QStringLiteral("Configuración de sistema incompleta.")}, {}},
        {"picture named but missing", ZaqFileVersion(), sinArchivo, {}, {}, sinActualizaciones},
        {"picture that is no picture", ZaqFileVersion(), corrupto, {},
         {QStringLiteral("Error al cargar la imagen de fondo.")}, sinActualizaciones},
        {"the highest data package counts",
         ZaqFileVersion(), valido,
         "insert into actualizacion (numero, fecha, hora, tipo) values (3, '2024-01-10', '10:00', 'D');"
         "insert into actualizacion (numero, fecha, hora, tipo) values (7, '2024-03-05', '11:00', 'D');"
         "insert into actualizacion (numero, fecha, hora, tipo) values (9, '2024-04-01', '12:00', 'I');",
         {}, QStringLiteral("Fecha última actualización: 05/03/2024 - Número: 7")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // The folders are emptied for each case, so the existence checks below see only what this
        // case's creation made.
        QDir(carpetas.path()).removeRecursively();
        QDir().mkpath(carpetas.path());
        // The update rows are cleared, so each case's own rows alone decide the panel.
        fx->catalog().exec("delete from actualizacion;");
        if (!c.actualizaciones.isEmpty())
            fx->catalog().exec(c.actualizaciones);
        version(c.version);
        if (c.fondo == valido) {
            QImage imagen(8, 8, QImage::Format_RGB32);
            imagen.fill(Qt::blue);
            imagen.save(carpetas.file(QStringLiteral("fondo.png")));
        } else if (c.fondo == corrupto) {
            carpetas.write(QStringLiteral("fondo.png"), "esto no es una imagen");
        }
        // Only the messages raised by this case's creation are compared.
        fx->messages().Clear();

        crear();

        EXPECT_EQ(fx->messages().Texts(), c.mensajes);
        EXPECT_EQ(ventana->PanelActualizacion(), c.panel);
        // A non-empty expected panel means the steps after the version check ran. The caption
        // prefix, the two folders and the loaded picture all follow from that.
        const bool completa = !c.panel.isEmpty();
        // The caption is prefixed by the base window's creation, which runs
        // after the version check.
        EXPECT_EQ(ventana->windowTitle(),
                  completa ? kTitulo + QStringLiteral(" - Principal") : QStringLiteral("Principal"));
        EXPECT_EQ(QDir(carpetas.file(QStringLiteral("catalogos"))).exists(), completa);
        EXPECT_EQ(QDir(carpetas.file(QStringLiteral("imagenes"))).exists(), completa);
        // Creation makes the catalog and image folders but not the missing parent of the download
        // folder.
        EXPECT_FALSE(QDir(carpetas.file(QStringLiteral("falta"))).exists());
        EXPECT_EQ(tienePicture(), completa && c.fondo == valido);
        // The pointer is reset to null so TearDown does not delete the same window again.
        delete ventana;
        ventana = nullptr;
    }
}

// The background picture fills the panel: the whole picture shows,
// stretched, whether it is larger than the panel or smaller.
TEST_F(MainClientesTest, TheWholeBackgroundPictureFillsThePanel)
{
    // One picture is larger than the panel and one smaller, so both scaling down and scaling up
    // are covered.
    for (const QSize tamanio : {QSize(1900, 1400), QSize(160, 90)}) {
        SCOPED_TRACE(tamanio.width());
        // A blue picture with a red band along its left edge and a green one
        // along its bottom edge.
        QImage imagen(tamanio, QImage::Format_RGB32);
        imagen.fill(Qt::blue);
        // Each band is a tenth of its side. For 160x90, red covers x<16 and green covers y>=81.
        // Green is tested first, so it wins in the bottom-left corner.
        const int banda = tamanio.width() / 10;
        for (int y = 0; y < tamanio.height(); ++y)
            for (int x = 0; x < tamanio.width(); ++x)
                if (y >= tamanio.height() - tamanio.height() / 10)
                    imagen.setPixel(x, y, qRgb(0, 255, 0));
                else if (x < banda)
                    imagen.setPixel(x, y, qRgb(255, 0, 0));
        ASSERT_TRUE(imagen.save(carpetas.file(QStringLiteral("fondo.png"))));
        crear();
        ventana->show();
        Procesar();
        auto* panel = ventana->findChild<QFrame*>(QStringLiteral("Panel1"));
        const QImage visto = panel->grab().toImage();
        const QRect area = panel->contentsRect();
        // This samples at fractions of the panel's contents rectangle. A sample at 0.02 of the
        // width lands in the red band, and one at 0.98 of the height lands in the green band, only
        // if the picture is stretched over the whole area rather than cropped or centred.
        auto color = [&](double fx, double fy) {
            return QColor(visto.pixel(area.left() + int(fx * (area.width() - 1)),
                                      area.top() + int(fy * (area.height() - 1))));
        };
        EXPECT_EQ(color(0.02, 0.45), QColor(Qt::red)) << "the left edge of the picture";
        EXPECT_EQ(color(0.5, 0.45), QColor(Qt::blue)) << "its middle";
        EXPECT_EQ(color(0.98, 0.45), QColor(Qt::blue)) << "its right edge";
        EXPECT_EQ(color(0.5, 0.98), QColor(Qt::green)) << "its bottom edge";
        EXPECT_EQ(color(0.5, 0.02), QColor(Qt::blue)) << "its top edge";
        delete ventana;
        ventana = nullptr;
    }
}

TEST_F(MainClientesTest, CreationArmsTheUpdateCheckUnlessAnEarlierStepFailed)
{
    // A frequency of 30 is expected to become a 30 * 60000 = 1,800,000 ms interval, which is 30
    // minutes.
    fx->catalog().exec("update configuracion set check_update = 'S', frec_check_update = 30;");
    crear();
    ASSERT_NE(configuracionServer->Timer(), nullptr);
    EXPECT_TRUE(configuracionServer->Timer()->isActive());
    EXPECT_EQ(configuracionServer->Timer()->interval(), 30 * 60000);
    delete ventana;
    ventana = nullptr;

    // A failed version check skips the arming.
    fx.reset();
    // The fixture is rebuilt with a fresh client. The earlier window is already deleted, and
    // TearDown deletes the one made next.
    SetUp();
    fx->catalog().exec("update configuracion set check_update = 'S', frec_check_update = 30;");
    version(std::nullopt);
    crear();
    EXPECT_EQ(configuracionServer->Timer(), nullptr);
}

TEST_F(MainClientesTest, EachActionOpensItsWindowAndRefreshesThePanelAfterIt)
{
    using V = TVentanaCliente;
    struct Apertura {
        V ventana;
        QVariant parametro;
    };
    struct Caso {
        const char* accion;
        // An answer of 1 opens the guarded window. Answers of 0 and -1 open only the prompt.
        QVariant clave;  // the password prompt's answer
        std::vector<Apertura> esperadas;
        bool refresca;
    };
    // Every guarded action opens the authorisation prompt first, with parameter "C".
    const Apertura clave{V::AutorizacionConf, QStringLiteral("C")};
    // acConfiguracion with an answer of 1 opens ConfGeneral, and alAbrir adds an update row for
    // it. The panel is still expected unchanged, so this action does not refresh the panel.
    const std::vector<Caso> casos = {
        {"acListadoArticulo", {}, {{V::ListadoArticulos, 0}}, true},
        {"AcOfertas", {}, {{V::ListadoArticulos, 1}}, true},
        {"AcNovedades", {}, {{V::ListadoArticulos, 2}}, true},
        {"acListadoCatalogos", {}, {{V::ListadoCatalogoDigital, {}}}, true},
        {"acListadoPedidos", {}, {{V::ListadoPedidos, {}}}, true},
        {"acListadoPresupuestos", {}, {{V::ListadoPresupuestos, {}}}, true},
        {"AcDescuento", {}, {{V::Descuentos, {}}}, true},
        {"acActualizar", {}, {{V::Actualizar, {}}}, true},
        {"acAcercaDe", {}, {{V::AcercaDe, {}}}, true},
        {"acMargenesMarcas", 1, {clave, {V::LisMargenUtilidades, QStringLiteral("M")}}, true},
        {"acMargenesMarcas", 0, {clave}, false},
        {"acMargenesRubros", 1, {clave, {V::LisMargenUtilidades, QStringLiteral("R")}}, true},
        {"acMargenesRubros", -1, {clave}, false},
        {"acConfiguracion", 1, {clave, {V::ConfGeneral, {}}}, false},
        {"acConfiguracion", 0, {clave}, false},
    };
    crear();
    int numero = 0;
    // Each opening other than the prompt inserts a 'D' update row numbered 1, 2, 3 and so on. A
    // refreshed panel therefore shows the latest number, while refused prompts add no row.
    abridor.alAbrir = [&](V v) {
        if (v != V::AutorizacionConf)
            fx->catalog().exec("insert into actualizacion (numero, fecha, hora, tipo) values (" +
                               QByteArray::number(++numero) + ", '2024-05-02', '10:00', 'D');");
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.accion) + " " + c.clave.toString().toStdString());
        abridor.aperturas.clear();
        abridor.Responder(V::AutorizacionConf, c.clave);
        const QString antes = ventana->PanelActualizacion();

        accion(c.accion)->trigger();

        ASSERT_EQ(abridor.aperturas.size(), c.esperadas.size());
        for (size_t i = 0; i < c.esperadas.size(); ++i) {
            EXPECT_EQ(abridor.aperturas[i].ventana, c.esperadas[i].ventana) << NombreVentana(c.esperadas[i].ventana).toStdString();
            EXPECT_EQ(abridor.aperturas[i].parametro, c.esperadas[i].parametro);
            // Every opened window must be owned by the main window.
            EXPECT_EQ(abridor.aperturas[i].owner, ventana);
        }
        const QString despues = ventana->PanelActualizacion();
        if (c.refresca)
            EXPECT_EQ(despues, QStringLiteral("Fecha última actualización: 02/05/2024 - Número: %1").arg(numero));
        else
            EXPECT_EQ(despues, antes);
    }
    EXPECT_TRUE(fx->messages().Texts().isEmpty()) << fx->messages().Texts().join('|').toStdString();
}

TEST_F(MainClientesTest, AnErrorInTheOpenedWindowIsReportedAndSkipsTheRefresh)
{
    crear();
    const QString antes = ventana->PanelActualizacion();
    // The opened window inserts row 5 and then throws. The panel staying unchanged shows that the
    // refresh after the window was skipped.
    abridor.alAbrir = [&](TVentanaCliente) {
        fx->catalog().exec("insert into actualizacion (numero, fecha, hora, tipo) values (5, '2024-05-02', '10:00', 'D');");
        throw Exception(QStringLiteral("No se pudo abrir el listado"));
    };
    fx->messages().Clear();
    accion("acListadoPedidos")->trigger();
    // The reported text ends with a period that the exception's text lacks.
    EXPECT_EQ(fx->messages().Texts(), QStringList{QStringLiteral("No se pudo abrir el listado.")});
    EXPECT_EQ(ventana->PanelActualizacion(), antes);
}

TEST_F(MainClientesTest, MenusToolBarAndNavigationBarOfferEveryActionInItsPlace)
{
    crear();
    // Separators appear as "-". Hidden entries carry " (oculto)".
    const auto textos = [](const QList<QAction*>& acciones) {
        QStringList t;
        for (QAction* a : acciones)
            t << (a->isSeparator() ? QStringLiteral("-") : a->text()) + (a->isVisible() ? QString() : QStringLiteral(" (oculto)"));
        return t;
    };
    const auto menus = ventana->findChild<QMenuBar*>(QStringLiteral("mm"))->actions();
    QStringList titulos;
    for (QAction* m : menus)
        titulos << m->text();
    EXPECT_EQ(titulos, (QStringList{"&Archivo", "&Utilidades", "A&yuda"}));
    EXPECT_EQ(textos(menus[0]->menu()->actions()),
              (QStringList{"Listado de Artículos", "Listado de Catálogos Digitales", "Listado de Novedades",
                           "Listado de Ofertas", "Listado de Pedidos", "Listado de Presupuestos", "-",
                           "Márgenes de marcas", "Márgenes de rubros", "-", "&Salir"}));
    EXPECT_EQ(textos(menus[1]->menu()->actions()), (QStringList{"Actualización", "&Configuración"}));
    EXPECT_EQ(textos(menus[2]->menu()->actions()), (QStringList{"&Contenido (oculto)", "&Acerca de ..."}));
    const auto barra = ventana->findChild<QToolBar*>(QStringLiteral("tob"))->actions();
    // The toolbar uses shortened captions. Its hidden separator sits before the hidden "Contenido"
    // entry.
    EXPECT_EQ(textos(barra),
              (QStringList{"List. de Artículos", "List. de Cat. Digitales", "List. de Novedades", "List. de Ofertas",
                           "List. de Pedidos", "List. de Presupuestos", "- (oculto)", "&Contenido (oculto)", "-",
                           "&Salir"}));

    const auto* nav = ventana->findChild<TNavBar*>(QStringLiteral("dxNavBar1"));
    ASSERT_EQ(nav->CantidadGrupos(), 4);
    const std::vector<std::pair<QString, QStringList>> grupos = {
        {"&General",
         {"Listado de Artículos", "Listado de Catálogos Digitales", "Listado de Novedades", "Listado de Ofertas",
          "Listado de Pedidos", "Listado de Presupuestos"}},
        {"&Márgenes y Descuentos", {"Descuento", "Márgenes de marcas", "Márgenes de rubros"}},
        {"&Utilidades", {"Actualización", "&Configuración"}},
        {"&Ayuda", {"&Acerca de ...", "&Contenido (oculto)"}},
    };
    for (int g = 0; g < 4; ++g) {
        EXPECT_EQ(nav->CaptionGrupo(g), grupos[g].first);
        EXPECT_EQ(textos(nav->AccionesGrupo(g)), grupos[g].second);
    }

    // The entries with captions of their own run their action.
    const std::vector<std::pair<QAction*, TVentanaCliente>> entradas = {
        {barra[1], TVentanaCliente::ListadoCatalogoDigital},
        {barra[5], TVentanaCliente::ListadoPresupuestos},
        {menus[1]->menu()->actions()[0], TVentanaCliente::Actualizar},
    };
    for (const auto& [entrada, esperada] : entradas) {
        abridor.aperturas.clear();
        entrada->trigger();
        ASSERT_EQ(abridor.aperturas.size(), 1u) << entrada->text().toStdString();
        EXPECT_EQ(abridor.aperturas[0].ventana, esperada);
    }
}

// Alt and a menu's letter open that menu, also where a group of the
// navigation bar starts with the same letter ("&Ayuda", "&Utilidades").
TEST_F(MainClientesTest, AltAndAMenusLetterOpenIt)
{
    crear();
    ventana->show();
    ventana->activateWindow();
    // Keys reach the window only once it is active, so the test stops if it never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    const auto menus = ventana->findChild<QMenuBar*>(QStringLiteral("mm"))->actions();
    const std::vector<std::pair<Qt::Key, QMenu*>> casos = {
        {Qt::Key_A, menus[0]->menu()}, {Qt::Key_U, menus[1]->menu()}, {Qt::Key_Y, menus[2]->menu()}};
    for (const auto& [tecla, menu] : casos) {
        SCOPED_TRACE(menu->title().toStdString());
        // Alt+A must open "Archivo" even though the navigation group "&Ayuda" shares its letter.
        // Alt+U must open "Utilidades" even though the group "&Utilidades" does too.
        QTest::keyClick(ventana, tecla, Qt::AltModifier);
        Procesar();
        EXPECT_EQ(QApplication::activePopupWidget(), menu);
        // The open menu is closed, so the next key press starts with no popup showing.
        if (QWidget* abierto = QApplication::activePopupWidget())
            abierto->close();
        Procesar();
    }
    // Opening menus with the keyboard must open no window.
    EXPECT_TRUE(abridor.aperturas.empty());
}
