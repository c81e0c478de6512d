#pragma once

#include <QString>

#include <functional>
#include <vector>

class TDataSet;

// The fields a grouping reads: each level's name and the key it comes with
// (a category's or brand's id, whose name the row carries).
struct CamposAgrupacion {
    QString idRubro = QStringLiteral("ID_RUBRO");
    QString rubro = QStringLiteral("RUBRO");
    QString idMarca = QStringLiteral("ID_MARCA");
    QString marca = QStringLiteral("MARCA");
};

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

    // Reads every row of the (open) dataset. Groups are by name: two ids of
    // one name make one group. Names order without regard to letter case,
    // then by their characters. `avance`, when given, is called now and then
    // with the rows read so far, so a long load can show it.
    static AgrupacionArticulos Agrupar(TDataSet& ds, const CamposAgrupacion& campos = CamposAgrupacion(),
                                       const std::function<void(int)>& avance = {});
    int Filas() const;
};
