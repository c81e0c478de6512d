/*
 * Runs the statements ArticleListQuery builds against a catalog database and checks the rows,
 * columns and order they give. It then tests the query's text helpers and its splitting of a
 * name-ordered list into stretches. The fixture creates one catalog per suite from
 * ArticleCatalogScript, and each test gets a transaction that TearDown rolls back, so no case sees
 * another's changes. A filter is built into SQL with named parameters and opened on m_qry; results
 * are compared as sorted article ids, one per row, so rows duplicated by joins count. The last
 * test builds throwaway catalogs in two character sets to compare stretched reading with one whole
 * statement.
 */
#include "ArticleCatalogFixture.h"
#include "ArticleListQuery.h"
#include "CatalogDatabase.h"
#include "CatalogSchema.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"
#include "RecorridoListado.h"
#include "TempDir.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

using F = ArticleListFilter;

// One result row reduced to the two columns the tests compare: article id and the combined display
// name.
struct Row {
    int id;
    QString nombre;  // NOMBRECOMPLETO
};

class ArticleListQueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Created and filled once for the whole suite; the per-test rollback keeps its contents
        // the same for every test.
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
        // The query is closed first because it runs in the transaction being rolled back.
        m_tr->Rollback();
    }

    // Runs the filter's statement; the query stays open on its first row.
    std::vector<Row> run(const F& f)
    {
        // Build yields the SQL text together with its name-value parameters, which is all that is
        // needed to run it.
        const BoundStatement st = ArticleListQuery(f).Build();
        // Closing before SetSQL lets run be called several times in one test on the same query
        // object.
        m_qry.Close();
        m_qry.SetSQL(st.sql);
        // Every filter value reaches the engine through a named parameter; the SQL text carries
        // none of them, as TypedValuesAreBoundNeverWritten checks.
        for (const auto& [name, value] : st.params)
            m_qry.ParamByName(name).SetValue(value);
        m_qry.Open();
        std::vector<Row> rows;
        for (; !m_qry.Eof(); m_qry.Next())
            rows.push_back({m_qry.FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger(),
                            m_qry.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString()});
        // Going back to the first row lets callers read other columns of row 0 and step on with
        // Next, as RowsCarryNamesSymbolsAndPrices and OrderingFollowsTheChoice do.
        m_qry.First();
        return rows;
    }
    std::vector<int> ids(const F& f)
    {
        std::vector<int> out;
        for (const Row& r : run(f))
            out.push_back(r.id);
        // Sorting makes the comparison independent of the statement's ordering while keeping
        // duplicate ids.
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::unique_ptr<CatalogDatabase> s_catalog;
    std::unique_ptr<TIBTransaction> m_tr;
    // A single query object is reused by every run call; after run its current row is the first
    // row of the latest result.
    TIBQuery m_qry;
};

// Reset in TearDownTestSuite, so the catalog is closed when the suite ends rather than at program
// exit.
std::unique_ptr<CatalogDatabase> ArticleListQueryTest::s_catalog;

struct FilterCase {
    const char* name;
    std::function<void(F&)> set;
    std::vector<int> expected;  // article ids, one per row, ascending
};

TEST_F(ArticleListQueryTest, EachFilterSelectsTheRowsOfItsCondition)
{
    // Expected ids refer to the articles of the catalog the script builds. Repeated ids are rows
    // multiplied by the application or part-number joins, so a count of repeats is part of each
    // expectation.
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
        // A fresh filter for each case, so that no setting carries over from one case to the next.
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
    // With a vehicle brand, the name column joins vehicle brand, model and article name, one row
    // per application of that brand, here in name order.
    std::vector<Row> rows = run(f);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].nombre, QStringLiteral("FORD FOCUS 1.6 FILTRO ACEITE"));
    EXPECT_EQ(rows[1].nombre, QStringLiteral("FORD KA FILTRO ACEITE"));
    EXPECT_EQ(m_qry.FieldByName(QStringLiteral("SIMBOL_OFERTA")).AsString(), QStringLiteral("$"));
    // AsScaled(4) reads the value as an integer with four decimals, so 1210000 is 121.0000;
    // PRECIO_COMPRA at two decimals gives 5000, that is 50.00.
    EXPECT_EQ(m_qry.FieldByName(QStringLiteral("PV_FINAL1")).AsScaled(4), 1210000);
    EXPECT_EQ(m_qry.FieldByName(QStringLiteral("PRECIO_COMPRA")).AsScaled(2), 5000);
    // Positions are pinned as well as names: with vehicle joins CODIGO is field 7 and
    // NOMBRECOMPLETO field 34; without them NOMBRECOMPLETO is field 30, so four fewer columns
    // precede it.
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
    // Rows come in code order, so this table is walked in step with m_qry; symbols are compared
    // after trimming, so a padded blank cell reads as empty.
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
        // Without vehicle joins the part-number columns hold fixed fillers, "0" and a single
        // blank, in every row.
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("NUMERO")).AsString(), QStringLiteral("0"));
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("NP_DESCRIPCION")).AsString(), QStringLiteral(" "));
        EXPECT_EQ(m_qry.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString(),
                  m_qry.FieldByName(QStringLiteral("ARTICULO")).AsString());
        m_qry.Next();
    }
}

