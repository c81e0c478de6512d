/*
 * Checks the plain rules behind the article list screen. These cover what Enter does in each
 * control, which filter boxes exclude each other, and the order they are cleared in. They also
 * cover how search entries become comma text and which symbol cells get a colour or a picture. The
 * rest checks how description and news text split into styled runs, and how the picture cache
 * scales, rejects and rereads files. Most tests are tables of cases run in a loop, with
 * SCOPED_TRACE naming the case that fails.
 */
#include "ArticleListColumns.h"
#include "ArticleListControls.h"
#include "ArticleListPanes.h"
#include "TempDir.h"

#include <QDateTime>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using A = RespuestaEnter::Accion;
using C = ControlListado;

TEST(ArticleListControls, EnterInEachControl)
{
    struct Caso {
        C control;
        bool listaDesplegada, hayFila;
        A accion;
        bool sigue;
    };
    // Each row gives the control, whether its drop-down list is open and whether the grid has a
    // current row, then the expected action and whether the key still reaches the control.
    const Caso casos[] = {
        {C::Codigo, false, true, A::Refrescar, false},
        {C::Contencion, false, true, A::Refrescar, false},
        {C::ModeloMult, false, false, A::Refrescar, false},
        {C::NumeroPieza, false, true, A::Refrescar, false},
        // A lookup box with its list open lets the list pick the entry.
        {C::MarcaVehiculo, false, true, A::Refrescar, false},
        {C::MarcaVehiculo, true, true, A::Nada, true},
        {C::Marca, true, true, A::Nada, true},
        // The memos refresh and still take the line break.
        {C::Descripcion, false, true, A::Refrescar, true},
        {C::DescAplic, false, true, A::Refrescar, true},
        {C::Rubro, false, true, A::Refrescar, true},
        {C::SeleccionMultiple, false, true, A::AgregarEntrada, false},
        {C::ContencionPalabras, false, false, A::AgregarEntrada, false},
        // An empty grid opens nothing.
        {C::Grilla, false, true, A::VerArticulo, false},
        {C::Grilla, false, false, A::Nada, false},
    };
    for (const Caso& c : casos) {
        // The enum value is traced as an integer so that a failure names its case.
        SCOPED_TRACE(int(c.control));
        const RespuestaEnter r = TeclaEnter(c.control, c.listaDesplegada, c.hayFila);
        EXPECT_EQ(r.accion, c.accion);
        EXPECT_EQ(r.sigueAlControl, c.sigue);
    }
}

TEST(ArticleListControls, WordSearchesExcludeEachOtherAndClearingKeepsTheOrder)
{
    EXPECT_EQ(CasillaExcluida(CasillaFiltro::Contencion), CasillaFiltro::Buscar);
    EXPECT_EQ(CasillaExcluida(CasillaFiltro::Buscar), CasillaFiltro::Contencion);
    EXPECT_EQ(CasillaExcluida(CasillaFiltro::Codigo), std::nullopt);
    // Every box but none of the others is cleared; grouping ends before the
    // word searches.
    const auto& orden = CasillasQuitarFiltros();
    EXPECT_EQ(orden.front(), CasillaFiltro::MarcaVehiculo);
    EXPECT_EQ(orden.back(), CasillaFiltro::ModeloMult);
    // Buscar appears twice in the clearing order, so the order is a sequence of steps, not a set
    // of distinct boxes.
    EXPECT_EQ(std::count(orden.begin(), orden.end(), CasillaFiltro::Buscar), 2);
    // The news period ends on the given day and starts seven days before it.
    EXPECT_EQ(PeriodoNovedades(QDate(2024, 3, 3)), std::make_pair(QDate(2024, 2, 25), QDate(2024, 3, 3)));
}

TEST(ArticleListControls, SearchEntriesAsCommaText)
{
    // Entries holding a comma, a blank or a quote are quoted with inner quotes doubled; an empty
    // entry becomes a pair of quotes, while an apostrophe needs no quoting.
    const std::pair<QStringList, QString> casos[] = {
        {{}, ""},
        {{"FRAM"}, "FRAM"},
        {{"aceite palio", "FRAM"}, "\"aceite palio\",FRAM"},
        {{"a,b", "dice \"x\""}, "\"a,b\",\"dice \"\"x\"\"\""},
        {{"D'ORO", ""}, "D'ORO,\"\""},
    };
    for (const auto& [entradas, texto] : casos)
        EXPECT_EQ(TextoComas(entradas).toStdString(), texto.toStdString());
}

