/*
 * Exercises the catalog's stored procedures, computed columns, triggers and constraints against a
 * small fixture. Each test object holds its own CatalogDatabase. SetUp executes the fixture into
 * it and starts one transaction, and all helpers then read a column, visit rows, execute a
 * statement or call a procedure inside that transaction. Prices are compared as integers at a
 * fixed number of decimals, so no floating-point comparison is involved. The tests cover settings
 * columns, category trees, document numbering, equivalent parts, special discounts, price and
 * margin recomputation, large values and error texts.
 */
#include "CatalogDatabase.h"
#include "Field.h"
#include "IBError.h"
#include "IBQuery.h"
#include "IBStoredProc.h"

#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

namespace {

// A small catalog: a three-level branch, a second top category, a category
// that names itself as parent and two that point at each other; three
// brands; articles whose margins come from each level of the precedence.
const QByteArray kFixture = R"(
UPDATE CONFIGURACION SET DESCUENTO_1 = 10, DESCUENTO_2 = 5, DESCUENTO_3 = 0,
  MARGEN_LISTA_PRECIO_1 = 10, MARGEN_LISTA_PRECIO_2 = 20,
  MARGEN_LISTA_PRECIO_3 = 30, MARGEN_LISTA_PRECIO_4 = 40 WHERE ID_EMPRESA = 1;

INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE) VALUES (1, 100, -1, 'Motor');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE) VALUES (2, 110, 1, 'Filtros');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, MARGEN_PRECIO_LISTA_1, MARGEN_PRECIO_LISTA_2,
  MARGEN_PRECIO_LISTA_3, MARGEN_PRECIO_LISTA_4) VALUES (3, 111, 2, 'Aceite', 50, 40, 30, 20);
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE) VALUES (4, 112, 2, 'Aire');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE) VALUES (5, 120, 1, 'Juntas');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE) VALUES (6, 200, -1, 'Frenos');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE) VALUES (9, 900, 9, 'Propio');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE) VALUES (10, 910, 11, 'Ciclo A');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE) VALUES (11, 911, 10, 'Ciclo B');

INSERT INTO MARCA (ID_MARCA, NOMBRE) VALUES (1, 'Ferrox');
INSERT INTO MARCA (ID_MARCA, NOMBRE, MARGEN_PRECIO_LISTA_1, MARGEN_PRECIO_LISTA_2,
  MARGEN_PRECIO_LISTA_3, MARGEN_PRECIO_LISTA_4) VALUES (2, 'Nordtec', 15, 25, 35, 45);
INSERT INTO MARCA (ID_MARCA, NOMBRE) VALUES (3, 'Vialtra');

INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,
  ID_PROVEEDOR, PRECIO_COMPRA) VALUES (1, 'Filtro de aceite', 'Filtro', 'A1', 21, 2, 3, 1, 1000);
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,
  ID_PROVEEDOR, PRECIO_COMPRA) VALUES (2, 'Filtro de aire', 'Filtro', 'A2', 21, 2, 4, 2, 1000);
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,
  ID_PROVEEDOR, PRECIO_COMPRA) VALUES (3, 'Pastilla', 'Pastilla', 'B1', 21, 1, 6, 1, 1000);
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,
  ID_PROVEEDOR, PRECIO_COMPRA, TIPO_MARGEN, MARGEN_PRECIO_LISTA_1, MARGEN_PRECIO_LISTA_2,
  MARGEN_PRECIO_LISTA_3, MARGEN_PRECIO_LISTA_4)
  VALUES (4, 'Filtro especial', 'Filtro', 'A3', 21, 2, 3, 1, 1000, 'A', 5, 6, 7, 8);
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,
  ID_PROVEEDOR, PRECIO_COMPRA) VALUES (5, 'Junta de motor', 'Junta', 'C1', 27, 3, 5, 3, 90000000);

INSERT INTO ARTICULO_EQUIVALENTE (ID_ARTICULO_EQUIVALENTE, ID_ARTICULO, ID_ARTICULO_RELACIONADO, TIPO)
  VALUES (1, 1, 2, 'E');
INSERT INTO ARTICULO_EQUIVALENTE (ID_ARTICULO_EQUIVALENTE, ID_ARTICULO, ID_ARTICULO_RELACIONADO, TIPO)
  VALUES (2, 4, 1, 'E');
