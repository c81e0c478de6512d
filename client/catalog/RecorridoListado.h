#pragma once

#include "ArticleListQuery.h"

#include <optional>
#include <utility>

class TIBDatabase;
class TIBTransaction;

// Gets the article list's statement ready for the engine at each refresh:
// names the categories of a subtree, and names the plan by which its first
// screen comes soonest, whatever the catalog's index statistics: a walk of
// the ordering index (ArticleListQuery::Recorrer), or the rows one filter
// finds by its index, sorted (OrdenarDesde). A walk gives the first rows at
// once when many rows match, and reads the whole catalog when few do; so
// with filters, the rows of the walk's first articles are counted
// (ArmarSondeo) and weighed against the rows of each source, counted too.
// Under a vehicle brand ordered by "Nombre" the rows are read in stretches
// of model names instead. The catalog's indexes are read once.
class TRecorridoListado {
public:
    TRecorridoListado(TIBDatabase* db, TIBTransaction* tr) : m_db(db), m_tr(tr) {}

    // `primerasFilas`: the rows are wanted a screen at a time (the flat
    // grid); false when the whole result is read at once (the grouped
    // view), which a walk would read more slowly than the engine's sort.
    void Preparar(ArticleListQuery& consulta, bool primerasFilas = true);

    static IndicesCatalogo LeerIndices(TIBDatabase* db, TIBTransaction* tr);

    // A walk is chosen when its first kArticulosSondeo articles give at
    // least kFilasSondeo rows: the first screens then come from them; and
    // when by their rate it reads at most kArticulosRecorrido articles until
    // then, unless a source gives fewer rows. A source that gives fewer rows
    // than the probe reads is sorted at once. A walk that would read more
    // articles, one by one in its order, loses to reading a source whole.
    static constexpr int kArticulosSondeo = 500;
    static constexpr int kFilasSondeo = 50;
    static constexpr int kArticulosRecorrido = 10000;

private:
    void elegirCamino(ArticleListQuery& consulta);
    // The source found by an index that gives fewest rows, if fewer than
    // `tope`, and how many (Ninguna and `tope` otherwise); `soloDeVehiculo`:
    // only those that the walk does not skip by itself.
    std::pair<ArticleListQuery::Fuente, int> menorFuente(ArticleListQuery& consulta, int tope,
                                                         bool soloDeVehiculo = false);
    int contar(const BoundStatement& st);

    // The stretches of the rows under a vehicle brand ordered by "Nombre"
    // (ArticleListQuery::PartirPorModelos), from the brand's model names.
    QStringList limitesDeTramos(int idMarcaVehiculo);

    TIBDatabase* m_db;
    TIBTransaction* m_tr;
    std::optional<IndicesCatalogo> m_indices;
};
