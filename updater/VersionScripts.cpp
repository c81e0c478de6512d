/*
 * Turns the script index into the work of a run: version names become integers, the sections above
 * the stored version are picked, each index line becomes a script entry under Temp/, and an alias
 * picks the database a script runs on. Paths are checked twice: CrearRegistro rejects absolute or
 * climbing text before any file is touched, and ComprobarScriptEnTemp then judges the resolved
 * path on disk. Every failure is thrown.
 */
#include "VersionScripts.h"

#include "Exception.h"

#include <QDir>
#include <QFileInfo>

int VersionANumero(const QString& version)
{
    QString digitos = version;
    digitos.remove(QLatin1Char('.'));
    bool ok = false;
    // toInt accepts blanks around the number; the stored version and section
    // names never carry them legitimately, so they count as malformed.
    const int numero = digitos.toInt(&ok, 10);
    if (!ok || digitos.isEmpty() || digitos.trimmed() != digitos)
        throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(digitos));
    return numero;
}

QStringList SeleccionarVersiones(const QStringList& secciones, int actual)
{
    QStringList pendientes = secciones;
    // Only a leading run is dropped: for "4.0", "4.1", "4.2" and actual 41, the first two go and
    // "4.2" stays.
    while (!pendientes.isEmpty() && VersionANumero(pendientes.first()) <= actual)
        pendientes.removeFirst();
    return pendientes;
}

namespace {

[[noreturn]] void FueraDeTemp(const QString& ruta)
{
    throw Exception(QStringLiteral("La ruta del script no está dentro de la carpeta Temp: ") + ruta);
}

}  // namespace

TRegistro CrearRegistro(const QString& carpetaPrograma, const QString& lineaIndice)
{
    // With no '=' indexOf gives -1, so the whole line is the value.
    QString valor = lineaIndice.mid(lineaIndice.indexOf(QLatin1Char('=')) + 1);
    TRegistro registro;
    const qsizetype dosPuntos = valor.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) {
        registro.Alias = valor.left(dosPuntos);
        valor = valor.mid(dosPuntos + 1);
    }
    QString relativa = valor;
    relativa.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString limpia = QDir::cleanPath(relativa);
    // cleanPath folds "a/../../x" into "../x", so a climb hidden behind a folder is caught.
    if (relativa.startsWith(QLatin1Char('/')) || limpia == QLatin1String("..")
        || limpia.startsWith(QLatin1String("../")))
        FueraDeTemp(valor);

    registro.PathCompleto = carpetaPrograma + QStringLiteral("Temp/") + relativa;
    const qsizetype barra = registro.PathCompleto.lastIndexOf(QLatin1Char('/'));
    registro.Path = registro.PathCompleto.left(barra + 1);
    registro.Archivo = registro.PathCompleto.mid(barra + 1);
    return registro;
}

void ComprobarScriptEnTemp(const QString& carpetaPrograma, const TRegistro& registro)
{
    // canonicalFilePath is empty for a path that does not exist.
    const QString temp = QFileInfo(carpetaPrograma + QStringLiteral("Temp")).canonicalFilePath();
    const QFileInfo script(registro.PathCompleto);
    QString real = script.canonicalFilePath();
    if (real.isEmpty()) {
        const QString carpeta = QFileInfo(script.absolutePath()).canonicalFilePath();
        if (carpeta.isEmpty())
            return;
        real = carpeta + QLatin1Char('/') + script.fileName();
    }
    // The trailing '/' keeps a sibling folder such as "Temp2" from passing.
    if (temp.isEmpty() || !real.startsWith(temp + QLatin1Char('/')))
        FueraDeTemp(registro.PathCompleto);
}

QString NombreBaseScript(const QString& alias, const TConfiguracion& configuracion)
{
    if (alias == QLatin1String("Archivo"))
        return configuracion.RutaTrabajo();
    return QString();
}
