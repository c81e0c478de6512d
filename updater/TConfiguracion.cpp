/*
 * Splits the path at its last '/'; without one, the folder is empty.
 */
#include "TConfiguracion.h"

void TConfiguracion::AsignarRuta(const QString& ruta)
{
    DBCatalogo = ruta;
    const qsizetype barra = ruta.lastIndexOf(QLatin1Char('/'));
    PathDBCatalogo = ruta.left(barra + 1);
    NameDBCatalogo = ruta.mid(barra + 1);
}
