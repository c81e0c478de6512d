// The article list's statements (inner joins where the conditions or the
// schema allow them, the ordering index walked, the joined rows looked up
// for each article in turn, the rows of a filter's index sorted, named
// subtree categories) must give the rows of
// the statement with outer vehicle joins, in its order: checked for a table
// of filters under each ordering, on a demo catalog and on a copy of it made
// as a distributor's catalog may be, without the keys that tie applications
// to models and models to vehicle brands and with ids that name nothing.
// Rows that tie on the ordering column come in no defined order, so within a
// run of equal keys the rows are compared as a multiset.

#include "ArticleListQuery.h"
#include "CatalogoDemo.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"
#include "RecorridoListado.h"
#include "TempDir.h"
#include "TestDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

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
        ASSERT_EQ(HacerCatalogoDemo(QStringLiteral(MAKE_CATALOG), s_dir->file(QStringLiteral("demo")),
                                    {QStringLiteral("--articles"), QStringLiteral("3000")}),
                  QString());
        const QString demo = s_dir->file(QStringLiteral("demo/datos/catalogo.fdb"));
        const QString huerfanos = s_dir->file(QStringLiteral("huerfanos.fdb"));
        ASSERT_TRUE(QFile::copy(demo, huerfanos));
        s_catalogos[0].Abrir(demo);
        s_catalogos[1].Abrir(huerfanos);
        s_catalogos[1].Ejecutar(kSinClavesDeVehiculos);
        for (Catalogo& c : s_catalogos)
            c.Ejecutar(kMuchosModelos);
    }
    static void TearDownTestSuite()
    {
        for (Catalogo& c : s_catalogos)
            c.Cerrar();
        s_dir.reset();
    }

    // The keys that tie applications to models and models to vehicle brands
    // dropped (plain indexes instead), then an application whose model is
    // missing, one without a model and a model whose vehicle brand is
    // missing, with applications.
    static constexpr const char* kSinClavesDeVehiculos = R"SQL(
ALTER TABLE APLICACION_ARTICULO DROP CONSTRAINT FK_APLICACION_ARTICULO_MODELO;
ALTER TABLE MODELO DROP CONSTRAINT FK_MODELO_MARCAVEHICULO;
ALTER TABLE APLICACION_ARTICULO ALTER ID_MODELO DROP NOT NULL;
CREATE INDEX IDX_APLICACION_MODELO ON APLICACION_ARTICULO (ID_MODELO);
CREATE INDEX IDX_MODELO_MARCAVEHICULO ON MODELO (ID_MARCAVEHICULO);
INSERT INTO MODELO (ID_MODELO, NOMBRE, DESCRIPCION, ID_MARCAVEHICULO) VALUES (9001, 'Palio sin marca', NULL, 999);
INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO, DESCRIPCION)
  SELECT 900000 + ID_ARTICULO, ID_ARTICULO, 9001, 'Frenos - lado izquierdo' FROM ARTICULO WHERE ID_ARTICULO <= 60;
INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO, DESCRIPCION)
  SELECT 910000 + ID_ARTICULO, ID_ARTICULO, 9999, 'Juntas - lado izquierdo' FROM ARTICULO WHERE ID_ARTICULO BETWEEN 40 AND 100;
INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO, DESCRIPCION)
  SELECT 920000 + ID_ARTICULO, ID_ARTICULO, NULL, 'Motor - lado izquierdo' FROM ARTICULO WHERE ID_ARTICULO BETWEEN 90 AND 120;
