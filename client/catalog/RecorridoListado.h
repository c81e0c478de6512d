#pragma once

#include "ArticleListQuery.h"

#include <optional>

class TIBDatabase;
class TIBTransaction;

// Gets the article list's statement ready for the engine at each refresh:
// names the categories of a subtree, and decides whether the statement walks
// the ordering index (ArticleListQuery::Recorrer). A walk gives the first
// rows at once when many rows match, and reads the whole catalog when few
// do; so with filters, the rows of the walk's first articles are counted
// (ArmarSondeo) to tell which case it is. Under a vehicle brand ordered by
// "Nombre" the rows are read in stretches of model names instead. The
// catalog's indexes are read once.
class TRecorridoListado {
public:
    TRecorridoListado(TIBDatabase* db, TIBTransaction* tr) : m_db(db), m_tr(tr) {}

    // `primerasFilas`: the rows are wanted a screen at a time (the flat
    // grid); false when the whole result is read at once (the grouped
    // view), which a walk would read more slowly than the engine's sort.
    void Preparar(ArticleListQuery& consulta, bool primerasFilas = true);

    static IndicesCatalogo LeerIndices(TIBDatabase* db, TIBTransaction* tr);

    // A walk is chosen when its first kArticulosSondeo articles give at
    // least kFilasSondeo rows: the first screens then come from them.
    static constexpr int kArticulosSondeo = 2000;
    static constexpr int kFilasSondeo = 50;

private:
    // The stretches of the rows under a vehicle brand ordered by "Nombre"
    // (ArticleListQuery::PartirPorModelos), from the brand's model names.
    QStringList limitesDeTramos(int idMarcaVehiculo);

    TIBDatabase* m_db;
    TIBTransaction* m_tr;
    std::optional<IndicesCatalogo> m_indices;
};