TEST(ArticleListColumns, SymbolCellsByColumnAndValue)
{
    struct Caso {
        const char* campo;
        const char* valor;
        std::optional<QColor> color;
    };
    const Caso casos[] = {
        {"SIMBOL_OFERTA", "$", QColor(166, 202, 240)},
        {"SIMBOL_NOVEDAD", "!", QColor(192, 220, 192)},
        {"SIMBOL_EQUIVALENTE", "=", QColor(239, 234, 122)},
        {"SIMBOL_PARTE", "R", QColor(128, 128, 0)},
        {"SIMBOL_PARTE", "$", std::nullopt},  // a value of another column
        {"SIMBOL_OFERTA", "", std::nullopt},
        {"CODIGO", "$", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        // The colour depends on the pair of column and value; an empty value or a column outside
        // the symbol columns yields no colour at all.
        EXPECT_EQ(ColorSimbolo(QLatin1String(c.campo), QLatin1String(c.valor)), c.color);
    }
    EXPECT_EQ(ImagenDeSimbolo(QStringLiteral("-")), ImagenSimbolo::BajaPrecio);
    EXPECT_EQ(ImagenDeSimbolo(QStringLiteral("+")), ImagenSimbolo::SubaPrecio);
    EXPECT_EQ(ImagenDeSimbolo(QStringLiteral("||")), ImagenSimbolo::Discontinuo);
    EXPECT_EQ(ImagenDeSimbolo(QString()), ImagenSimbolo::Ninguna);
}

TEST(ArticleListPanes, DescriptionRuns)
{
    auto tramos = TramosDescripcion(QStringLiteral("Ceramica"), QString());
    ASSERT_EQ(tramos.size(), 1u);
    EXPECT_EQ(tramos[0].puntos, 10);
    EXPECT_EQ(tramos[0].color, QColor(Qt::black));
    EXPECT_FALSE(tramos[0].negrita || tramos[0].cursiva);
    // With no description the news text still sits in the second run, so the first run is present
    // even when empty; news is 12-point bold italic red.
    tramos = TramosDescripcion(QString(), QStringLiteral("Nuevo"));
    ASSERT_EQ(tramos.size(), 2u);
    EXPECT_EQ(tramos[1].texto, QStringLiteral("Nuevo"));
    EXPECT_EQ(tramos[1].puntos, 12);
    EXPECT_EQ(tramos[1].color, QColor(255, 0, 0));
    EXPECT_TRUE(tramos[1].negrita && tramos[1].cursiva);
    // After a description the news text starts on its own line, once.
    EXPECT_EQ(TramosDescripcion(QStringLiteral("Ceramica"), QStringLiteral("Nuevo"))[1].texto,
              QStringLiteral("\nNuevo"));
    EXPECT_EQ(TramosDescripcion(QStringLiteral("Ceramica\n"), QStringLiteral("Nuevo"))[1].texto,
              QStringLiteral("Nuevo"));
}

TEST(ArticleListPanes, PicturesAreDecodedSmallAndCorruptOnesStayEmpty)
{
    TempDir dir;
    TImagenesArticulo imagenes(1024);
    // Missing files and folders give a null image, not an error.
    EXPECT_TRUE(imagenes.Imagen(dir.file(QStringLiteral("falta.jpg"))).isNull());
    EXPECT_TRUE(imagenes.Imagen(dir.path()).isNull());  // a folder is not a picture

    QImage grande(2000, 1000, QImage::Format_RGB32);
    grande.fill(Qt::blue);
    const QString ruta = dir.file(QStringLiteral("grande.png"));
    ASSERT_TRUE(grande.save(ruta));
    const QImage leida = imagenes.Imagen(ruta);
    // The 2000 by 1000 picture comes back at 500 by 250, each side divided by four, so its aspect
    // ratio is kept.
    EXPECT_EQ(leida.size(), QSize(500, 250));

    const QString rota = dir.file(QStringLiteral("rota.jpg"));
    dir.write(QStringLiteral("rota.jpg"), "no es una imagen");
    EXPECT_TRUE(imagenes.Imagen(rota).isNull());
    // Asking a second time checks that a failed decode stays null on a repeated request as well.
    EXPECT_TRUE(imagenes.Imagen(rota).isNull());

    // A picture replaced under the same name is read again.
    QImage chica(40, 30, QImage::Format_RGB32);
    chica.fill(Qt::red);
    ASSERT_TRUE(chica.save(ruta, "PNG"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Moving the modification time a minute ahead makes the rewrite visible even where the clock
    // would give the same time as the first save.
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    f.close();
    EXPECT_EQ(imagenes.Imagen(ruta).size(), QSize(40, 30));
}

}  // namespace
