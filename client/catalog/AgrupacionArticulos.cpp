#include "AgrupacionArticulos.h"

#include "DataSet.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace {

int compararNombres(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

// One level of the grouping: the names in their order and, for each row,
// the rank of its name. A row's name is read once per key, and only the
// distinct names are compared, so a whole catalog sorts by integers.
struct Nivel {
    std::vector<QString> nombres;  // by rank
    std::vector<int> rango;        // by row
};

Nivel clasificar(const TDataSet& ds, int campoId, int campoNombre, int filas)
{
    // A NULL key gets a slot of its own, apart from every id.
    constexpr qint64 kNulo = std::numeric_limits<qint64>::min();
    std::unordered_map<qint64, int> lugarDe;
    std::vector<QString> nombreDe;  // by slot
    std::vector<int> lugar(static_cast<size_t>(filas));
    for (int r = 0; r < filas; ++r) {
        const QVariant id = ds.RowValue(r, campoId);
        const auto [it, nuevo] = lugarDe.try_emplace(id.isNull() ? kNulo : id.toLongLong(), int(nombreDe.size()));
        if (nuevo)
            nombreDe.push_back(ds.RowValue(r, campoNombre).toString());
        lugar[size_t(r)] = it->second;
    }
    std::vector<int> orden(nombreDe.size());
    std::iota(orden.begin(), orden.end(), 0);
    std::sort(orden.begin(), orden.end(),
              [&](int a, int b) { return compararNombres(nombreDe[size_t(a)], nombreDe[size_t(b)]) < 0; });
    Nivel nivel;
    std::vector<int> rangoDe(nombreDe.size());
    for (int s : orden) {
        // Only the same characters compare equal: one name, one rank.
        if (nivel.nombres.empty() || nivel.nombres.back() != nombreDe[size_t(s)])
            nivel.nombres.push_back(nombreDe[size_t(s)]);
        rangoDe[size_t(s)] = int(nivel.nombres.size()) - 1;
    }
    nivel.rango.resize(static_cast<size_t>(filas));
    for (int r = 0; r < filas; ++r)
        nivel.rango[size_t(r)] = rangoDe[size_t(lugar[size_t(r)])];
    return nivel;
}

}  // namespace

AgrupacionArticulos AgrupacionArticulos::Agrupar(TDataSet& ds, const CamposAgrupacion& campos,
                                                 const std::function<void(int)>& avance)
{
    AgrupacionArticulos g;
    if (!ds.Active())
        return g;
    // Every row, as "Último" reads them: from the dataset's statement for a
    // whole read when it has one.
    ds.FetchAll(avance);
    const int n = ds.RecordCount();
    const Nivel rubro =
        clasificar(ds, ds.FieldByName(campos.idRubro).Index(), ds.FieldByName(campos.rubro).Index(), n);
    const Nivel marca =
        clasificar(ds, ds.FieldByName(campos.idMarca).Index(), ds.FieldByName(campos.marca).Index(), n);
    // By category rank, brand rank, then the row itself: the list's order
    // inside a group.
    std::vector<std::pair<quint64, int>> orden(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        orden[size_t(r)] = {quint64(rubro.rango[size_t(r)]) << 32 | quint32(marca.rango[size_t(r)]), r};
    std::sort(orden.begin(), orden.end());
    int rubroActual = -1, marcaActual = -1;
    for (const auto& [clave, r] : orden) {
        const int rr = rubro.rango[size_t(r)], rm = marca.rango[size_t(r)];
        if (rr != rubroActual) {
            g.rubros.push_back({rubro.nombres[size_t(rr)], {}});
            rubroActual = rr;
            marcaActual = -1;
        }
        auto& marcas = g.rubros.back().marcas;
        if (rm != marcaActual) {
            marcas.push_back({marca.nombres[size_t(rm)], {}});
            marcaActual = rm;
        }
        marcas.back().filas.push_back(r);
    }
    return g;
}

int AgrupacionArticulos::Filas() const
{
    int n = 0;
    for (const Rubro& r : rubros)
        for (const Marca& m : r.marcas)
            n += int(m.filas.size());
    return n;
}
