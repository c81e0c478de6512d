// What the catalog windows show at the size they open with, on a 1600 x 1000
// and on a 1366 x 768 screen: every column of their grids in sight with its
// caption and values whole (the long texts take what is left), and the
// whole caption of a small dialog.

#include "ArticleWindowsFixture.h"
#include "ColumnasALaVista.h"

#include "DataGrid.h"
#include "ExportarArticulos.h"
#include "FArticulo.h"
#include "ListadoArticulos.h"
#include "ListadoArticulosEquivalentes.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Fixture run once per screen name listed at the suite's instantiation, so every test below runs
// on both screens. It owns duenio, the shown top-level window each tested window is opened over,
// and keeps the application title so TearDown can put it back.
class PantallasTest : public ArticleWindowsTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the data changes below go through its cliente.
        ArticleWindowsTest::SetUp();
        // Every price column shown, under long list names, with prices in
        // the hundreds of thousands; long names and descriptions.
        cliente->catalog().exec(
            "update configuracion set vis_precio_compra = 'S', vis_precio_compra_sin_iva = 'S',"
            " vis_lista_precio_1 = 'S', vis_lista_precio_2 = 'S', vis_lista_precio_3 = 'S', vis_lista_precio_4 = 'S',"
            " lista_precio_1 = 'Mayorista', lista_precio_2 = 'Minorista', lista_precio_3 = 'Tarjeta de crédito',"
            " lista_precio_4 = 'Especial';\n"
            "update articulo set pjeiva = 21, precio_compra = 734567.89, precio_costo_neto = 734567.89,"
            " pv_neto1 = 741623.45, pv_neto2 = 743356.78, pv_neto3 = 752537.89, pv_neto4 = 761718.90;\n"
            "update articulo set nombre = 'FILTRO DE ACEITE DE ROSCA LARGA PARA MOTORES DIESEL DE CUATRO CILINDROS'"
            " where id_articulo = 1;\n"
            "update modelo set descripcion = 'NAFTA 1.6 16 VALVULAS CON INYECCION MULTIPUNTO (2010-2018)' where id_modelo = 1;\n"
            "update aplicacion_articulo set descripcion = 'MOTOR 1.6 LADO IZQUIERDO, SOLO CON AIRE ACONDICIONADO'"
            " where id_aplicacion_articulo = 1;\n"
            "update numero_pieza set descripcion = 'NUMERO ORIGINAL DEL FABRICANTE DEL VEHICULO' where id_numero_pieza = 1;\n");
        // Captions carry the program's title, as in the program.
        tituloAnterior = Application().Title();
        // Set before any window opens, so their captions are built with a title of real length;
        // the export dialog test measures that caption.
        Application().SetTitle(QStringLiteral("Catálogo KVZ 4.1"));
        // pantalla is the QScreen that Pantalla returns for this run's parameter; EnPantalla later
        // requires each tested window on this same screen.
        pantalla = Pantalla(GetParam());
        duenio.setScreen(pantalla);
        // The owner is inset by 200 px on every side of the usable area. If that area were the
        // whole 1366 x 768, the owner would be 966 x 368 at (200, 200), leaving room around it.
        duenio.setGeometry(pantalla->availableGeometry().adjusted(200, 200, -200, -200));
        duenio.show();
    }

    void TearDown() override
    {
        // The title is restored before the base fixture tears down, so later tests see the title
        // they started with.
        Application().SetTitle(tituloAnterior);
        ArticleWindowsTest::TearDown();
    }

    // The window lies on its screen, within it.
    void EnPantalla(QWidget* w)
    {
        // Screens are compared as pointers, so the window must be on the very QScreen chosen in
        // SetUp.
        EXPECT_EQ(w->screen(), pantalla);
        // frameGeometry includes the title bar and borders, so the whole decorated window must fit
        // the usable area, which leaves out the screen's panels. On failure the frame's size is
        // printed.
        EXPECT_TRUE(pantalla->availableGeometry().contains(w->frameGeometry()))
            << "ventana " << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    }

    // Lets the grids fit themselves to what they have just been given.
    static void Asentar()
    {
        // A single pass can post further resize and layout events, so several passes let the grids
        // settle before anything is measured.
        for (int i = 0; i < 3; ++i)
            Procesar();
    }

    // Set in SetUp from the test parameter; null until then.
    QScreen* pantalla = nullptr;
    QWidget duenio;
    QString tituloAnterior;
};