INSERT INTO MARCAVEHICULO (ID_MARCAVEHICULO, NOMBRE) VALUES (13, 'Prueba');
INSERT INTO MODELO (ID_MODELO, NOMBRE, DESCRIPCION, ID_MARCAVEHICULO) VALUES (9101, 'Gol', NULL, 13);
INSERT INTO MODELO (ID_MODELO, NOMBRE, DESCRIPCION, ID_MARCAVEHICULO) VALUES (9102, 'Gol M', NULL, 13);
INSERT INTO MODELO (ID_MODELO, NOMBRE, DESCRIPCION, ID_MARCAVEHICULO) VALUES (9103, 'Gol ', NULL, 13);
INSERT INTO MODELO (ID_MODELO, NOMBRE, DESCRIPCION, ID_MARCAVEHICULO) VALUES (9104, 'Golf', NULL, 13);
INSERT INTO MODELO (ID_MODELO, NOMBRE, DESCRIPCION, ID_MARCAVEHICULO) VALUES (9105, 'Palio', NULL, 13);
INSERT INTO MODELO (ID_MODELO, NOMBRE, DESCRIPCION, ID_MARCAVEHICULO) VALUES (9106, 'Uno', NULL, 13);
INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO, DESCRIPCION)
  SELECT 1000000 * (M.ID_MODELO - 9100) + A.ID_ARTICULO, A.ID_ARTICULO, M.ID_MODELO, 'todos los modelos'
  FROM ARTICULO A CROSS JOIN MODELO M WHERE A.ID_ARTICULO <= 300 AND M.ID_MARCAVEHICULO = 13;
COMMIT;
)SQL";

    // A vehicle brand of more than 2,000 models: one name that begins a
    // thousand others and a name that sorts before it though it begins with
    // it (a control character after the blank), names that begin nothing,
    // two equal names, an empty and a blank one; an application or two each.
    static constexpr const char* kMuchosModelos = R"SQL(
INSERT INTO MARCAVEHICULO (ID_MARCAVEHICULO, NOMBRE) VALUES (14, 'Muchos');
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
BEGIN
  INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (20000, 'A', 14);
  INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (20001, 'A ' || ASCII_CHAR(1), 14);
  INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (20002, 'C', 14);
  INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (20003, 'C', 14);
  INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (20004, '', 14);
  INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (20005, ' ', 14);
  WHILE (I < 1000) DO BEGIN
    INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (21000 + :I, 'A ' || LPAD(:I, 4, '0'), 14);
    INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (22000 + :I, 'B' || LPAD(:I, 4, '0'), 14);
    I = I + 1;
  END
  INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO, DESCRIPCION)
    SELECT 3000000 + M.ID_MODELO, 1 + MOD(M.ID_MODELO * 7, 3000), M.ID_MODELO, 'muchos' FROM MODELO M
    WHERE M.ID_MARCAVEHICULO = 14;
  INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO, DESCRIPCION)
    SELECT 4000000 + M.ID_MODELO, 1 + MOD(M.ID_MODELO * 13, 3000), M.ID_MODELO, NULL FROM MODELO M
    WHERE M.ID_MARCAVEHICULO = 14 AND MOD(M.ID_MODELO, 3) = 0;
END^
SET TERM ; ^
COMMIT;
)SQL";

    struct Catalogo {
        std::unique_ptr<TIBDatabase> db;
        std::unique_ptr<TIBTransaction> tr;

        void Abrir(const QString& archivo)
        {
            db = std::make_unique<TIBDatabase>();
            db->SetDatabaseName(archivo);
            db->Params() = TestDatabase::params();
            db->Open();
            tr = std::make_unique<TIBTransaction>(db.get());
            tr->StartTransaction();
        }
        void Ejecutar(const char* script)
        {
            tr->Commit();
            TIBScript s;
            s.SetDatabase(db.get());
            s.SetTransaction(tr.get());
            s.SetScript(script);
            s.ExecuteScript();
            if (tr->InTransaction())
                tr->Commit();
            tr->StartTransaction();
        }
        void Cerrar()
        {
            tr.reset();
            db.reset();
        }
    };

    static Resultado leer(const Catalogo& c, const BoundStatement& st, const char* clave)
    {
        TIBQuery q;
        q.SetDatabase(c.db.get());
        q.SetTransaction(c.tr.get());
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
    // The demo catalog and its copy without the vehicle keys.
    static Catalogo s_catalogos[2];
};