INSERT INTO ARTICULO_EQUIVALENTE (ID_ARTICULO_EQUIVALENTE, ID_ARTICULO, ID_ARTICULO_RELACIONADO, TIPO)
  VALUES (3, 2, 1, 'E');
INSERT INTO ARTICULO_EQUIVALENTE (ID_ARTICULO_EQUIVALENTE, ID_ARTICULO, ID_ARTICULO_RELACIONADO, TIPO)
  VALUES (4, 1, 3, 'R');
)";

// Every helper runs in tr, so what one statement writes, the next one sees before any commit.
class CatalogProcedures : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture runs outside tr; only what a test does afterwards is inside the transaction.
        cdb.exec(kFixture);
        tr.StartTransaction();
    }

    // Every row's first column, as text.
    QStringList column(const QString& sql) {
        TIBQuery q;
        q.SetTransaction(&tr);
        q.SetSQL(sql);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields(0).AsString();
        return out;
    }

    // Visits the rows of a query.
    void rows(const QString& sql, const std::function<void(TIBQuery&)>& each) {
        TIBQuery q;
        q.SetTransaction(&tr);
        q.SetSQL(sql);
        q.Open();
        for (; !q.Eof(); q.Next())
            each(q);
    }

    void exec(const QString& sql) {
        TIBQuery q;
        q.SetTransaction(&tr);
        q.SetSQL(sql);
        q.ExecSQL();
    }

    // Runs a procedure the way the program's components do: parameters by
    // the names the program sets, read from the database.
    void proc(const QString& name, const QList<std::pair<QString, QVariant>>& params) {
        TIBStoredProc sp;
        sp.SetDatabase(&cdb.db());
        sp.SetTransaction(&tr);
        sp.SetStoredProcName(name);
        sp.Prepare();
        for (const auto& [param, value] : params)
            sp.ParamByName(param).SetValue(value);
        sp.ExecProc();
    }

    // Expected values go through the same scaled-integer form as the fields' AsScaled, so prices
    // compare exactly.
    static qint64 scaled(const char* decimal, int scale) { return ScaledFromString(QString::fromLatin1(decimal), scale); }

    struct Prices {
        QString tipo;
        // The four net list prices are read at 8 decimals; final4 is read at 4.
        qint64 net[4];
        qint64 final4;
    };
    Prices prices(int idArticulo) {
        // If the article has no row, the default values are kept.
        Prices p{};
        rows(QStringLiteral("select tipo_margen, pv_neto1, pv_neto2, pv_neto3, pv_neto4, pv_final4"
                            " from articulo where id_articulo = %1").arg(idArticulo),
             [&](TIBQuery& q) {
                 p.tipo = q.Fields(0).AsString();
                 for (int i = 0; i < 4; ++i)
                     p.net[i] = q.Fields(1 + i).AsScaled(8);
                 p.final4 = q.Fields(5).AsScaled(4);
             });
        return p;
    }
    void expectNets(int idArticulo, const char* tipo, std::array<const char*, 4> nets) {
        const Prices p = prices(idArticulo);
        SCOPED_TRACE(QStringLiteral("article %1").arg(idArticulo).toStdString());
        EXPECT_EQ(p.tipo, QString::fromLatin1(tipo));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.net[i], scaled(nets[static_cast<size_t>(i)], 8)) << "list " << i + 1;
    }

    // cdb must stay declared before tr: members are built in declaration order, and tr takes cdb's
    // database.
    CatalogDatabase cdb;
    TIBTransaction tr{&cdb.db()};
};