TEST_P(PantallasTest, TheArticleListShowsEveryColumnAtItsOpeningSize)
{
    dmlectura->TransLectura().Rollback();  // the list starts its own
    // Set only inside the callback; if the window never opens, the check after ExecuteModal fails
    // instead of the test passing with nothing checked.
    bool visto = false;
    CuandoSeAbra<TfrmListadoArticulos>([&](TfrmListadoArticulos* w) {
        visto = true;
        Asentar();
        EnPantalla(w);
        // Article 1 carries the long name and the long model, application and part number
        // descriptions from SetUp. An ASSERT here only leaves the lambda; CuandoSeAbra then closes
        // the still-running window, so the test does not hang.
        ASSERT_TRUE(w->DataSetGrilla()->Locate(QStringLiteral("ID_ARTICULO"), 1));
        w->ActualizarPaneles();
        Asentar();
        ColumnasALaVista(w->findChild<TDataGrid*>(QStringLiteral("cxGrid1")));
        ColumnasALaVista(w->findChild<TDataGrid*>(QStringLiteral("cxGrid2")));

        // With the part numbers shown too.
        w->findChild<QCheckBox*>(QStringLiteral("chbNumeroPieza"))->setChecked(true);
        // The grid is reloaded through the refresh action after the box is checked, so the part
        // number column is there when it is measured.
        w->findChild<QAction*>(QStringLiteral("acRefrescar"))->trigger();
        Asentar();
        ColumnasALaVista(w->findChild<TDataGrid*>(QStringLiteral("cxGrid1")));
    });
    // Blocks until the window closes; the callback queued above runs inside this modal run.
    TfrmListadoArticulos::ExecuteModal(&duenio, 0);
    EXPECT_TRUE(visto);
    SinErrores();
}

TEST_P(PantallasTest, TheArticleDetailShowsEveryColumnOfItsGrids)
{
    bool visto = false;
    CuandoSeAbra<TfrmArticulo>([&](TfrmArticulo* w) {
        visto = true;
        Asentar();
        EnPantalla(w);
        // A grid on a tab that is not current is hidden and gets its real size only once shown, so
        // each page is made current and settled before its grid is checked.
        auto* paginas = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        for (const char* pagina : {"tsNumeroPieza", "tsAplicacion"}) {
            SCOPED_TRACE(pagina);
            paginas->setCurrentWidget(w->findChild<QWidget*>(QString::fromLatin1(pagina)));
            Asentar();
            // findChild with no name takes the first TDataGrid under the current page.
            ColumnasALaVista(paginas->currentWidget()->findChild<TDataGrid*>());
        }
    });
    TfrmArticulo::ExecuteModal(&duenio, 1);
    EXPECT_TRUE(visto);
    SinErrores();
}

