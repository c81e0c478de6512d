#include "ArticleCatalogFixture.h"
#include "ArticleListQuery.h"
#include "CatalogDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using F = ArticleListFilter;

struct Row {
    int id;
    QString nombre;  // NOMBRECOMPLETO
};

class ArticleListQueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_catalog = std::make_unique<CatalogDatabase>();
        s_catalog->exec(ArticleCatalogScript());
    }
    static void TearDownTestSuite() { s_catalog.reset(); }

    void SetUp() override
    {
        m_tr = std::make_unique<TIBTransaction>(&s_catalog->db());
        m_tr->StartTransaction();
        m_qry.SetDatabase(&s_catalog->db());
        m_qry.SetTransaction(m_tr.get());
    }
    void TearDown() override
    {
        m_qry.Close();
        m_tr->Rollback();
    }

    // Runs the filter's statement; the query stays open on its first row.
    std::vector<Row> run(const F& f)
    {
        const BoundStatement st = ArticleListQuery(f).Build();
        m_qry.Close();
        m_qry.SetSQL(st.sql);
        for (const auto& [name, value] : st.params)
            m_qry.ParamByName(name).SetValue(value);
        m_qry.Open();
        std::vector<Row> rows;
        for (; !m_qry.Eof(); m_qry.Next())
            rows.push_back({m_qry.FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger(),
                            m_qry.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString()});
        m_qry.First();
        return rows;
    }
    std::vector<int> ids(const F& f)
    {
        std::vector<int> out;
        for (const Row& r : run(f))
            out.push_back(r.id);
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::unique_ptr<CatalogDatabase> s_catalog;
    std::unique_ptr<TIBTransaction> m_tr;
    TIBQuery m_qry;
};

std::unique_ptr<CatalogDatabase> ArticleListQueryTest::s_catalog;

struct FilterCase {
    const char* name;
    std::function<void(F&)> set;
    std::vector<int> expected;  // article ids, one per row, ascending
};