std::unique_ptr<TempDir> ArticleListWalkTest::s_dir;
ArticleListWalkTest::Catalogo ArticleListWalkTest::s_catalogos[2];

// The statement with the three vehicle joins as outer joins: what the list
// must show on any catalog.
BoundStatement conJoinsExternos(BoundStatement st)
{
    for (const char* tabla : {" aplicacion_articulo ap ", " modelo m ", " marcavehiculo mv "})
        st.sql.replace(QStringLiteral(" inner join") + QLatin1String(tabla), QStringLiteral(" left join") + QLatin1String(tabla));
    return st;
}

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
        {"vehicle brand whose model names begin alike", [](F& f) { marcaVehiculo(f, 13); }},
        {"vehicle brand of more than 2,000 models", [](F& f) { marcaVehiculo(f, 14); }},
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
    for (const int n : {0, 1}) {
        const Catalogo& catalogo = s_catalogos[n];
        const std::string cual = n == 0 ? "demo catalog: " : "catalog without vehicle keys: ";
        int recorridos = 0, elegidos = 0, ordenados = 0, filas = 0, sinVehiculo = 0, porTramos = 0, enteras = 0;
        std::set<int> fuentes;
        for (const Caso& c : casos) {
            for (const auto& [orden, clave] : ordenes) {
                F f;
                c.poner(f);
                f.orden = orden;
                const std::string que = cual + c.nombre + ", order " + std::to_string(int(orden));
                const BoundStatement plana = ArticleListQuery(f).Build();
                const Resultado esperado = leer(catalogo, conJoinsExternos(plana), clave);
                filas += int(esperado.filas.size());
                if ((f.modelo && !f.modeloTexto.isEmpty()) || f.descAplicacion)
                    for (const QString& fila : esperado.filas)
                        sinVehiculo += fila.split(QChar(0x1f)).value(32) == QStringLiteral("<null>") ? 1 : 0;
                comparar(esperado, leer(catalogo, plana, clave), que + " (plain)");

                // As the window runs it: categories named, walk when it pays.
                ArticleListQuery elegida(f);
                TRecorridoListado(catalogo.db.get(), catalogo.tr.get()).Preparar(elegida);
                const BoundStatement st = elegida.Build();
                elegidos += st.sql.contains(QStringLiteral(" PLAN ")) ? 1 : 0;
                porTramos += st.sql.contains(QStringLiteral(" union all")) ? 1 : 0;
                comparar(esperado, leer(catalogo, st, clave), que + " (as chosen)");
                // Read whole ("Último", an export): one sort where stretches were chosen.
                const BoundStatement entera = elegida.BuildWhole();
                if (st.sql.contains(QStringLiteral(" union all"))) {
                    EXPECT_TRUE(entera.sql.contains(QStringLiteral(" PLAN SORT (JOIN ("))) << que;
                    EXPECT_FALSE(entera.sql.contains(QStringLiteral(" union all"))) << que;
                    comparar(esperado, leer(catalogo, entera, clave), que + " (whole read)");
                    ++enteras;
                } else {
                    EXPECT_EQ(entera.sql, st.sql) << que;
                }

                // The walk whenever there is one, whatever the count says.
                if (elegida.RecorridoPosible()) {
                    ArticleListQuery r(elegida);
                    r.PartirPorModelos({});
                    r.Recorrer(true);
                    const BoundStatement recorrido = r.Build();
                    ASSERT_TRUE(recorrido.sql.contains(QStringLiteral(" PLAN JOIN ("))) << que;
                    comparar(esperado, leer(catalogo, recorrido, clave), que + " (walk)");
                    ++recorridos;
                }
                // And each sort from a source its filters allow.
                for (const ArticleListQuery::Fuente fuente : elegida.FuentesPosibles()) {
                    ArticleListQuery r(elegida);
                    r.PartirPorModelos({});
                    r.OrdenarDesde(fuente);
                    const BoundStatement orden = r.Build();
                    ASSERT_TRUE(orden.sql.contains(QStringLiteral(" PLAN SORT (JOIN ("))) << que;
                    comparar(esperado, leer(catalogo, orden, clave), que + " (sort from a source)");
                    fuentes.insert(int(fuente));
                }
                ordenados += st.sql.contains(QStringLiteral(" PLAN SORT (JOIN (")) ? 1 : 0;
            }
        }
        // The table reaches every kind of walk and of source, and the
        // choice takes walks and sorts.
        EXPECT_GE(recorridos, 30) << cual;
        EXPECT_EQ(fuentes.size(), 6u) << cual;
        EXPECT_GT(elegidos, 5) << cual;
        EXPECT_GT(ordenados, 0) << cual;
        EXPECT_LT(ordenados, elegidos) << cual;
        EXPECT_GT(filas, 10000) << cual;
        // Every vehicle brand of the table ordered by "Nombre" is read in
        // stretches of its model names, but the one without models.
        EXPECT_EQ(porTramos, n == 0 ? 5 : 6) << cual;
        EXPECT_EQ(enteras, porTramos) << cual;
        // Only the copy has applications whose model or vehicle brand is
        // missing, and the model and description filters reach them.
        if (n == 0)
            EXPECT_EQ(sinVehiculo, 0);
        else
            EXPECT_GT(sinVehiculo, 0);
    }
}

