/*
 * Gives the tests two routes to one comparable shape. AgruparReferencia builds nested category and
 * brand groups from copies of the rows. ComoReferencia copies a real AgrupacionArticulos result
 * into the same structs, and their defaulted equality then compares names and row lists member by
 * member. PrintTo lets gtest show a mismatching group readably.
 */
#pragma once

#include "AgrupacionArticulos.h"

#include <QString>

#include <algorithm>
#include <ostream>
#include <vector>

// The article list's grouping written the plain way, to hold the real one
// against: rows stably sorted by category name, then brand name (letter
// case ignored, then the characters themselves), a group wherever a name
// changes.
struct FilaReferencia {
    int fila;
    QString rubro, marca;
};

struct MarcaReferencia {
    QString nombre;
    std::vector<int> filas;
    bool operator==(const MarcaReferencia&) const = default;
};

struct RubroReferencia {
    QString nombre;
    std::vector<MarcaReferencia> marcas;
    bool operator==(const RubroReferencia&) const = default;
};

inline std::vector<RubroReferencia> AgruparReferencia(std::vector<FilaReferencia> filas)
{
    auto menor = [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        // Names equal apart from letter case fall back to a case-sensitive compare, so "Frenos"
        // and "frenos" are ordered rather than merged; the tie only decides which of them comes
        // first.
        return (c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive)) < 0;
    };
    std::stable_sort(filas.begin(), filas.end(), [&](const FilaReferencia& a, const FilaReferencia& b) {
        return a.rubro != b.rubro ? menor(a.rubro, b.rubro) : menor(a.marca, b.marca);
    });
    std::vector<RubroReferencia> g;
    for (const FilaReferencia& f : filas) {
        // Groups split on exact equality, not on the sort's order, so case variants that the sort
        // puts side by side still start separate groups.
        if (g.empty() || g.back().nombre != f.rubro)
            g.push_back({f.rubro, {}});
        auto& marcas = g.back().marcas;
        if (marcas.empty() || marcas.back().nombre != f.marca)
            marcas.push_back({f.marca, {}});
        marcas.back().filas.push_back(f.fila);
    }
    return g;
}

inline std::vector<RubroReferencia> ComoReferencia(const AgrupacionArticulos& g)
{
    std::vector<RubroReferencia> r;
    for (const auto& rubro : g.rubros) {
        r.push_back({rubro.nombre, {}});
        for (const auto& marca : rubro.marcas)
            r.back().marcas.push_back({marca.nombre, marca.filas});
    }
    return r;
}

inline void PrintTo(const RubroReferencia& r, std::ostream* os)
{
    *os << '[' << r.nombre.toStdString() << ':';
    for (const MarcaReferencia& m : r.marcas) {
        *os << ' ' << m.nombre.toStdString() << '(';
        for (int f : m.filas)
            *os << ' ' << f;
        *os << " )";
    }
    *os << ']';
}
