/*
 * Places each listed category under its parent's row. A hash from key to the first row with that
 * key is built first; a parent is then kept only when it differs from the row's own key, is
 * listed, and leads up to an unlisted key without a loop.
 */
#include "ArbolRubros.h"

#include <QHash>
#include <QSet>

std::vector<int> PadresEnArbol(const std::vector<TNodoRubro>& filas)
{
    QHash<int, int> porId;
    for (size_t i = 0; i < filas.size(); ++i)
        if (!porId.contains(filas[i].id))
            porId.insert(filas[i].id, int(i));

    // Gives false on a loop, for example keys 1 and 2 naming each other as parent.
    auto llegaARaiz = [&](const TNodoRubro& f) {
        QSet<int> vistos{f.id};
        int padre = f.padre;
        while (porId.contains(padre)) {
            if (vistos.contains(padre))
                return false;
            vistos.insert(padre);
            padre = filas[size_t(porId.value(padre))].padre;
        }
        return true;
    };

    std::vector<int> padres(filas.size(), -1);
    for (size_t i = 0; i < filas.size(); ++i) {
        const TNodoRubro& f = filas[i];
        if (f.padre != f.id && porId.contains(f.padre) && llegaARaiz(f))
            padres[i] = porId.value(f.padre);
    }
    return padres;
}
