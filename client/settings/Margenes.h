#pragma once

#include <QChar>
#include <QString>

#include <array>
#include <functional>

class QWidget;
class TEditMargen;
class Tdmescritura;

// The four margins of the sale-price lists, in list order.
using TMargenes = std::array<double, 4>;

// A margin of -100 % or less would sell an article at nothing or below:
// "El margen debe ser mayor a -100 %.", the page and focus on the edit and a
// silent abort. Negative margins above -100 % pass.
void ControlarMargen(TEditMargen* edit);
// A general discount is a percentage from 0 to 100: otherwise "El descuento
// debe estar entre 0 y 100.", the page and focus on the edit and a silent
// abort.
void ControlarDescuentoGeneral(TEditMargen* edit);

// Writes the four margins on the brand pId_Master (pTipoMargen 'M' or any
// other type) or on the category pId_Master and all its descendants ('R'),
// through the write data module's datasets Marca and Rubro, then runs
// ACTUALIZAR_MARGENES once for that brand or category so that the database
// recomputes the prices they govern. All in the write transaction: started
// when idle and committed here; one found active is left open with the
// changes in it. Any failure rolls back what was started here and passes on.
void GrabarMargenes(Tdmescritura& dm, QChar pTipoMargen, int pId_Master, const TMargenes& pMargenes);
// The same on the program's write data module.
void GrabarMargenes(QChar pTipoMargen, int pId_Master, const TMargenes& pMargenes);

// Removes the margins of a brand ('M') or of a category with its descendants
// ('R') through spEliminarMargen (ELIMINAR_MARGENES), so that its articles
// follow the next margins (category, brand or general) again. Transaction
// and failures as in GrabarMargenes.
void EliminarMargenes(Tdmescritura& dm, QChar pTipoMargen, int pDominio);
void EliminarMargenes(QChar pTipoMargen, int pDominio);

// A price recomputation that may take minutes, with the hourglass and a
// progress window over `owner` that blocks every other window of the program
// and cannot be closed. `paso` gets the write data module to work on:
// - when the program's write transaction is idle, a module of its own on a
//   second connection made as the program's (same database, parameters and
//   wait limit), run on a worker thread while the window thread keeps
//   painting; the update-check timer waits meanwhile;
// - when the write transaction is already running, the program's module on
//   the window thread, so that the changes stay in that transaction.
// `paso` runs in the module's write transaction, which holds the
// configuration row from the start (committed at the end when started
// here). A second recomputation asked for while one runs, in this program or
// in another one, does nothing but tell the user so (answers false). Errors
// of `paso` pass on to the caller, on the window thread; a server that takes
// no second connection fails as a lost one (EIBConnectionLost).
class TRecalculoPrecios {
public:
    static bool Ejecutar(QWidget* owner, const std::function<void(Tdmescritura&)>& paso);
    static bool EnCurso();
    // True, after telling the user that the prices are being recomputed and
    // to try again when it ends, while a recomputation runs.
    static bool Ocupado();
    // Tells the user so: also what a save says that meets the configuration
    // row held by another program's recomputation.
    static void AvisarEnCurso();
    // The progress window's text.
    static QString Texto();
};
