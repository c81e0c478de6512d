// The article list's walks (the ordering index walked, the joined rows looked
// up for each article in turn) and its named subtree categories must give
// the rows of the plain statement, in its order: checked on a demo catalog
// for a table of filters, under each ordering. Rows that tie on the ordering
// column come in no defined order, so within a run of equal keys the rows
// are compared as a multiset.

#include "ArticleListQuery.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "RecorridoListado.h"
#include "TempDir.h"
#include "TestDatabase.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using F = ArticleListFilter;

struct Resultado {
    std::vector<QString> claves;  // the ordering column, row by row
    std::vector<QString> filas;   // every column of the row
};

class ArticleListWalkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(MAKE_CATALOG),
                {QStringLiteral("--output"), s_dir->file(QStringLiteral("demo")), QStringLiteral("--articles"),
                 QStringLiteral("3000")});
        if (!p.waitForFinished(120000))
            p.kill();
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        s_db = std::make_unique<TIBDatabase>();
        s_db->SetDatabaseName(s_dir->file(QStringLiteral("demo/datos/catalogo.fdb")));
        s_db->Params() = TestDatabase::params();
        s_db->Open();
        s_tr = std::make_unique<TIBTransaction>(s_db.get());
        s_tr->StartTransaction();
    }
    static void TearDownTestSuite()
    {
        s_tr.reset();
        s_db.reset();
        s_dir.reset();
    }

    static Resultado leer(const BoundStatement& st, const char* clave)
    {
        TIBQuery q;
        q.SetDatabase(s_db.get());
        q.SetTransaction(s_tr.get());
        q.SetSQL(st.sql);
        for (const auto& [nombre, valor] : st.params)
            q.ParamByName(nombre).SetValue(valor);
        q.Open();
        Resultado r;
        for (; !q.Eof(); q.Next()) {
            QStringList campos;
            for (int i = 0; i < q.FieldCount(); ++i)
                campos << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString());
            r.filas.push_back(campos.join(QChar(0x1f)));
            r.claves.push_back(clave ? q.FieldByName(QString::fromLatin1(clave)).AsString() : QString());
        }
        return r;
    }

    // Same keys in the same order; the same rows within each run of equal keys.
    static void comparar(const Resultado& esperado, const Resultado& obtenido, const std::string& que)
    {
        ASSERT_EQ(esperado.claves, obtenido.claves) << que;
        auto ordenadas = [](const Resultado& r) {
            std::vector<std::pair<QString, QString>> v;
            for (size_t i = 0; i < r.filas.size(); ++i)
                v.emplace_back(r.claves[i], r.filas[i]);
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_TRUE(ordenadas(esperado) == ordenadas(obtenido)) << que;
    }

    static std::unique_ptr<TempDir> s_dir;
    static std::unique_ptr<TIBDatabase> s_db;
    static std::unique_ptr<TIBTransaction> s_tr;
};

std::unique_ptr<TempDir> ArticleListWalkTest::s_dir;
std::unique_ptr<TIBDatabase> ArticleListWalkTest::s_db;
std::unique_ptr<TIBTransaction> ArticleListWalkTest::s_tr;

struct Caso {
    const char* nombre;
    std::function<void(F&)> poner;
};

void marcaVehiculo(F& f, int id)
{
    f.marcaVehiculo = true;
    f.idMarcaVehiculo = id;
}
void numeroPieza(F& f, const char* texto)
{
    f.numeroPieza = true;
    f.numeroPiezaTexto = QString::fromLatin1(texto);
}
void subRubros(F& f, int id)
{
    f.rubro = true;
    f.subRubros = true;
    f.idRubro = id;
}