// The equivalents of an article: every column in sight, the names whole,
// the descriptions taking what is left.
TEST_P(PantallasTest, TheEquivalentsShowWholeNames)
{
    // Both rows have id_articulo 2 and tipo 'E', the article and type the window is opened with
    // below, so it lists two rows: articles 1 and 3, each with a long name and description.
    cliente->catalog().exec(
        "insert into articulo_equivalente (id_articulo_equivalente, id_articulo, id_articulo_relacionado, tipo)"
        " values (1, 2, 1, 'E');\n"
        "insert into articulo_equivalente (id_articulo_equivalente, id_articulo, id_articulo_relacionado, tipo)"
        " values (2, 2, 3, 'E');\n"
        "update articulo set nombre = 'JUNTA DE TAPA DE CILINDROS MULTICAPA DE ACERO PARA MOTORES NAFTEROS 1.6 16V'"
        " where id_articulo = 3;\n"
        "update articulo set descripcion = 'Filtro de aceite de rosca larga, con valvula antirretorno de silicona"
        " y junta de nitrilo, para motores diesel de cuatro cilindros con turbo' where id_articulo in (1, 3);\n");
    bool visto = false;
    CuandoSeAbra<TfrmListadoArticulosEquivalentes>([&](TfrmListadoArticulosEquivalentes* w) {
        visto = true;
        Asentar();
        EnPantalla(w);
        TDataGrid* g = w->findChild<TDataGrid*>(QStringLiteral("cxGrid1"));
        // Two rows prove both inserted equivalents are listed before widths are judged.
        ASSERT_EQ(g->Model()->rowCount(), 2);
        ColumnasALaVista(g);
        // Only the name column must show its values whole; the descriptions may be cut.
        ValoresEnteros(g, g->Model()->ColumnOfField(QStringLiteral("NOMBRE")));
    });
    TfrmListadoArticulosEquivalentes::ExecuteModal(&duenio, 2, QStringLiteral("E"));
    EXPECT_TRUE(visto);
    SinErrores();
}

