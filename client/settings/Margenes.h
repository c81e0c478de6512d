#pragma once

#include <QChar>
#include <QString>

#include <array>
#include <functional>

class QWidget;

// The four margins of the sale-price lists, in list order.
using TMargenes = std::array<double, 4>;

// Writes the four margins on the brand pId_Master (pTipoMargen 'M' or any
// other type) or on the category pId_Master and all its descendants ('R'),
// through the write data module's datasets Marca and Rubro, then runs
// ACTUALIZAR_MARGENES once for that brand or category so that the database
// recomputes the prices they govern. All in the write transaction: started
// when idle and committed here; one found active is left open with the
// changes in it. Any failure rolls back what was started here and passes on.
void GrabarMargenes(QChar pTipoMargen, int pId_Master, const TMargenes& pMargenes);

// Removes the margins of a brand ('M') or of a category with its descendants
// ('R') through spEliminarMargen (ELIMINAR_MARGENES), so that its articles
// follow the next margins (category, brand or general) again. Transaction
// and failures as in GrabarMargenes.
void EliminarMargenes(QChar pTipoMargen, int pDominio);

// A price recomputation that may take minutes: runs `paso` on the window
// thread with the hourglass and a progress window over `owner`, which blocks
// every other window of the program meanwhile. A second recomputation asked
// for while one runs does nothing (answers false). Errors of `paso` pass on.
class TRecalculoPrecios {
public:
    static bool Ejecutar(QWidget* owner, const std::function<void()>& paso);
    static bool EnCurso();
    // The progress window's text.
    static QString Texto();
};