TEST_F(CatalogProcedures, SettingsRowHoldsEveryColumnTheProgramReadsAndWrites) {
    // The base row: one row, id 1, no NULL in any column.
    int rowsSeen = 0;
    rows(QStringLiteral("select * from configuracion"), [&](TIBQuery& q) {
        ++rowsSeen;
        EXPECT_EQ(q.FieldByName("ID_EMPRESA").AsInteger(), 1);
        for (int i = 0; i < q.FieldCount(); ++i)
            EXPECT_FALSE(q.Fields(i).IsNull()) << q.Fields(i).FieldName().toStdString();
    });
    EXPECT_EQ(rowsSeen, 1);

    // The settings window's save: the forty columns it writes, as text,
    // numbers, integers and flags.
    const QStringList texts = {"nombre", "direccion", "telefono", "mail", "localidad", "provincia", "cuit",
                               "codigo_postal", "logo", "codigo_cliente", "lista_precio_1", "lista_precio_2",
                               "lista_precio_3", "lista_precio_4", "clave", "ftp_servidor", "ftp_usuario",
                               "ftp_clave", "ws_wsdl", "ws_url"};
    const QStringList numbers = {"descuento_1", "descuento_2", "descuento_3", "margen_lista_precio_1",
                                 "margen_lista_precio_2", "margen_lista_precio_3", "margen_lista_precio_4"};
    const QStringList integers = {"lista_precio_predeterminada", "ftp_puerto", "frec_check_update"};
    const QStringList flags = {"vis_precio_compra", "vis_precio_compra_sin_iva", "vis_lista_precio_1",
                               "vis_lista_precio_2", "vis_lista_precio_3", "vis_lista_precio_4",
                               "actualizacion_automatica", "ftp_passive_mode", "check_update",
                               "vis_precio_compra_abm"};
    QStringList assignments;
    for (const QStringList* group : {&texts, &numbers, &integers, &flags})
        for (const QString& c : *group)
            assignments << QStringLiteral("c.%1 = :%1").arg(c);
    // 20 texts, 7 numbers, 3 integers and 10 flags make the 40.
    ASSERT_EQ(assignments.size(), 40);
    TIBQuery save;
    save.SetTransaction(&tr);
    save.SetSQL(QStringLiteral(" update configuracion c  set ") + assignments.join(QStringLiteral(",  ")) +
                QStringLiteral("  Where (c.id_empresa = 1)"));
    // Texts at the settings window's edit limits.
    const QMap<QString, int> limits = {{"nombre", 50}, {"telefono", 200}, {"direccion", 200}, {"localidad", 50},
                                       {"provincia", 50}, {"codigo_postal", 10}, {"codigo_cliente", 10},
                                       {"cuit", 13}, {"mail", 200}, {"lista_precio_1", 25}, {"lista_precio_2", 25},
                                       {"lista_precio_3", 25}, {"lista_precio_4", 25}, {"clave", 20},
                                       {"ftp_servidor", 200}, {"ftp_usuario", 50}, {"ftp_clave", 50},
                                       {"ws_wsdl", 200}, {"ws_url", 50}};
    for (const QString& c : texts)
        save.ParamByName(c).SetAsString(QString(limits.value(c, 20), QChar(0xF1)));  // ñ
    for (const QString& c : numbers)
        save.ParamByName(c).SetAsFloat(12.5);
    for (const QString& c : integers)
        save.ParamByName(c).SetAsInteger(3);
    for (const QString& c : flags)
        save.ParamByName(c).SetAsString(QStringLiteral("S"));
    save.ExecSQL();
    EXPECT_EQ(save.RowsAffected(), 1);
    // All 50 letters come back unchanged.
    EXPECT_EQ(column(QStringLiteral(" Select nombre From configuracion ")), QStringList{QString(50, QChar(0xF1))});

    // Read-only settings and the last applied package.
    for (const char* c : {"clave_acceso_descuentos", "propietario", "url_banner", "version_aplicacion"})
        EXPECT_EQ(column(QStringLiteral(" Select %1 From configuracion ").arg(QLatin1String(c))).size(), 1) << c;
    exec(QStringLiteral("insert into actualizacion (numero, fecha, hora, tipo) values (7, '2024-03-01', '10:30', 'D')"));
    exec(QStringLiteral("insert into actualizacion (numero, fecha, hora, tipo) values (9, '2024-03-02', '11:00', 'I')"));
    // Only the query itself is checked: it must run and return one row.
    EXPECT_EQ(column(QStringLiteral(" select first 1 a.fecha, a.hora, a.numero from actualizacion a"
                                    " where (a.tipo = 'D') order by a.numero desc ")).size(), 1);

    // The keys of new documents.
    for (const char* g : {"GEN_ID_PEDIDOS", "GEN_ID_PEDIDO_ARTICULO", "GEN_ID_PRESUPUESTO", "GEN_ID_PRESUPUESTO_ARTICULO"})
        EXPECT_EQ(column(QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(QLatin1String(g))),
                  QStringList{"1"}) << g;
}

