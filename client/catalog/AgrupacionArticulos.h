#pragma once

#include <QString>

#include <functional>
#include <vector>

class TDataSet;

// The article list's grouping: rows by category, then by product brand,
// both names ascending; inside a group the rows keep the list's order.
// Rows are the dataset's row positions.
struct AgrupacionArticulos {
    struct Marca {
        QString nombre;
        std::vector<int> filas;
    };
    struct Rubro {
        QString nombre;
        std::vector<Marca> marcas;
    };
    std::vector<Rubro> rubros;

    // Reads every row of the (open) dataset. `avance`, when given, is called
    // now and then with the rows read so far, so a long load can show it.
    static AgrupacionArticulos Agrupar(TDataSet& ds, const QString& campoRubro, const QString& campoMarca,
                                       const std::function<void(int)>& avance = {});
    int Filas() const;
};
