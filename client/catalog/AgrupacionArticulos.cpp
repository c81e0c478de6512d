#include "AgrupacionArticulos.h"

#include "DataSet.h"

#include <algorithm>
#include <numeric>

namespace {

int compararNombres(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

}  // namespace

AgrupacionArticulos AgrupacionArticulos::Agrupar(TDataSet& ds, const QString& campoRubro, const QString& campoMarca,
                                                 const std::function<void(int)>& avance)
{
    AgrupacionArticulos g;
    if (!ds.Active())
        return g;
    while (ds.CanFetchMore()) {
        ds.FetchMore(5000);
        if (avance)
            avance(ds.RecordCount());
    }
    const int n = ds.RecordCount();
    const int fr = ds.FieldByName(campoRubro).Index();
    const int fm = ds.FieldByName(campoMarca).Index();
    std::vector<QString> rubro(static_cast<size_t>(n)), marca(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        rubro[size_t(r)] = ds.RowValue(r, fr).toString();
        marca[size_t(r)] = ds.RowValue(r, fm).toString();
    }
    std::vector<int> orden(static_cast<size_t>(n));
    std::iota(orden.begin(), orden.end(), 0);
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) {
        const int c = compararNombres(rubro[size_t(a)], rubro[size_t(b)]);
        if (c != 0)
            return c < 0;
        return compararNombres(marca[size_t(a)], marca[size_t(b)]) < 0;
    });
    for (int r : orden) {
        if (g.rubros.empty() || g.rubros.back().nombre != rubro[size_t(r)])
            g.rubros.push_back({rubro[size_t(r)], {}});
        auto& marcas = g.rubros.back().marcas;
        if (marcas.empty() || marcas.back().nombre != marca[size_t(r)])
            marcas.push_back({marca[size_t(r)], {}});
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
