#include "ZaqConfigComponentes.h"

#include "Exception.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The same as writing an entry with an empty key and value into the section:
// the file then holds just that section.
void crearArchivoRecursos(const QString& ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || archivo.write("[11274]\r\n=\r\n") < 0 || !archivo.flush()) {
        throw Exception(QStringLiteral("No pudo escribirse en %1").arg(ruta));
    }
}

} // namespace

void TConfigDevExp::CargarRecursos(TcxLocalizer& pLocalizer)
{
    const QString ruta = os::ProgramFolder() + QStringLiteral("devexpress_recursos_es.ini");
    if (!QFileInfo::exists(ruta))
        crearArchivoRecursos(ruta);
    CargarRecursos(pLocalizer, ruta);
}

void TConfigDevExp::CargarRecursos(TcxLocalizer& pLocalizer, const QString& pRutaRecursos)
{
    pLocalizer.FileName = pRutaRecursos;
    pLocalizer.StorageType = TcxLocalizer::lstIni;
    pLocalizer.Active = true;
    pLocalizer.Locale = kLocaleEspanol;
}