TEST_F(ArticleListQueryTest, EachFilterSelectsTheRowsOfItsCondition)
{
    const std::vector<FilterCase> cases = {
        {"no filter: EXCLUIR 'S' and NULL drop out", [](F&) {}, {1, 2, 3, 6}},
        {"vehicle brand: once per application of that brand",
         [](F& f) { f.marcaVehiculo = true; f.idMarcaVehiculo = 1; }, {1, 1}},
        {"vehicle brand without a value: no condition, once per application",
         [](F& f) { f.marcaVehiculo = true; }, {1, 1, 1, 2, 3, 6}},
        {"Buscar with no entries switches the vehicle joins on",
         [](F& f) { f.buscar = true; }, {1, 1, 1, 2, 3, 6}},
        {"Buscar entry matches adjacent words only",
         [](F& f) { f.buscar = true; f.buscarEntradas = {QStringLiteral(" aceite palio ")}; }, {1}},
        {"Buscar entry in the wrong order matches nothing",
         [](F& f) { f.buscar = true; f.buscarEntradas = {QStringLiteral("PALIO ACEITE")}; }, {}},
        {"Buscar entries all hold; the model description takes part",
         [](F& f) { f.buscar = true; f.buscarEntradas = {QStringLiteral("NAFTA"), QStringLiteral("FRAM")}; }, {1}},
        {"Buscar never matches an article without applications",
         [](F& f) { f.buscar = true; f.buscarEntradas = {QStringLiteral("BUJIA")}; }, {}},
        {"model: a quoted part is one item",
         [](F& f) { f.modelo = true; f.modeloTexto = QStringLiteral("\"focus 1.6\""); }, {1}},
        {"model: every item must hold",
         [](F& f) { f.modelo = true; f.modeloTexto = QStringLiteral("FOCUS  KA"); }, {}},
        {"model with an empty box adds no condition",
         [](F& f) { f.modelo = true; f.modeloTexto = QStringLiteral("  "); }, {1, 1, 1, 2, 3, 6}},
        {"code", [](F& f) { f.codigo = true; f.codigoTexto = QStringLiteral("a-1"); }, {1}},
        {"code empty: every non-NULL code", [](F& f) { f.codigo = true; }, {1, 2, 3, 6}},
        {"code longer than the column is searched, not refused",
         [](F& f) { f.codigo = true; f.codigoTexto = QString(80, QLatin1Char('x')); }, {}},
        {"technical description: words split at blanks and line breaks",
         [](F& f) { f.descripcion = true; f.descripcionTexto = QStringLiteral("rosca\nALTA\r\n"); }, {1}},
        {"technical description empty: no condition",
         [](F& f) { f.descripcion = true; f.descripcionTexto = QStringLiteral(" \n"); }, {1, 2, 3, 6}},
        {"category without sub-categories", [](F& f) { f.rubro = true; f.idRubro = 1; }, {3}},
        {"category with sub-categories",
         [](F& f) { f.rubro = true; f.subRubros = true; f.idRubro = 1; }, {1, 3}},
        {"category 0 without sub-categories", [](F& f) { f.rubro = true; f.idRubro = 0; }, {6}},
        {"category 0 with sub-categories: no condition",
         [](F& f) { f.rubro = true; f.subRubros = true; f.idRubro = 0; }, {1, 2, 3, 6}},
        {"missing category with sub-categories: no rows, no error",
         [](F& f) { f.rubro = true; f.subRubros = true; f.idRubro = 99; }, {}},
        {"product brand", [](F& f) { f.marca = true; f.idMarca = 1; }, {2, 3}},
        {"product brand without a value: no condition", [](F& f) { f.marca = true; }, {1, 2, 3, 6}},
        {"application description",
         [](F& f) { f.descAplicacion = true; f.descAplicacionTexto = QStringLiteral("motor"); }, {1}},
        {"application description empty: applications with a description",
         [](F& f) { f.descAplicacion = true; }, {1}},
        {"offers", [](F& f) { f.oferta = true; }, {1}},
        {"news between two dates",
         [](F& f) {
             f.novedad = true;
             f.novedadDesde = QDate(2024, 3, 1);
             f.novedadHasta = QDate(2024, 3, 10);
         },
         {2}},
        {"price changes: 'I' and NULL drop out", [](F& f) { f.cambioPrecio = true; }, {2, 6}},
        {"part number: once per matching part number",
         [](F& f) { f.numeroPieza = true; f.numeroPiezaTexto = QStringLiteral("np-1"); }, {1, 1}},
        {"part number empty: every article with a part number", [](F& f) { f.numeroPieza = true; }, {1, 1, 2}},
        {"discontinued", [](F& f) { f.discontinuos = true; }, {3}},
        {"Contención with an apostrophe, every word",
         [](F& f) { f.contencion = true; f.contencionTexto = QStringLiteral("d'oro  buj"); }, {3}},
        {"Contención with vehicle joins matches brand, model and name",
         [](F& f) {
             f.marcaVehiculo = true;
             f.idMarcaVehiculo = 2;
             f.contencion = true;
             f.contencionTexto = QStringLiteral("fiat palio");
         },
         {1, 2}},
        {"Contención without applications matches the short name under vehicle joins",
         [](F& f) {
             f.modelo = true;
             f.contencion = true;
             f.contencionTexto = QStringLiteral("BUJIA");
         },
         {3}},
        {"filters combine with and",
         [](F& f) {
             f.marca = true;
             f.idMarca = 1;
             f.discontinuos = true;
             f.contencion = true;
             f.contencionTexto = QStringLiteral("PASTILLA");
         },
         {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        F f;
        c.set(f);
        EXPECT_EQ(ids(f), c.expected);
    }
}

TEST_F(ArticleListQueryTest, RowsCarryNamesSymbolsAndPrices)
{
    F f;
    f.marcaVehiculo = true;
    f.idMarcaVehiculo = 1;
    f.orden = F::Orden::Nombre;
    std::vector<Row> rows = run(f);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].nombre, QStringLiteral("FORD FOCUS 1.6 FILTRO ACEITE"));
    EXPECT_EQ(rows[1].nombre, QStringLiteral("FORD KA FILTRO ACEITE"));
    EXPECT_EQ(m_qry.FieldByName(QStringLiteral("SIMBOL_OFERTA")).AsString(), QStringLiteral("$"));
    EXPECT_EQ(m_qry.FieldByName(QStringLiteral("PV_FINAL1")).AsScaled(4), 1210000);
    EXPECT_EQ(m_qry.FieldByName(QStringLiteral("PRECIO_COMPRA")).AsScaled(2), 5000);
    EXPECT_EQ(m_qry.Fields(7).FieldName(), QStringLiteral("CODIGO"));
    EXPECT_EQ(m_qry.Fields(34).FieldName(), QStringLiteral("NOMBRECOMPLETO"));

    // Without vehicle joins: the article's own name, the placeholder part
    // number, and each symbol column.
    F g;
    g.orden = F::Orden::Codigo;
    rows = run(g);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(m_qry.Fields(30).FieldName(), QStringLiteral("NOMBRECOMPLETO"));
    struct Symbols {
        int id;
        const char *cambio, *oferta, *novedad, *equiv, *parte, *disc;
    };
    const Symbols expected[] = {
        {3, "", "", "", "", "", "||"},
        {1, "", "$", "", "", "", ""},
        {2, "-", "", "!", "", "", ""},
        {6, "+", "", "!", "=", "R", ""},
    };
    for (const Symbols& s : expected) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger(), s.id);
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("SIMBOL_CAMBIO_PRECIO")).AsString().trimmed(), QLatin1String(s.cambio));
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("SIMBOL_OFERTA")).AsString().trimmed(), QLatin1String(s.oferta));
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("SIMBOL_NOVEDAD")).AsString().trimmed(), QLatin1String(s.novedad));
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("SIMBOL_EQUIVALENTE")).AsString().trimmed(), QLatin1String(s.equiv));
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("SIMBOL_PARTE")).AsString().trimmed(), QLatin1String(s.parte));
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("SIMBOL_DISCONTINUO")).AsString().trimmed(), QLatin1String(s.disc));
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("NUMERO")).AsString(), QStringLiteral("0"));
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("NP_DESCRIPCION")).AsString(), QStringLiteral(" "));
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString(),
                  m_qry.FieldByName(QStringLiteral("ARTICULO")).AsString());
        m_qry.Next();
    }
}

