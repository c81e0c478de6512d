/*
 * Holds the decision helpers of the article list: what Enter does in each control, which
 * word-search box excludes the other, the boxes "Quitar Filtros" clears, the news period and the
 * comma text of search entries. None of them touches a widget; callers apply the answers.
 */
#include "ArticleListControls.h"

RespuestaEnter TeclaEnter(ControlListado control, bool listaDesplegada, bool hayFila)
{
    using A = RespuestaEnter::Accion;
    switch (control) {
    case ControlListado::Codigo:
    case ControlListado::Contencion:
    case ControlListado::ModeloMult:
    case ControlListado::NumeroPieza:
        return {A::Refrescar, false};
    case ControlListado::MarcaVehiculo:
    case ControlListado::Marca:
        // With the drop-down open, Enter only reaches the box so it picks the item; with the list
        // closed, the article list refreshes and the key stops here.
        if (listaDesplegada)
            return {A::Nada, true};
        return {A::Refrescar, false};
    case ControlListado::Descripcion:
    case ControlListado::DescAplic:
        return {A::Refrescar, true};
    case ControlListado::Rubro:
        // The frame has had the key first (F3 opens the picker).
        return {A::Refrescar, true};
    case ControlListado::SeleccionMultiple:
    case ControlListado::ContencionPalabras:
        return {A::AgregarEntrada, false};
    case ControlListado::Grilla:
        // Without a current row there is no article to show, so Enter does nothing.
        return {hayFila ? A::VerArticulo : A::Nada, false};
    }
    return {};
}

std::optional<CasillaFiltro> CasillaExcluida(CasillaFiltro casilla)
{
    if (casilla == CasillaFiltro::Contencion)
        return CasillaFiltro::Buscar;
    if (casilla == CasillaFiltro::Buscar)
        return CasillaFiltro::Contencion;
    return std::nullopt;
}

const std::vector<CasillaFiltro>& CasillasQuitarFiltros()
{
    using C = CasillaFiltro;
    static const std::vector<CasillaFiltro> orden{
        C::MarcaVehiculo, C::Codigo,       C::Descripcion, C::Rubro,      C::Marca,      C::DescAplic,
        C::Oferta,        C::Novedad,      C::NumeroPieza, C::Buscar,     C::CambioPrecio, C::Agrupacion,
        C::Discontinuos,  C::Buscar,       C::Contencion,  C::ModeloMult,
    };
    return orden;
}

std::pair<QDate, QDate> PeriodoNovedades(const QDate& hoy)
{
    return {hoy.addDays(-7), hoy};
}

QString TextoComas(const QStringList& entradas)
{
    QStringList partes;
    for (const QString& e : entradas) {
        // For example, entries x and y "z" give x,"y ""z"""; an empty entry becomes "" so it keeps
        // its place in the text.
        if (e.isEmpty() || e.contains(QLatin1Char(' ')) || e.contains(QLatin1Char(',')) || e.contains(QLatin1Char('"'))) {
            QString q = e;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            partes << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            partes << e;
        }
    }
    return partes.join(QLatin1Char(','));
}