TEST_F(ArticleListWalkTest, TheCatalogsIndexesAreFoundByWhatTheyIndex)
{
    const Catalogo& demo = s_catalogos[0];
    const IndicesCatalogo ix = TRecorridoListado::LeerIndices(demo.db.get(), demo.tr.get());
    EXPECT_EQ(ix.articuloCodigo, QStringLiteral("IDX_ARTICULO_CODIGO"));
    EXPECT_EQ(ix.articuloNombre, QStringLiteral("IDX_ARTICULO_NOMBRE"));
    EXPECT_EQ(ix.articuloRubro, QStringLiteral("IDX_ARTICULO_RUBRO"));
    EXPECT_EQ(ix.marcaNombre, QStringLiteral("IDX_MARCA_NOMBRE"));
    EXPECT_EQ(ix.marcaClave, QStringLiteral("PK_MARCA"));
    EXPECT_EQ(ix.aplicacionArticulo, QStringLiteral("IDX_APLICACION_ARTICULO"));
    EXPECT_EQ(ix.aplicacionModelo, QStringLiteral("IDX_APLICACION_MODELO"));
    EXPECT_EQ(ix.modeloMarcaVehiculo, QStringLiteral("IDX_MODELO_MARCAVEHICULO"));
    EXPECT_EQ(ix.articuloClave, QStringLiteral("PK_ARTICULO"));
    EXPECT_TRUE(ix.nombreOrdenaComoCast);
    EXPECT_TRUE(ix.aplicacionConModelo);
    EXPECT_TRUE(ix.modeloConMarcaVehiculo);
    const Catalogo& huerfanos = s_catalogos[1];
    const IndicesCatalogo sinClaves = TRecorridoListado::LeerIndices(huerfanos.db.get(), huerfanos.tr.get());
    EXPECT_FALSE(sinClaves.aplicacionConModelo);
    EXPECT_FALSE(sinClaves.modeloConMarcaVehiculo);
    EXPECT_EQ(sinClaves.aplicacionArticulo, QStringLiteral("IDX_APLICACION_ARTICULO"));
    EXPECT_EQ(sinClaves.aplicacionModelo, QStringLiteral("IDX_APLICACION_MODELO"));

    // Without an index of the applications by model a stretch would read
    // them all: "Nombre" under a vehicle brand is then sorted whole.
    F v;
    marcaVehiculo(v, 1);
    v.orden = F::Orden::Nombre;
    ArticleListQuery tramos(v);
    tramos.UsarIndices(ix);
    EXPECT_TRUE(tramos.TramosPosibles());
    IndicesCatalogo sinModelo = ix;
    sinModelo.aplicacionModelo.clear();
    tramos.UsarIndices(sinModelo);
    EXPECT_FALSE(tramos.TramosPosibles());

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