// Each text of the catalog at the longest its column holds: article and
// model names of 200 characters, brand, category and vehicle brand names of
// 50. The names and descriptions give way; the codes, prices and check
// boxes of the article list, its panes and the equivalents show whole.
TEST_P(PantallasTest, TheLongestNamesLeaveCodesAndPricesWhole)
{
    // "JUNTA DE TAPA DE CILINDROS " is 27 characters, and 27 + 173 = 200. The padding uses W, a
    // wide letter, so the text takes about as much room as its length allows.
    const QString nombre200 = QStringLiteral("JUNTA DE TAPA DE CILINDROS ") + QString(173, QLatin1Char('W'));
    // "AUTOPARTES " is 11 characters, and 11 + 39 = 50.
    const QString nombre50 = QStringLiteral("AUTOPARTES ") + QString(39, QLatin1Char('W'));
    // arg replaces every %1 with the 200-character text and every %2 with the 50-character one.
    // The texts are plain ASCII, so nothing is lost in toLatin1.
    cliente->catalog().exec(QStringLiteral(
        "insert into articulo_equivalente (id_articulo_equivalente, id_articulo, id_articulo_relacionado, tipo)"
        " values (1, 2, 1, 'E');\n"
        "insert into articulo_equivalente (id_articulo_equivalente, id_articulo, id_articulo_relacionado, tipo)"
        " values (2, 2, 3, 'E');\n"
        "update articulo set nombre = '%1', nombre_corto = '%1' where id_articulo in (1, 3);\n"
        "update marca set nombre = '%2';\n"
        "update rubro set nombre = '%2' where id_rubro = 3;\n"
        "update marcavehiculo set nombre = '%2';\n"
        "update modelo set nombre = '%1';\n").arg(nombre200, nombre50).toLatin1());
    // Fields the grid lacks (ColumnOfField below 0) or keeps hidden are skipped, so the same list
    // serves both the article list and the equivalents window.
    const auto enteros = [](TDataGrid* g, const QStringList& campos) {
        for (const QString& campo : campos) {
            const int c = g->Model()->ColumnOfField(campo);
            if (c >= 0 && !g->isColumnHidden(c))
                ValoresEnteros(g, c);
        }
    };
    const QStringList precios{QStringLiteral("PRECIO_COMPRA"), QStringLiteral("PRECIO_COSTO_FINAL"),
                              QStringLiteral("PV_FINAL1"),     QStringLiteral("PV_FINAL2"),
                              QStringLiteral("PV_FINAL3"),     QStringLiteral("PV_FINAL4")};
    dmlectura->TransLectura().Rollback();  // the list starts its own
    bool visto = false;
    CuandoSeAbra<TfrmListadoArticulos>([&](TfrmListadoArticulos* w) {
        visto = true;
        Asentar();
        EnPantalla(w);
        ASSERT_TRUE(w->DataSetGrilla()->Locate(QStringLiteral("ID_ARTICULO"), 1));
        w->ActualizarPaneles();
        Asentar();
        auto* lista = w->findChild<TDataGrid*>(QStringLiteral("cxGrid1"));
        ColumnasALaVista(lista);
        enteros(lista, precios + QStringList{QStringLiteral("CODIGO")});
        auto* aplicaciones = w->findChild<TDataGrid*>(QStringLiteral("cxGrid2"));
        ColumnasALaVista(aplicaciones);
        for (const char* campo : {"MARCA_VEHICULO", "MODELO"}) {
            const int c = aplicaciones->Model()->ColumnOfField(QString::fromLatin1(campo));
            // With 50- and 200-character names, the vehicle brand and model columns must still be
            // no wider than the width the grid's model declares for them.
            EXPECT_LE(aplicaciones->columnWidth(c), aplicaciones->Model()->Columns()[size_t(c)].Width) << campo;
        }
    });
    TfrmListadoArticulos::ExecuteModal(&duenio, 0);
    EXPECT_TRUE(visto);

    visto = false;
    // The list's run rolled the read transaction back; it is started again because the equivalents
    // window was opened with it running in the earlier test.
    dmlectura->TransLectura().StartTransaction();
    CuandoSeAbra<TfrmListadoArticulosEquivalentes>([&](TfrmListadoArticulosEquivalentes* w) {
        visto = true;
        Asentar();
        EnPantalla(w);
        TDataGrid* g = w->findChild<TDataGrid*>(QStringLiteral("cxGrid1"));
        ASSERT_EQ(g->Model()->rowCount(), 2);
        enteros(g, precios + QStringList{QStringLiteral("CODIGO"), QStringLiteral("EXCLUIR"), QStringLiteral("BAJA")});
        const int marca = g->Model()->ColumnOfField(QStringLiteral("MARCA"));
        // The 50-character brand does not widen its column beyond 150 px.
        EXPECT_EQ(g->columnWidth(marca), 150) << "the brand keeps its width";
        const int ultima = g->Model()->ColumnOfField(QStringLiteral("BAJA"));
        // columnViewportPosition is measured from the viewport's left edge, so the last column,
        // BAJA, must end inside the viewport with no scrolling.
        EXPECT_LE(g->columnViewportPosition(ultima) + g->columnWidth(ultima), g->viewport()->width());
    });
    TfrmListadoArticulosEquivalentes::ExecuteModal(&duenio, 2, QStringLiteral("E"));
    EXPECT_TRUE(visto);
    SinErrores();
}

// The title bar has room for the whole caption beside the window's icon and
// buttons.
TEST_P(PantallasTest, TheExportDialogShowsItsWholeCaption)
{
    bool visto = false;
    CuandoSeAbra<TfrmExportarArticulos>([&](TfrmExportarArticulos* w) {
        visto = true;
        Asentar();
        EnPantalla(w);
        QFont negrita = w->font();
        negrita.setBold(true);
        // Room for the icon and buttons is taken as four title bar heights; with a 20 px title
        // bar, 80 px are added to the width of the bold caption.
        const int botones = 4 * w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
        EXPECT_GE(w->width(), QFontMetrics(negrita).horizontalAdvance(w->windowTitle()) + botones)
            << w->windowTitle().toStdString();
    });
    // Default filters; the object lives on the stack until ExecuteModal returns.
    const TFiltrosSeleccionado filtros;
    TfrmExportarArticulos::ExecuteModal(&duenio, &filtros);
    EXPECT_TRUE(visto);
    SinErrores();
}

// Each value is a screen size that Pantalla resolves to a QScreen.
INSTANTIATE_TEST_SUITE_P(Pantallas, PantallasTest, ::testing::Values("1600x1000", "1366x768"));

} // namespace