TEST_F(CatalogProcedures, SubtreeListsTheCategoryFirstThenEveryDescendant) {
    const QStringList top = column(QStringLiteral("select id_rubro from get_rubropadreconhijos(1)"));
    ASSERT_FALSE(top.isEmpty());
    EXPECT_EQ(top.first(), QStringLiteral("1"));
    // Only the first entry is fixed. The rest is compared sorted, so the order of descendants is
    // left open.
    QStringList sorted = top;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QStringList{"1", "2", "3", "4", "5"}));

    EXPECT_EQ(column(QStringLiteral("select id_rubro from get_rubropadreconhijos(3)")), QStringList{"3"});
    // An unknown id yields no rows.
    EXPECT_TRUE(column(QStringLiteral("select id_rubro from get_rubropadreconhijos(77)")).isEmpty());
    // A category that is its own parent is listed once, not followed again.
    EXPECT_EQ(column(QStringLiteral("select id_rubro from get_rubropadreconhijos(9)")), QStringList{"9"});
}

TEST_F(CatalogProcedures, PathRunsFromTheCategoryUpToTheTop) {
    // Names run from the category up through each parent: 3 is Aceite, its parent Filtros, then
    // Motor.
    EXPECT_EQ(column(QStringLiteral("select o_rubro from get_rubro_padre(3)")),
              (QStringList{"Aceite", "Filtros", "Motor"}));
    EXPECT_EQ(column(QStringLiteral("select o_rubro from get_rubro_padre(6)")), QStringList{"Frenos"});
    EXPECT_TRUE(column(QStringLiteral("select o_rubro from get_rubro_padre(77)")).isEmpty());
    EXPECT_EQ(column(QStringLiteral("select o_rubro from get_rubro_padre(9)")), QStringList{"Propio"});
    // A cycle ends instead of hanging the category frame.
    const QStringList cycle = column(QStringLiteral("select o_rubro from get_rubro_padre(10)"));
    // The bounds only require the walk to stop; how many steps it takes before stopping is left
    // open.
    EXPECT_GE(cycle.size(), 2);
    EXPECT_LE(cycle.size(), 100);
}

TEST_F(CatalogProcedures, NumberingAnswersTheNextNumberAndCountsOnlyWhatWasUsed) {
    // next reads both outputs of get_poxcodigo for one document kind. use records a number as
    // taken through SET_PROXCODIGO.
    auto next = [this](int table) {
        QStringList both;
        rows(QStringLiteral("select o_codigo, o_nro_comprobante from get_poxcodigo(%1)").arg(table),
             [&](TIBQuery& q) { both << q.FieldByName("O_CODIGO").AsString() << q.FieldByName("O_NRO_COMPROBANTE").AsString(); });
        return both;
    };
    auto use = [this](const QString& number, int table) {
        proc(QStringLiteral("SET_PROXCODIGO"), {{QStringLiteral("I_NRO_COMPROBANTE"), number},
                                                {QStringLiteral("I_IDENTIFICADOR_TABLA"), table}});
    };

    EXPECT_EQ(next(1), (QStringList{"1", "1"}));
    EXPECT_EQ(next(1), (QStringList{"1", "1"}));  // reading reserves nothing
    use(QStringLiteral("1"), 1);
    EXPECT_EQ(next(1), (QStringList{"2", "2"}));
    EXPECT_EQ(next(2), (QStringList{"1", "1"}));  // quotes count on their own

    // A save that rolls back consumes no number.
    tr.Commit();
    tr.StartTransaction();
    use(QStringLiteral("2"), 1);
    tr.Rollback();
    tr.StartTransaction();
    EXPECT_EQ(next(1), (QStringList{"2", "2"}));

    // A number not above the last one used is refused (another save took
    // it) and never moves the count back.
    use(QStringLiteral("41"), 2);
    EXPECT_THROW(use(QStringLiteral("7"), 2), EIBInterBaseError);
    EXPECT_THROW(use(QStringLiteral("41"), 2), EIBInterBaseError);
    EXPECT_EQ(next(2), (QStringList{"42", "42"}));
    // A number that fills all thirteen characters.
    use(QStringLiteral("9999999999998"), 1);
    EXPECT_EQ(next(1), (QStringList{"9999999999999", "9999999999999"}));
    // A kind without a row yet starts at 1 and is recorded.
    EXPECT_EQ(next(3), (QStringList{"1", "1"}));
    use(QStringLiteral("1"), 3);
    EXPECT_EQ(next(3), (QStringList{"2", "2"}));

    // A number that is not made of digits is refused as well.
    EXPECT_THROW(use(QStringLiteral("abc"), 1), EIBInterBaseError);
}

