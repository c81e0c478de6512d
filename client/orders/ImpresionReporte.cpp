/*
 * Runs report templates on the principal connection and hands the result to a viewer that can be
 * replaced. The viewer is kept in a single function-local static; SetVisorReporte swaps it, and an
 * empty viewer makes EjecutarReporte use the modal preview.
 */
#include "ImpresionReporte.h"

#include "Application.h"
#include "Reporte.h"
#include "dm_principal.h"

namespace {

TVisorReporte& visorActual()
{
    static TVisorReporte visor;
    return visor;
}

void visorPrograma(const TReporte& reporte, QWidget* parent, const QString& titulo)
{
    // A modal preview nobody can see would wait forever.
    if (!GuiAvailable())
        return;
    reporte.Preview(parent, titulo);
}

} // namespace

TVisorReporte SetVisorReporte(TVisorReporte visor)
{
    // The stored viewer is left empty after this move only until the next line assigns the new
    // one.
    TVisorReporte anterior = std::move(visorActual());
    visorActual() = std::move(visor);
    return anterior;
}

void EjecutarReporte(const QString& archivo, const QList<QPair<QString, QVariant>>& parametros,
    QWidget* parent, const QString& titulo)
{
    TReporte reporte;
    reporte.LoadFromFile(archivo);
    for (const auto& p : parametros)
        reporte.SetParam(p.first, p.second);
    reporte.Execute(dmprincipal->BaseDeDatos());
    if (visorActual())
        visorActual()(reporte, parent, titulo);
    else
        visorPrograma(reporte, parent, titulo);
}