TEST_F(ArticleListQueryTest, OrderingFollowsTheChoice)
{
    auto order = [&](F::Orden o, bool vehiculo) {
        F f;
        f.orden = o;
        f.buscar = vehiculo;
        QStringList names;
        for (const Row& r : run(f))
            names << r.nombre;
        return names;
    };
    QStringList byName = order(F::Orden::Nombre, false);
    QStringList sorted = byName;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(byName, sorted);
    byName = order(F::Orden::Nombre, true);
    EXPECT_EQ(byName.first(), QStringLiteral("BUJIA"));  // short name of an article without applications
    sorted = byName;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(byName, sorted);

    // "Marca" sorts by the product brand: BOSCH before FRAM.
    F f;
    f.orden = F::Orden::Marca;
    run(f);
    QStringList brands;
    for (; !m_qry.Eof(); m_qry.Next())
        brands << m_qry.FieldByName(QStringLiteral("MARCA")).AsString();
    EXPECT_EQ(brands, (QStringList{"BOSCH", "BOSCH", "FRAM", "FRAM"}));
}

TEST(ArticleListQueryText, TypedValuesAreBoundNeverWritten)
{
    F f;
    f.codigo = true;
    f.codigoTexto = QStringLiteral("x' or '1'='1");
    f.novedad = true;
    f.novedadDesde = QDate(2024, 1, 2);
    f.novedadHasta = QDate(2024, 1, 9);
    f.rubro = true;
    f.subRubros = true;
    f.idRubro = 7;
    f.buscar = true;
    f.buscarEntradas = {QStringLiteral("ZZ top")};
    const BoundStatement st = ArticleListQuery(f).Build();
    EXPECT_FALSE(st.sql.contains(QStringLiteral("x'"))) << st.sql.toStdString();
    EXPECT_FALSE(st.sql.contains(QStringLiteral("ZZ"))) << st.sql.toStdString();
    EXPECT_FALSE(st.sql.contains(QStringLiteral("2024"))) << st.sql.toStdString();
    EXPECT_FALSE(st.sql.contains(QStringLiteral(" in "), Qt::CaseInsensitive)) << st.sql.toStdString();
    EXPECT_TRUE(st.sql.contains(QStringLiteral("inner join get_rubropadreconhijos(:id_rubro)"))) << st.sql.toStdString();
    // With an entry, the vehicle joins are inner joins.
    EXPECT_FALSE(st.sql.contains(QStringLiteral("left join"))) << st.sql.toStdString();
}