TEST_F(CatalogProcedures, EquivalentsAndRelatedPartsReadBothWays) {
    struct Case { int article; const char* tipo; QStringList expected; };
    // Links are read in both directions without duplicates. Article 2's only link is to 1, stored
    // twice, and an unknown type gives nothing.
    const Case cases[] = {
        {1, "E", {"2", "4"}},  // stored 1-2, 4-1 and again 2-1: each once
        {2, "E", {"1"}},
        {4, "E", {"1"}},
        {1, "R", {"3"}},
        {3, "R", {"1"}},
        {3, "E", {}},
        {1, "X", {}},
    };
    for (const Case& c : cases) {
        QStringList got = column(QStringLiteral("select o_id_articulo from get_equivalentes_partes(%1, '%2')")
                                     .arg(c.article).arg(QLatin1String(c.tipo)));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected) << "article " << c.article << " type " << c.tipo;
    }
}

TEST_F(CatalogProcedures, SpecialDiscountTakesTheMostSpecificDomain) {
    // Article 1: category Aceite (3) under Filtros (2) under Motor (1), brand 2, supplier 1.
    struct Case {
        const char* rows;  // discounts present, as "dominio:rubro:marca:proveedor:articulo:pje" lines
        const char* dominio;
        const char* pje;
    };
    // Precedence, weakest first: P, M, R, PM, RP, RM, A. Each case pairs a discount with the one
    // it must beat.
    const Case cases[] = {
        {"P:0:0:1:0:3", "P", "3"},
        {"M:0:2:0:0:4\nP:0:0:1:0:3", "M", "4"},
        {"R:3:0:0:0:5\nM:0:2:0:0:4", "R", "5"},
        {"R:1:0:0:0:6", "R", "6"},                    // a category covers its sub-categories
        {"R:1:0:0:0:9\nR:2:0:0:0:6", "R", "6"},       // the nearest category wins
        {"PM:0:2:1:0:7\nR:3:0:0:0:5", "PM", "7"},
        {"RP:2:0:1:0:8\nPM:0:2:1:0:7", "RP", "8"},
        {"RM:3:2:0:0:9\nRP:2:0:1:0:8", "RM", "9"},
        {"A:0:0:0:1:10\nRM:3:2:0:0:9", "A", "10"},
        {"M:0:2:0:0:4\nM:0:2:0:0:12", "M", "12"},     // among equals the highest
        {"R:6:0:0:0:5\nM:0:3:0:0:4\nA:0:0:0:2:10\nRM:3:1:0:0:9\nPM:0:2:2:0:7", nullptr, nullptr},
    };
    // Ids keep counting across cases, so every inserted row has its own key.
    int id = 0;
    for (const Case& c : cases) {
        exec(QStringLiteral("delete from cliente_desc_especiales"));
        for (const QString& line : QString::fromLatin1(c.rows).split('\n')) {
            const QStringList f = line.split(':');
            // A 0 in the line means no key and is inserted as null.
            auto key = [&](int i) { return f[i] == QLatin1String("0") ? QStringLiteral("null") : f[i]; };
            exec(QStringLiteral("insert into cliente_desc_especiales (id_cliente_desc_especiales, dominio, id_rubro,"
                                " id_marca, id_proveedor, id_articulo, pje_descuento, aplicar_siempre)"
                                " values (%1, '%2', %3, %4, %5, %6, %7, 'N')")
                     .arg(++id).arg(f[0], key(1), key(2), key(3), key(4), f[5]));
        }
        QStringList got;
        rows(QStringLiteral("select o_dominio, o_pje_descuento, o_aplicar_siempre from get_descuento_especial(1)"),
             [&](TIBQuery& q) { got << q.Fields(0).AsString() << ScaledToString(q.Fields(1).AsScaled(4), 4); });
        // A case with no domain expects no row. In the last case, each discount misses article 1
        // on at least one of its keys.
        const QStringList expected = c.dominio
            ? QStringList{QString::fromLatin1(c.dominio), ScaledToString(scaled(c.pje, 4), 4)}
            : QStringList{};
        EXPECT_EQ(got, expected) << c.rows;
    }
    // An id with no matching discount returns no row.
    EXPECT_TRUE(column(QStringLiteral("select o_dominio from get_descuento_especial(777)")).isEmpty());
}