TEST_F(ArticleListWalkTest, WalksAndNamedCategoriesGiveThePlainStatementsRowsInItsOrder)
{
    const std::vector<Caso> casos{
        {"no filter", [](F&) {}},
        {"vehicle brand with many applications", [](F& f) { marcaVehiculo(f, 1); }},
        {"vehicle brand with few applications", [](F& f) { marcaVehiculo(f, 12); }},
        {"vehicle brand without applications", [](F& f) { marcaVehiculo(f, 999); }},
        {"model", [](F& f) { f.modelo = true; f.modeloTexto = QStringLiteral("Palio"); }},
        {"model box empty (outer joins)", [](F& f) { f.modelo = true; }},
        {"application description", [](F& f) { f.descAplicacion = true; f.descAplicacionTexto = QStringLiteral("izquierdo"); }},
        {"Buscar", [](F& f) { f.buscar = true; f.buscarEntradas = {QStringLiteral("Fiat")}; }},
        {"Buscar with no entry (outer joins)", [](F& f) { f.buscar = true; }},
        {"part number, common", [](F& f) { numeroPieza(f, "OE7"); }},
        {"part number, one", [](F& f) { numeroPieza(f, "OE723680"); }},
        {"part number box empty", [](F& f) { numeroPieza(f, ""); }},
        {"category subtree", [](F& f) { subRubros(f, 1); }},
        {"category subtree of a leaf", [](F& f) { subRubros(f, 3); }},
        {"category subtree of id 0 (no condition)", [](F& f) { subRubros(f, 0); }},
        {"one category", [](F& f) { f.rubro = true; f.idRubro = 3; }},
        {"brand", [](F& f) { f.marca = true; f.idMarca = 2; }},
        {"offers", [](F& f) { f.oferta = true; }},
        {"news", [](F& f) {
             f.novedad = true;
             f.novedadDesde = QDate(2000, 1, 1);
             f.novedadHasta = QDate(2100, 1, 1);
         }},
        {"discontinued", [](F& f) { f.discontinuos = true; }},
        {"code", [](F& f) { f.codigo = true; f.codigoTexto = QStringLiteral("K00"); }},
        {"Contención", [](F& f) { f.contencion = true; f.contencionTexto = QStringLiteral("Juntas"); }},
        {"vehicle brand and subtree", [](F& f) { marcaVehiculo(f, 1); subRubros(f, 1); }},
        {"vehicle brand and part number", [](F& f) { marcaVehiculo(f, 1); numeroPieza(f, "OE"); }},
        {"brand and news", [](F& f) {
             f.marca = true;
             f.idMarca = 2;
             f.novedad = true;
             f.novedadDesde = QDate(2000, 1, 1);
             f.novedadHasta = QDate(2100, 1, 1);
         }},
        {"subtree, part number and offers", [](F& f) { subRubros(f, 1); numeroPieza(f, "OE7"); f.oferta = true; }},
    };
    const std::pair<F::Orden, const char*> ordenes[] = {
        {F::Orden::Codigo, "CODIGO"}, {F::Orden::Nombre, "NOMBRECOMPLETO"}, {F::Orden::Marca, "MARCA"},
        {F::Orden::Ninguno, nullptr}};
    int recorridos = 0, elegidos = 0, filas = 0;
    for (const Caso& c : casos) {
        for (const auto& [orden, clave] : ordenes) {
            F f;
            c.poner(f);
            f.orden = orden;
            const std::string que = std::string(c.nombre) + ", order " + std::to_string(int(orden));
            const Resultado plano = leer(ArticleListQuery(f).Build(), clave);
            filas += int(plano.filas.size());

            // As the window runs it: categories named, walk when it pays.
            ArticleListQuery elegida(f);
            TRecorridoListado(s_db.get(), s_tr.get()).Preparar(elegida);
            const BoundStatement st = elegida.Build();
            elegidos += st.sql.contains(QStringLiteral(" PLAN ")) ? 1 : 0;
            comparar(plano, leer(st, clave), que + " (as chosen)");

            // The walk whenever there is one, whatever the count says.
            if (elegida.RecorridoPosible()) {
                elegida.Recorrer(true);
                const BoundStatement recorrido = elegida.Build();
                ASSERT_TRUE(recorrido.sql.contains(QStringLiteral(" PLAN JOIN ("))) << que;
                comparar(plano, leer(recorrido, clave), que + " (walk)");
                ++recorridos;
            }
        }
    }
    // The table reaches every kind of walk and both choices.
    EXPECT_GE(recorridos, 30);
    EXPECT_GT(elegidos, 5);
    EXPECT_LT(elegidos, recorridos);
    EXPECT_GT(filas, 10000);
}

TEST_F(ArticleListWalkTest, TheCatalogsIndexesAreFoundByWhatTheyIndex)
{
    const IndicesCatalogo ix = TRecorridoListado::LeerIndices(s_db.get(), s_tr.get());
    EXPECT_EQ(ix.articuloCodigo, QStringLiteral("IDX_ARTICULO_CODIGO"));
    EXPECT_EQ(ix.articuloNombre, QStringLiteral("IDX_ARTICULO_NOMBRE"));
    EXPECT_EQ(ix.marcaNombre, QStringLiteral("IDX_MARCA_NOMBRE"));
    EXPECT_EQ(ix.marcaClave, QStringLiteral("PK_MARCA"));
    EXPECT_EQ(ix.aplicacionArticulo, QStringLiteral("IDX_APLICACION_ARTICULO"));
    EXPECT_TRUE(ix.nombreOrdenaComoCast);

    // A catalog without the name indexes: "Marca" and "Nombre" are sorted
    // by the engine as before, with the column position of the name.
    IndicesCatalogo sinNombres = ix;
    sinNombres.articuloNombre.clear();
    sinNombres.marcaNombre.clear();
    F f;
    f.orden = F::Orden::Marca;
    ArticleListQuery marca(f);
    marca.UsarIndices(sinNombres);
    EXPECT_FALSE(marca.RecorridoPosible());
    f.orden = F::Orden::Nombre;
    ArticleListQuery nombre(f);
    nombre.UsarIndices(sinNombres);
    EXPECT_TRUE(nombre.Build().sql.endsWith(QStringLiteral(" Order by 31")));
    nombre.UsarIndices(ix);
    EXPECT_TRUE(nombre.Build().sql.endsWith(QStringLiteral(" Order by a.nombre")));
}

}  // namespace
