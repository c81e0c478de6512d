#include "AgrupacionArticulos.h"
#include "AgrupacionReferencia.h"
#include "MemoryData.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Articulo {
    int idRubro;
    const char* rubro;
    int idMarca;
    const char* marca;
};

// The list's rows as the statement gives them: a category's and a brand's
// id with its name.
class AgrupacionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lista.AddFieldDef(QStringLiteral("ID_ARTICULO"), TFieldType::ftInteger);
        lista.AddFieldDef(QStringLiteral("ID_RUBRO"), TFieldType::ftInteger);
        lista.AddFieldDef(QStringLiteral("RUBRO"), TFieldType::ftString, 50);
        lista.AddFieldDef(QStringLiteral("ID_MARCA"), TFieldType::ftInteger);
        lista.AddFieldDef(QStringLiteral("MARCA"), TFieldType::ftString, 50);
        lista.Open();
    }
    void Agregar(int idRubro, const QString& rubro, int idMarca, const QString& marca)
    {
        lista.Append();
        lista.FieldByName(QStringLiteral("ID_ARTICULO")).SetAsInteger(lista.RecordCount() + 1);
        lista.FieldByName(QStringLiteral("ID_RUBRO")).SetAsInteger(idRubro);
        lista.FieldByName(QStringLiteral("RUBRO")).SetAsString(rubro);
        lista.FieldByName(QStringLiteral("ID_MARCA")).SetAsInteger(idMarca);
        lista.FieldByName(QStringLiteral("MARCA")).SetAsString(marca);
        lista.Post();
        filas.push_back({lista.RecordCount() - 1, rubro, marca});
    }

    TMemoryData lista;
    std::vector<FilaReferencia> filas;
};

TEST_F(AgrupacionTest, GroupsByNameInTheListsOrderWhateverTheIds)
{
    const Articulo articulos[] = {
        {10, "Frenos", 1, "BOSCH"},  // 0
        {11, "frenos", 2, "Bosch"},  // 1: another category, its name differs in case only
        {10, "Frenos", 3, "FRAM"},   // 2
        {12, "Frenos", 1, "BOSCH"},  // 3: another id of the same name, one group
        {13, "Ñandú", 1, "BOSCH"},   // 4
        {14, "Álamo", 4, "Fram"},    // 5
        {15, "Motor", 5, ""},        // 6: a brand without a name
        {10, "Frenos", 6, "BOSCH"},  // 7: another brand id of the same name
        {16, "aceite", 1, "BOSCH"},  // 8
        {11, "frenos", 2, "Bosch"},  // 9
    };
    for (const Articulo& a : articulos)
        Agregar(a.idRubro, QString::fromUtf8(a.rubro), a.idMarca, QString::fromUtf8(a.marca));
    lista.First();

    // Letter case aside first, then upper before lower; accented letters
    // after the plain alphabet; rows of a group in the list's order.
    const std::vector<RubroReferencia> esperado{
        {QStringLiteral("aceite"), {{QStringLiteral("BOSCH"), {8}}}},
        {QStringLiteral("Frenos"), {{QStringLiteral("BOSCH"), {0, 3, 7}}, {QStringLiteral("FRAM"), {2}}}},
        {QStringLiteral("frenos"), {{QStringLiteral("Bosch"), {1, 9}}}},
        {QStringLiteral("Motor"), {{QString(), {6}}}},
        {QString::fromUtf8("Álamo"), {{QStringLiteral("Fram"), {5}}}},
        {QString::fromUtf8("Ñandú"), {{QStringLiteral("BOSCH"), {4}}}},
    };
    const AgrupacionArticulos g = AgrupacionArticulos::Agrupar(lista);
    EXPECT_EQ(ComoReferencia(g), esperado);
    EXPECT_EQ(AgruparReferencia(filas), esperado);
    EXPECT_EQ(g.Filas(), 10);
    EXPECT_EQ(lista.RecNo(), 1) << "grouping does not move the list";
}

TEST_F(AgrupacionTest, AWholeListGroupsAsThePlainWayDoes)
{
    // Many rows over few names: case variants, accents, blanks, names
    // shared by several ids and ids of several rows.
    const QStringList nombres{QStringLiteral("Frenos"), QStringLiteral("FRENOS"), QStringLiteral("frenos"),
                              QString::fromUtf8("Óptica"), QString::fromUtf8("óptica"), QStringLiteral("Optica"),
                              QStringLiteral("Motor "), QStringLiteral("Motor"), QString(), QStringLiteral("Z"),
                              QString::fromUtf8("Ñ"), QStringLiteral("n")};
    std::mt19937 azar(24);
    std::uniform_int_distribution<int> id(0, 39);
    for (int i = 0; i < 3001; ++i) {
        // An id always comes with the same name, as the joins give it.
        const int r = id(azar), m = id(azar);
        Agregar(r, nombres[r % nombres.size()], 100 + m, nombres[(m * 7) % nombres.size()]);
    }
    const AgrupacionArticulos g = AgrupacionArticulos::Agrupar(lista);
    EXPECT_EQ(ComoReferencia(g), AgruparReferencia(filas));
    EXPECT_EQ(g.Filas(), 3001);
}

TEST_F(AgrupacionTest, AnEmptyOrClosedListHasNoGroups)
{
    EXPECT_TRUE(AgrupacionArticulos::Agrupar(lista).rubros.empty());
    lista.Close();
    EXPECT_TRUE(AgrupacionArticulos::Agrupar(lista).rubros.empty());
}

}  // namespace