TEST_F(CatalogProcedures, PricesFollowArticleCategoryBrandAndGeneralMarginsInThatOrder) {
    // Recomputes every article from purchase price, general discounts and margins taken from the
    // article, its category, its brand or the settings.
    proc(QStringLiteral("ACTUALIZAR_PRECIOS"), {});
    // Cost: 1000 less 10 % less 5 % = 855 for every article of 1000.
    EXPECT_EQ(column(QStringLiteral("select precio_costo_neto from articulo where id_articulo < 5 group by 1")),
              QStringList{"855"});
    // Article 1's category has margins 50, 40, 30, 20: 855 × 1.5 = 1282.5 and 855 × 1.2 = 1026.
    expectNets(1, "R", {"1282.5", "1197", "1111.5", "1026"});      // category Aceite beats brand Nordtec
    // Aire and its parents have no margins, so brand 2's 15 to 45 apply: 855 × 1.15 = 983.25.
    expectNets(2, "M", {"983.25", "1068.75", "1154.25", "1239.75"});  // brand Nordtec
    // Category Frenos and brand 1 have none, so the settings' 10 to 40 apply: 855 × 1.1 = 940.5.
    expectNets(3, "G", {"940.5", "1026", "1111.5", "1197"});         // general
    // Type A with 5 to 8: 855 × 1.05 = 897.75.
    expectNets(4, "A", {"897.75", "906.3", "914.85", "923.4"});      // the article's own
    // Finals: the net plus 21 %; the stored fourth one kept in step.
    EXPECT_EQ(prices(1).final4, scaled("1241.46", 4));
    // 1282.5 × 1.21 = 1551.825, and the cost 855 × 1.21 = 1034.55.
    EXPECT_EQ(column(QStringLiteral("select pv_final1 from articulo where id_articulo = 1")), QStringList{"1551.825"});
    EXPECT_EQ(column(QStringLiteral("select precio_costo_final from articulo where id_articulo = 1")), QStringList{"1034.55"});
    // Changing net and VAT directly also updates the stored fourth final: 100 × 1.105 = 110.5.
    exec(QStringLiteral("update articulo set pv_neto4 = 100, pjeiva = 10.5 where id_articulo = 3"));
    EXPECT_EQ(prices(3).final4, scaled("110.5", 4));
}

TEST_F(CatalogProcedures, MarginProceduresSetALevelAndRecomputeWhatItGoverns) {
    proc(QStringLiteral("ACTUALIZAR_PRECIOS"), {});
    // margins sets the same value on all four lists of one level. dominio names the category or
    // brand, or 0 for the settings.
    auto margins = [this](const char* tipo, int dominio, double m) {
        proc(QStringLiteral("ACTUALIZAR_MARGENES"),
             {{QStringLiteral("I_TIPO_MARGEN"), QString::fromLatin1(tipo)}, {QStringLiteral("I_DOMINIO"), dominio},
              {QStringLiteral("I_MARGEN_1"), m}, {QStringLiteral("I_MARGEN_2"), m},
              {QStringLiteral("I_MARGEN_3"), m}, {QStringLiteral("I_MARGEN_4"), m}});
    };

    // Category Filtros with all its descendants: Aceite and Aire follow, the
    // article with its own margins does not; Motor above keeps none.
    margins("R", 2, 60);
    // The value set on 2 is copied down to 3 and 4, but not up to 1.
    EXPECT_EQ(column(QStringLiteral("select id_rubro from rubro where margen_precio_lista_3 = 60 order by 1")),
              (QStringList{"2", "3", "4"}));
    // 855 × 1.6 = 1368 on every list.
    expectNets(1, "R", {"1368", "1368", "1368", "1368"});
    expectNets(2, "R", {"1368", "1368", "1368", "1368"});
    // Article 4 keeps type A, and article 3 is untouched by a category it is not in.
    expectNets(4, "A", {"897.75", "906.3", "914.85", "923.4"});
    expectNets(3, "G", {"940.5", "1026", "1111.5", "1197"});

    // Brand Ferrox: its article in a category without margins follows.
    margins("M", 1, 70);
    // 855 × 1.7 = 1453.5.
    expectNets(3, "M", {"1453.5", "1453.5", "1453.5", "1453.5"});

    // General margins: stored in the settings; the article without any other level follows.
    margins("G", 0, 100);
    // Settings list 2 now reads 100.
    EXPECT_EQ(column(QStringLiteral("select margen_lista_precio_2 from configuracion")), QStringList{"100"});
    // Article 5's cost is 90 000 000 less 10 % and 5 % = 76 950 000, doubled by the 100 % margin.
    expectNets(5, "G", {"153900000", "153900000", "153900000", "153900000"});
    // Article 1's category still wins over the settings.
    expectNets(1, "R", {"1368", "1368", "1368", "1368"});

    // Removing the category margins hands Aceite and Aire back to their brand.
    proc(QStringLiteral("ELIMINAR_MARGENES"),
         {{QStringLiteral("I_TIPO_MARGEN"), QStringLiteral("R")}, {QStringLiteral("I_DOMINIO"), 2}});
    // Removing the margins from 2 cleared its descendants too, so article 1 falls back to brand 2,
    // like article 2.
    expectNets(1, "M", {"983.25", "1068.75", "1154.25", "1239.75"});
    expectNets(2, "M", {"983.25", "1068.75", "1154.25", "1239.75"});
}