TEST_F(ArticleListQueryTest, OrderingFollowsTheChoice)
{
    // Setting buscar with no entries only switches the vehicle joins on, as the filter table
    // shows, so the same articles are ordered by their combined names.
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
    // run leaves the query on its first row, so this loop reads every row's MARCA in the
    // statement's order.
    run(f);
    QStringList brands;
    for (; !m_qry.Eof(); m_qry.Next())
        brands << m_qry.FieldByName(QStringLiteral("MARCA")).AsString();
    EXPECT_EQ(brands, (QStringList{"BOSCH", "BOSCH", "FRAM", "FRAM"}));
}

TEST(ArticleListQueryText, TypedValuesAreBoundNeverWritten)
{
    // A code that would break out of a quoted literal, two dates, a sub-category id and a search
    // entry are all set; none of their values may show up in the SQL text.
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
    // No IN list either; sub-categories come from get_rubropadreconhijos joined with the bound
    // :id_rubro, not from ids written into the text.
    EXPECT_FALSE(st.sql.contains(QStringLiteral(" in "), Qt::CaseInsensitive)) << st.sql.toStdString();
    EXPECT_TRUE(st.sql.contains(QStringLiteral("inner join get_rubropadreconhijos(:id_rubro)"))) << st.sql.toStdString();
    // With an entry, the vehicle joins are inner joins.
    EXPECT_FALSE(st.sql.contains(QStringLiteral("left join"))) << st.sql.toStdString();
}

TEST(ArticleListQueryText, WordsAndModelItems)
{
    // Blanks, CR and LF all split words, and empty pieces are dropped, so text of blanks and line
    // breaks alone gives an empty list.
    EXPECT_EQ(ArticleListQuery::SepararPalabras(QStringLiteral("  uno  dos\r\ntres\n")),
              (QStringList{"uno", "dos", "tres"}));
    EXPECT_TRUE(ArticleListQuery::SepararPalabras(QStringLiteral(" \n ")).isEmpty());
    // Outside quotes, blanks and tabs separate items; inside quotes, runs of blanks are kept. A
    // doubled quote inside stands for one quote, and an unclosed quote runs to the end of the
    // text.
    EXPECT_EQ(ArticleListQuery::ElementosModelo(QStringLiteral(" \"GOL  1.6\"\tKA \"di\"\"x\" ")),
              (QStringList{"GOL  1.6", "KA", "di\"x"}));
    EXPECT_EQ(ArticleListQuery::ElementosModelo(QStringLiteral("\"sin cierre")), (QStringList{"sin cierre"}));
}

