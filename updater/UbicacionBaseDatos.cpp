/*
 * Finds the Firebird installation folder and turns a configured database value into a file path
 * through that installation's alias file. UbicacionFirebird makes its root end in '/' and tries
 * candidate folders in a fixed order. The free functions read an alias file in one of two ways: as
 * an ini file when any line opens a section, otherwise with a hand-written parser for Firebird's
 * own format of entries and brace blocks.
 */
#include "UbicacionBaseDatos.h"

#include "Exception.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

UbicacionFirebird::UbicacionFirebird(QString raiz, std::optional<QString> variableFirebird)
    : m_raiz(std::move(raiz)), m_variable(std::move(variableFirebird))
{
    // The trailing '/' lets the fixed candidates be appended directly: root "/tmp/x" gives
    // "/tmp/x/opt/firebird".
    if (!m_raiz.endsWith(QLatin1Char('/')))
        m_raiz += QLatin1Char('/');
}

UbicacionFirebird UbicacionFirebird::DelSistema()
{
    std::optional<QString> variable;
    if (qEnvironmentVariableIsSet("FIREBIRD"))
        variable = qEnvironmentVariable("FIREBIRD");
    return UbicacionFirebird(QStringLiteral("/"), variable);
}

QString UbicacionFirebird::CarpetaFirebird() const
{
    QStringList candidatas;
    // An empty FIREBIRD value is treated the same as an unset one.
    if (m_variable && !m_variable->isEmpty())
        candidatas << *m_variable;
    candidatas << m_raiz + QStringLiteral("opt/firebird") << m_raiz + QStringLiteral("etc/firebird/3.0");
    // Each candidate is taken by value so a missing trailing '/' can be added to the copy that is
    // returned.
    for (QString carpeta : candidatas) {
        if (QFileInfo(carpeta).isDir()) {
            if (!carpeta.endsWith(QLatin1Char('/')))
                carpeta += QLatin1Char('/');
            return carpeta;
        }
    }
    throw Exception(QStringLiteral("Interbase no está instalado en este equipo"));
}

namespace {

bool TieneSecciones(const QByteArray& contenido)
{
    for (const QByteArray& linea : contenido.split('\n')) {
        // A single section header anywhere in the file, even after leading spaces, switches the
        // whole file to ini reading.
        if (linea.trimmed().startsWith('['))
            return true;
    }
    return false;
}

// Firebird's databases.conf: "name = path", '#' starts a comment, and a block
// in braces after an entry holds per-database settings, not aliases.
QString BuscarEnFormatoFirebird(const QByteArray& contenido, const QString& alias)
{
    // profundidad counts braces opened but not yet closed; while it is above zero, every line
    // belongs to a settings block and is skipped. "db = /x.fdb {" sets it to 1, and a later "}"
    // line brings it back to 0.
    int profundidad = 0;
    for (const QByteArray& cruda : contenido.split('\n')) {
        QString linea = QString::fromUtf8(cruda);
        const qsizetype comentario = linea.indexOf(QLatin1Char('#'));
        if (comentario >= 0)
            linea.truncate(comentario);
        linea = linea.trimmed();
        if (profundidad > 0) {
            profundidad += linea.count(QLatin1Char('{')) - linea.count(QLatin1Char('}'));
            continue;
        }
        if (linea.startsWith(QLatin1Char('{'))) {
            profundidad = linea.count(QLatin1Char('{')) - linea.count(QLatin1Char('}'));
            continue;
        }
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        // igual <= 0 skips lines with no '=' as well as lines whose name part is empty.
        if (igual <= 0)
            continue;
        QString valor = linea.mid(igual + 1).trimmed();
        const qsizetype llave = valor.indexOf(QLatin1Char('{'));
        if (llave >= 0) {
            // The brace count is taken before the name is compared, so the block after a
            // non-matching entry is still skipped rather than read as aliases.
            profundidad = valor.mid(llave).count(QLatin1Char('{')) - valor.mid(llave).count(QLatin1Char('}'));
            valor = valor.left(llave).trimmed();
        }
        if (linea.left(igual).trimmed().compare(alias, Qt::CaseInsensitive) != 0)
            continue;
        // One pair of surrounding quotes is removed: "\"/data/a.fdb\"" gives /data/a.fdb.
        if (valor.size() >= 2 && valor.startsWith(QLatin1Char('"')) && valor.endsWith(QLatin1Char('"')))
            valor = valor.mid(1, valor.size() - 2);
        return valor;
    }
    return QString();
}

}  // namespace

QString ResolverAlias(const QString& archivoAlias, const QString& alias)
{
    QFile archivo(archivoAlias);
    // An empty alias or an unreadable file gives an empty path.
    if (alias.isEmpty() || !archivo.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray contenido = archivo.readAll();
    if (TieneSecciones(contenido))
        return TIniFile(archivoAlias).ReadString(QStringLiteral("Alias"), alias, QString());
    return BuscarEnFormatoFirebird(contenido, alias);
}

QString ResolverValorBaseDatos(const QString& valor, const QString& archivoAlias)
{
    // "localhost:/data/kvz.fdb" contains ".FDB" and is returned whole, prefix included; "srv:KVZ"
    // looks up alias "KVZ"; "KVZ" has no ':', so indexOf gives -1, +1 gives 0, and the whole value
    // is the alias.
    if (valor.toUpper().contains(QLatin1String(".FDB")))
        return valor;
    return ResolverAlias(archivoAlias, valor.mid(valor.indexOf(QLatin1Char(':')) + 1));
}