TEST_F(CatalogProcedures, GeneralDiscountsChangeTheCostAndKeepThePreviousOne) {
    proc(QStringLiteral("ACTUALIZAR_PRECIOS"), {});
    // Discount 1 becomes 20 and discount 3 becomes 50 before the recompute of type G.
    exec(QStringLiteral("update configuracion set descuento_1 = 20, descuento_3 = 50 where id_empresa = 1"));
    proc(QStringLiteral("ACTUALIZAR_PRECIO_ARTICULOS"),
         {{QStringLiteral("I_TIPO"), QStringLiteral("G")}, {QStringLiteral("I_RUBRO_O_MARCA"), -1}});
    // 1000 less 20 %, less 5 %, less 50 %.
    EXPECT_EQ(column(QStringLiteral("select precio_costo_neto from articulo where id_articulo = 3")), QStringList{"380"});
    EXPECT_EQ(column(QStringLiteral("select precio_costo_ant_neto from articulo where id_articulo = 3")), QStringList{"855"});
    // 380 × 1.1 = 418, up to 380 × 1.4 = 532, with the settings' margins.
    expectNets(3, "G", {"418", "456", "494", "532"});
}

TEST_F(CatalogProcedures, LargePricesDoNotOverflow) {
    // 90 million with 27 % VAT: exact NUMERIC(18,8) x NUMERIC(9,4) products
    // would need 12 decimals and overflow 64 bits.
    proc(QStringLiteral("ACTUALIZAR_PRECIOS"), {});
    QStringList got;
    rows(QStringLiteral("select precio_compra_final, precio_costo_neto, precio_costo_final, pv_neto4, pv_final1, pv_final4"
                        " from articulo where id_articulo = 5"),
         [&](TIBQuery& q) {
             for (int i = 0; i < 6; ++i)
                 got << ScaledToString(q.Fields(i).AsScaled(4), 4);
         });
    // 90 000 000 × 1.27 = 114 300 000; 76 950 000 × 1.27 = 97 726 500; list 4 is 76 950 000 × 1.4
    // = 107 730 000. Finals add 27 %: 84 645 000 × 1.27 = 107 499 150, and 107 730 000 × 1.27 =
    // 136 817 100.
    EXPECT_EQ(got, (QStringList{"114300000", "76950000", "97726500", "107730000", "107499150", "136817100"}));
}

