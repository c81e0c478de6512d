#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The rules of the article list's filter controls and keys, apart from the
// widgets that carry them out.

// The controls of the list that answer the Enter key.
enum class ControlListado {
    Codigo,             // "Código"
    Contencion,         // "Contención"
    ModeloMult,         // vehicle "Modelo"
    NumeroPieza,        // "Nº de Pieza"
    MarcaVehiculo,      // vehicle brand lookup
    Marca,              // product brand lookup
    Descripcion,        // "Descripción Técnica (art.)" memo
    DescAplic,          // "Descripción Aplicación" memo
    Rubro,              // the category frame's edit
    SeleccionMultiple,  // the "Buscar" entry
    ContencionPalabras, // the "Buscar" entries shown
    Grilla,             // the article grid
};

struct RespuestaEnter {
    enum class Accion {
        Nada,
        Refrescar,       // refresh the list with the filters as they stand
        AgregarEntrada,  // add the typed word to the "Buscar" entries
        VerArticulo,     // the detail of the current article
    };
    Accion accion = Accion::Nada;
    // Whether the key still reaches the control afterwards (a memo then
    // takes it as a line break; a lookup box with its list open picks).
    bool sigueAlControl = false;
};

// What Enter does in a control. `listaDesplegada`: a lookup box shows its
// drop-down list; `hayFila`: the grid has a current row.
RespuestaEnter TeclaEnter(ControlListado control, bool listaDesplegada, bool hayFila);

// The filter boxes of the list.
enum class CasillaFiltro {
    MarcaVehiculo, Codigo, Descripcion, Rubro, Marca, DescAplic, Oferta, Novedad, NumeroPieza, Buscar,
    CambioPrecio, Agrupacion, Discontinuos, Contencion, ModeloMult,
};

// The box that checking `casilla` unchecks: "Contención" and "Buscar" are two
// ways of searching words and are never checked together.
std::optional<CasillaFiltro> CasillaExcluida(CasillaFiltro casilla);

// The boxes "Quitar Filtros" unchecks, in order; each change runs its box's
// handler. Typed texts, dates, "Buscar" entries, the alternative search and
// the ordering are left as they are.
const std::vector<CasillaFiltro>& CasillasQuitarFiltros();

// The dates a checked "Novedades" box sets: from seven days before today up
// to today.
std::pair<QDate, QDate> PeriodoNovedades(const QDate& hoy);

// The "Buscar" entries as comma text: entries separated by commas; an entry
// holding blanks, commas or double quotes (or empty) goes in double quotes,
// with its quotes doubled.
QString TextoComas(const QStringList& entradas);