TEST(ArticleListQueryText, WordsAndModelItems)
{
    EXPECT_EQ(ArticleListQuery::SepararPalabras(QStringLiteral("  uno  dos\r\ntres\n")),
              (QStringList{"uno", "dos", "tres"}));
    EXPECT_TRUE(ArticleListQuery::SepararPalabras(QStringLiteral(" \n ")).isEmpty());
    EXPECT_EQ(ArticleListQuery::ElementosModelo(QStringLiteral(" \"GOL  1.6\"\tKA \"di\"\"x\" ")),
              (QStringList{"GOL  1.6", "KA", "di\"x"}));
    EXPECT_EQ(ArticleListQuery::ElementosModelo(QStringLiteral("\"sin cierre")), (QStringList{"sin cierre"}));
}

TEST(ArticleListQueryText, StretchesOfModelNamesKeepInterleavingNamesTogether)
{
    // Names as the database sorts them; the limits end each stretch but the last.
    const struct {
        QStringList nombres, limites;
    } casos[] = {
        {{}, {}},
        {{"Uno"}, {}},
        {{"Palio", "Uno"}, {"Palio"}},
        {{"A", "B", "C", "D", "E", "F", "G", "H", "I"}, {"A", "B", "D", "H"}},
        // "Gol Zafiro ..." comes after "Gol M ...": the two stay together.
        {{"Gol", "Gol M", "Golf", "Palio"}, {"Gol M", "Golf"}},
        {{"Gol", "Gol ", "Golf"}, {"Gol "}},
        {{"Gol", "Gol", "Golf"}, {"Gol"}},
        {{"Gol", "Gol Trend", "Gol!", "Golf"}, {"Gol Trend", "Gol!"}},
        {{"A", "A B", "A C", "B"}, {"A C"}},
        {{"A", "B", "B C", "D", "E"}, {"A", "B C"}},
        {{"Gol", "Gol", "Gol", "Golf", "Uno"}, {"Gol", "Golf"}},
        // Empty and blank names compare equal.
        {{"", " ", "A", "B"}, {" ", "A"}},
        // A name may sort after the names it begins: "Gol" goes on in blanks,
        // which come after the control character.
        {{"Gol \x01", "Gol", "Gol A", "Golf"}, {"Gol A"}},
        {{"A \x01", "A", "A B", "B \x01", "B", "C"}, {"A B", "B"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ArticleListQuery::LimitesDeTramos(c.nombres).join(QLatin1Char('|')).toStdString(),
                  c.limites.join(QLatin1Char('|')).toStdString())
            << c.nombres.join(QLatin1Char('|')).toStdString();

    // Many names: one that begins all the others keeps them in one stretch;
    // unrelated ones, however many, make stretches of 1, 1, 2, 4, ... names.
    QStringList empiezanIgual{QStringLiteral("FH")}, sueltos;
    for (int i = 0; i < 2500; ++i) {
        empiezanIgual << QStringLiteral("FH %1").arg(i, 4, 10, QLatin1Char('0'));
        sueltos << QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    EXPECT_TRUE(ArticleListQuery::LimitesDeTramos(empiezanIgual).isEmpty());
    EXPECT_EQ(ArticleListQuery::LimitesDeTramos(sueltos),
              (QStringList{"N0000", "N0001", "N0003", "N0007", "N0015", "N0031", "N0063", "N0127", "N0255", "N0511",
                           "N1023", "N2047"}));
}

// True when the engine sorts `a` before `b`: the shorter text goes on in
// blanks, then character by character.
bool antes(const QString& a, const QString& b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QChar x = i < a.size() ? a[i] : QLatin1Char(' '), y = i < b.size() ? b[i] : QLatin1Char(' ');
        if (x != y)
            return x < y;
    }
    return false;
}

TEST(ArticleListQueryText, StretchesSortedOneAfterAnotherGiveTheWholeListsOrder)
{
    // Random lists of the model names of up to three blanks, control
    // characters and letters (so that names begin one another), sorted as
    // the engine sorts them; under each model the same article names. The
    // rows of the stretches, each sorted alone, one after another, must be
    // the rows of the list sorted whole.
    QStringList nombres{QString()};
    for (int largo = 0; largo < 3; ++largo)
        for (const QString& n : QStringList(nombres))
            if (n.size() == largo)
                for (const QChar c : {QChar(u' '), QChar(1), QChar(u'A')})
                    nombres << n + c;
    const QStringList articulos{"", " ", "\x01", "A", "A \x01"};
    unsigned azar = 7;
    auto siguiente = [&azar](int n) {
        azar = azar * 1103515245u + 12345u;
        return int((azar >> 16) % unsigned(n));
    };
    int partidas = 0;
    for (int vuelta = 0; vuelta < 3000; ++vuelta) {
        QStringList modelos;
        for (int m = 2 + siguiente(7); m > 0; --m)
            modelos << nombres[siguiente(int(nombres.size()))];
        std::stable_sort(modelos.begin(), modelos.end(), antes);
        const QStringList limites = ArticleListQuery::LimitesDeTramos(modelos);
        partidas += limites.isEmpty() ? 0 : 1;
        std::vector<std::vector<QString>> tramos(size_t(limites.size() + 1));
        std::vector<QString> todas;
        for (const QString& m : modelos) {
            // As the statement takes a stretch: the names after the last
            // limit and up to its own.
            size_t t = 0;
            while (t < size_t(limites.size()) && antes(limites[qsizetype(t)], m))
                ++t;
            for (const QString& a : articulos) {
                const QString fila = QStringLiteral("Marca ") + m + QLatin1Char(' ') + a;
                tramos[t].push_back(fila);
                todas.push_back(fila);
            }
        }
        std::vector<QString> leidas;
        for (std::vector<QString>& t : tramos) {
            std::stable_sort(t.begin(), t.end(), antes);
            leidas.insert(leidas.end(), t.begin(), t.end());
        }
        std::stable_sort(todas.begin(), todas.end(), antes);
        auto mostrar = [](const QStringList& l) {
            return l.join(QLatin1Char('|')).replace(QChar(1), QStringLiteral("^A")).toStdString();
        };
        ASSERT_TRUE(std::equal(leidas.begin(), leidas.end(), todas.begin(), todas.end(),
                               [](const QString& x, const QString& y) { return !antes(x, y) && !antes(y, x); }))
            << mostrar(modelos) << " / " << mostrar(limites);
    }
    EXPECT_GT(partidas, 1000);
}

}  // namespace