TEST_F(CatalogProcedures, StoredFourthFinalAgreesWithTheComputedFinals) {
    // The same net in all four lists: the trigger's final and the computed
    // columns' finals must agree, small, odd, around the switch to four
    // decimals at ten million and near the largest prices.
    const char* nets[] = {"0.00000001", "1.23456789", "99.99999999", "1234.5678", "9999999.99999999",
                          "8264462.80991735", "47619047.61904762", "12345678.12345678", "60000000000"};
    const char* vats[] = {"0", "2.5", "10.5", "21", "27", "33.3333"};
    // Ids from 101 on, one article per net and VAT pair, 54 in all, each with the same net on
    // every list.
    int id = 100;
    for (const char* net : nets)
        for (const char* vat : vats)
            exec(QStringLiteral("insert into articulo (id_articulo, nombre, nombre_corto, codigo, pjeiva, id_marca,"
                                " id_rubro, id_proveedor, pv_neto1, pv_neto2, pv_neto3, pv_neto4)"
                                " values (%1, 'x', 'x', 'x', %2, 1, 1, 1, %3, %3, %3, %3)")
                     .arg(++id).arg(QLatin1String(vat), QLatin1String(net)));
    // Counts any article whose first three finals differ from the stored fourth; none may.
    EXPECT_EQ(column(QStringLiteral("select count(*) from articulo where id_articulo > 100"
                                    " and (pv_final1 <> pv_final4 or pv_final2 <> pv_final4 or pv_final3 <> pv_final4)")),
              QStringList{"0"});
    // 60 000 000 000 × 1.27 = 76 200 000 000, exactly.
    EXPECT_EQ(column(QStringLiteral("select pv_final4 from articulo where pv_neto4 = 60000000000 and pjeiva = 27")),
              QStringList{"76200000000"});
}

TEST_F(CatalogProcedures, DocumentLinesGoWithTheirHeader) {
    exec(QStringLiteral("insert into pedido (id_pedido, numero, nombre, estado, enviado) values (1, '00000001', 'Pedido', 'A', 'N')"));
    exec(QStringLiteral("insert into pedido_articulo (id_pedido, id_articulo, cantidad, precio_neto, precio_final) values (1, 1, 2, 10, 12.1)"));
    // The budget gets no id here, so the database supplies its key; a 500-character description
    // must fit.
    exec(QStringLiteral("insert into presupuesto (numero, nombre, cliente, descripcion, estado) values ('00000001', 'P', 'Cliente', '%1', 'A')")
             .arg(QString(500, QLatin1Char('x'))));
    // The line takes the budget's id by selecting it, since the test does not know it.
    exec(QStringLiteral("insert into presupuesto_articulo (id_presupuesto, id_articulo, precio_neto, precio_final)"
                        " select id_presupuesto, 2, 5, 6.05 from presupuesto"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from pedido_articulo")), QStringList{"1"});
    EXPECT_EQ(column(QStringLiteral("select count(*) from presupuesto_articulo")), QStringList{"1"});

    // Deleting the headers must take their lines with them.
    exec(QStringLiteral("delete from pedido"));
    exec(QStringLiteral("delete from presupuesto"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from pedido_articulo")), QStringList{"0"});
    EXPECT_EQ(column(QStringLiteral("select count(*) from presupuesto_articulo")), QStringList{"0"});
}

TEST_F(CatalogProcedures, ConstraintNamesHaveTheirSpanishText) {
    struct Case { const char* sql; const char* constraint; };
    const Case cases[] = {
        {"insert into pedido (id_pedido, numero, nombre, estado) values (5, '1', 'x', 'X')", "CHK_PEDIDO_ESTADO"},
        {"insert into pedido_articulo (id_pedido, id_articulo, precio_neto, precio_final) values (99, 1, 1, 1)",
         "FK_PEDIDO_ARTICULO_PEDIDO"},
        {"insert into articulo_equivalente values (9, 1, 2, 'Z')", "CHK_ARTICULO_EQUIVALENTE_TIPO"},
    };
    for (const Case& c : cases) {
        // name stays empty if the statement succeeds, and the comparison below then fails.
        QString name;
        try {
            exec(QString::fromLatin1(c.sql));
        } catch (const EIBInterBaseError& e) {
            name = e.ConstraintName();
        }
        EXPECT_EQ(name, QString::fromLatin1(c.constraint));
        // Each constraint name must have exactly one non-empty text.
        const QStringList text = column(QStringLiteral("select detalle_error from diccio_error where codigo_error = '%1'").arg(name));
        ASSERT_EQ(text.size(), 1) << c.constraint;
        EXPECT_FALSE(text.first().isEmpty());
    }
    // Every entry names a constraint of the catalog.
    EXPECT_EQ(column(QStringLiteral("select count(*) from diccio_error d where not exists (select 1 from"
                                    " rdb$relation_constraints c where c.rdb$constraint_name = d.codigo_error)")),
              QStringList{"0"});
    // Texts keep their accents through the ISO8859_1 script.
    EXPECT_EQ(column(QStringLiteral("select detalle_error from diccio_error where codigo_error = 'PK_ARTICULO'")),
              QStringList{QStringLiteral("Ya existe un artículo con el mismo identificador.")});
}

}  // namespace