TEST(ArticleListQueryText, StretchesOfModelNamesKeepInterleavingNamesTogether)
{
    // Names as the database sorts them; the limits end each stretch but the last.
    const struct {
        // Each case gives names in the engine's order and the expected limits; every limit is the
        // last name of its stretch, and the names after the final limit form the last stretch.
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
        // A control character right after the name: "A<TAB>B ..." rows come
        // before "A ..." rows, whether the engine puts the name "A" before
        // "A<TAB>B" (a single-byte catalog) or after it (UTF-8).
        {{"A", "A\tB", "C"}, {"A\tB"}},
        {{"A\tB", "A", "C"}, {"A"}},
        {{"Gol", "Gol\x01", "Gol\tX", "Gol Trend", "GolA", "Uno"}, {"Gol Trend", "GolA"}},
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
    // All 2501 names begin with "FH", so no cut is allowed, and the list stays one stretch with no
    // limit.
    EXPECT_TRUE(ArticleListQuery::LimitesDeTramos(empiezanIgual).isEmpty());
    // For 2500 unrelated names the limits fall at indexes 0, 1, 3, 7 and so on up to 2047, each
    // 2^k - 1; the 452 names after N2047 make the last stretch.
    EXPECT_EQ(ArticleListQuery::LimitesDeTramos(sueltos),
              (QStringList{"N0000", "N0001", "N0003", "N0007", "N0015", "N0031", "N0063", "N0127", "N0255", "N0511",
                           "N1023", "N2047"}));
}

// A catalog's tables and indexes in a character set of its own, with a
// brand and a category for its articles.
struct CatalogoEn {
    TempDir dir;
    TIBDatabase db;
    TIBTransaction tr{&db};

    explicit CatalogoEn(const QString& juego)
    {
        db.SetDatabaseName(dir.file(QStringLiteral("catalogo.fdb")));
        db.Params() = TestDatabase::params();
        db.CreateDatabase(8192, juego);
        for (const CatalogScript& script : CatalogScripts()) {
            if (!script.name.startsWith(QLatin1String("01")) && !script.name.startsWith(QLatin1String("02")))
                continue;
            TIBScript s;
            s.SetDatabase(&db);
            s.SetTransaction(&tr);
            s.SetScript(script.text);
            s.ExecuteScript();
        }
        // Committing only when a transaction is active lets the following StartTransaction begin
        // from an idle state, whatever the scripts left behind.
        if (tr.InTransaction())
            tr.Commit();
        tr.StartTransaction();
        Ejecutar(QStringLiteral("insert into marca (id_marca, nombre, excluir) values (1, 'BOSCH', 'N')"), {});
        Ejecutar(QStringLiteral("insert into rubro (id_rubro, codigo, id_padre, nombre, excluir)"
                                " values (1, 101, -1, 'Motor', 'N')"), {});
        tr.Commit();
    }
    void Ejecutar(const QString& sql, const std::vector<std::pair<QString, QVariant>>& valores)
    {
        // Statements are cached by their text, so a statement run thousands of times in the
        // stretches test is set up once and only its parameters change.
        std::unique_ptr<TIBQuery>& q = preparadas[sql];
        if (!q) {
            q = std::make_unique<TIBQuery>();
            q->SetTransaction(&tr);
            q->SetSQL(sql);
        }
        for (const auto& [n, v] : valores)
            q->ParamByName(n).SetValue(v);
        q->ExecSQL();
    }
    // Owns the cached queries, keyed by SQL text and each bound to tr.
    std::map<QString, std::unique_ptr<TIBQuery>> preparadas;
    // The list's name of every row in its order and, apart, the rows (name
    // and article) sorted.
    std::pair<QStringList, QStringList> Leer(const BoundStatement& st)
    {
        TIBQuery q;
        q.SetTransaction(&tr);
        q.SetSQL(st.sql);
        for (const auto& [n, v] : st.params)
            q.ParamByName(n).SetValue(v);
        QStringList nombres, filas;
        for (q.Open(); !q.Eof(); q.Next()) {
            // Names that differ only in trailing blanks are one name to the engine.
            QString nombre = q.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString();
            while (nombre.endsWith(QLatin1Char(' ')))
                nombre.chop(1);
            nombres << nombre;
            // Joining name and id with '|' and then sorting compares the two readings as
            // collections of rows, apart from their order.
            filas << nombre + QLatin1Char('|') + q.FieldByName(QStringLiteral("ID_ARTICULO")).AsString();
        }
        filas.sort();
        return {nombres, filas};
    }
};

TEST(ArticleListStretches, ReadOneAfterAnotherTheyGiveTheEnginesSortOfTheWholeList)
{
    // Vehicle brands of random model names up to three characters long of
    // blanks, control characters and letters, so that names begin one
    // another; every model applies to the same articles. In the program's
    // character set and in UTF-8, which sort and compare such names
    // differently. The rows of the stretches, read one after another, come
    // in the engine's own order of the whole list (its statement without
    // plan or stretches).
    QStringList nombres{QString()};
    // Builds every name of up to three characters over blank, the control character 1, tab, '!'
    // and 'A', starting from the empty name: 1 + 5 + 25 + 125 = 156 names.
    for (int largo = 0; largo < 3; ++largo)
        for (const QString& n : QStringList(nombres))
            if (n.size() == largo)
                for (const QChar c : {QChar(u' '), QChar(1), QChar(u'\t'), QChar(u'!'), QChar(u'A')})
                    nombres << n + c;
    const QStringList articulos{QString(), QStringLiteral(" "), QStringLiteral("\x01"), QStringLiteral("A"),
                                QStringLiteral("A \x01"), QStringLiteral("\tB")};
    unsigned azar = 7;
    // A linear congruential generator with a fixed seed, so every run gets the same brands; (azar
    // >> 16) % n gives a value from 0 to n - 1.
    auto siguiente = [&azar](int n) {
        azar = azar * 1103515245u + 12345u;
        return int((azar >> 16) % unsigned(n));
    };
    // The first brand holds the "A", "A<TAB>B", "C" names checked in the stretches table; the
    // other 149 get 2 to 8 random models each, repeats possible.
    std::vector<QStringList> marcas{{QStringLiteral("A"), QStringLiteral("A\tB"), QStringLiteral("C")}};
    while (marcas.size() < 150) {
        QStringList modelos;
        for (int m = 2 + siguiente(7); m > 0; --m)
            modelos << nombres[siguiente(int(nombres.size()))];
        marcas.push_back(modelos);
    }
    auto mostrar = [](QString s) {
        return s.replace(QChar(1), QStringLiteral("^A")).replace(QLatin1Char('\t'), QStringLiteral("^I")).toStdString();
    };
    for (const QString& juego : {QStringLiteral("ISO8859_1"), QStringLiteral("UTF8")}) {
        SCOPED_TRACE(juego.toStdString());
        // Each character set gets a new database in a temporary folder of its own.
        CatalogoEn c(juego);
        c.tr.StartTransaction();
        // Articles get ids from 100 upward, each with a code equal to its id; their names mix
        // blanks, the control character and tab.
        for (int i = 0; i < int(articulos.size()); ++i)
            c.Ejecutar(QStringLiteral("insert into articulo (id_articulo, nombre, nombre_corto, codigo, id_marca,"
                                      " id_rubro, id_proveedor, excluir) values (:id, :nombre, 'X', :id, 1, 1, 1, 'N')"),
                       {{QStringLiteral("id"), 100 + i}, {QStringLiteral("nombre"), articulos[i]}});
        // Model and application ids are taken with a pre-increment, so the first ones are 101.
        // Every model gets one application per article, so a brand with k models lists 6k rows.
        int modelo = 100, aplicacion = 100;
        for (int b = 0; b < int(marcas.size()); ++b) {
            c.Ejecutar(QStringLiteral("insert into marcavehiculo (id_marcavehiculo, nombre) values (:id, 'Marca')"),
                       {{QStringLiteral("id"), 100 + b}});
            for (const QString& nombre : marcas[size_t(b)]) {
                c.Ejecutar(QStringLiteral("insert into modelo (id_modelo, nombre, id_marcavehiculo)"
                                          " values (:id, :nombre, :marca)"),
                           {{QStringLiteral("id"), ++modelo},
                            {QStringLiteral("nombre"), nombre},
                            {QStringLiteral("marca"), 100 + b}});
                for (int i = 0; i < int(articulos.size()); ++i)
                    c.Ejecutar(QStringLiteral("insert into aplicacion_articulo (id_aplicacion_articulo, id_articulo,"
                                              " id_modelo) values (:id, :articulo, :modelo)"),
                               {{QStringLiteral("id"), ++aplicacion},
                                {QStringLiteral("articulo"), 100 + i},
                                {QStringLiteral("modelo"), modelo}});
            }
        }
        c.tr.Commit();
        c.tr.StartTransaction();
        // Each query is handed to Preparar before it is built; afterwards PorTramos tells whether
        // it was set to read by stretches.
        TRecorridoListado recorrido(&c.db, &c.tr);
        int partidas = 0;
        for (int b = 0; b < int(marcas.size()); ++b) {
            F f;
            f.marcaVehiculo = true;
            f.idMarcaVehiculo = 100 + b;
            f.orden = F::Orden::Nombre;
            ArticleListQuery tramos(f);
            recorrido.Preparar(tramos);
            // Counting the brands read by stretches ensures the comparison really exercises that
            // path: more than 100 of the 150 must use it.
            partidas += tramos.PorTramos() ? 1 : 0;
            const auto leidas = c.Leer(tramos.Build());
            // A fresh ArticleListQuery that never went through Preparar gives the reference
            // reading.
            const auto todas = c.Leer(ArticleListQuery(f).Build());
            // First the sequence of names must match exactly, order included; then the sorted
            // name|id pairs must match too, so no row is lost, doubled or moved between names.
            ASSERT_EQ(mostrar(leidas.first.join(QLatin1Char('|'))), mostrar(todas.first.join(QLatin1Char('|'))))
                << mostrar(marcas[size_t(b)].join(QLatin1Char('|')));
            ASSERT_EQ(leidas.second, todas.second);
        }
        EXPECT_GT(partidas, 100);
        c.tr.Commit();
    }
}

}  // namespace
