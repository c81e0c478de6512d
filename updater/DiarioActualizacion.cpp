#include "DiarioActualizacion.h"

#include "ArchivoTexto.h"

#include <QFile>
#include <QSaveFile>

namespace {

const char* const kClaves[] = {"Fase", "Base", "Backup", "Trabajo", "TamanoBackup"};

}  // namespace

void DiarioActualizacion::Escribir(const EstadoDiario& estado)
{
    QByteArray contenido;
    const QString valores[] = {estado.Fase, estado.Base, estado.Backup, estado.Trabajo,
                               QString::number(estado.TamanoBackup)};
    for (int i = 0; i < 5; ++i)
        contenido += QByteArray(kClaves[i]) + '=' + valores[i].toUtf8() + '\n';

    // QSaveFile writes a temporary file in the same folder, flushes it to disk
    // and renames it over the old one.
    QSaveFile archivo(m_ruta);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(contenido) != contenido.size() || !archivo.commit())
        FallaDeArchivo(m_ruta, archivo.errorString());
    // The journal must be on disk before the database file moves.
    SincronizarCarpetaDe(m_ruta);
}

std::optional<EstadoDiario> DiarioActualizacion::Leer() const
{
    QFile archivo(m_ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    EstadoDiario estado;
    for (const QByteArray& linea : archivo.readAll().split('\n')) {
        const qsizetype igual = linea.indexOf('=');
        if (igual <= 0)
            continue;
        const QByteArray clave = linea.left(igual);
        const QString valor = QString::fromUtf8(linea.mid(igual + 1));
        if (clave == "Fase")
            estado.Fase = valor;
        else if (clave == "Base")
            estado.Base = valor;
        else if (clave == "Backup")
            estado.Backup = valor;
        else if (clave == "Trabajo")
            estado.Trabajo = valor;
        else if (clave == "TamanoBackup")
            estado.TamanoBackup = valor.toLongLong();
    }
    return estado;
}

bool DiarioActualizacion::Borrar()
{
    return !QFile::exists(m_ruta) || QFile::remove(m_ruta);
}

namespace {

// Moves an interrupted run's working file to a free name beside it (it is
// never deleted: it may be all that is left of someone's work). Answers the
// new name, empty when there was no such file.
QString Apartar(const QString& trabajo, ArchivosBaseDatos& archivos)
{
    if (trabajo.isEmpty() || !archivos.Existe(trabajo))
        return QString();
    QString apartado = trabajo + QStringLiteral(".interrumpida");
    for (int n = 2; archivos.Existe(apartado); ++n)
        apartado = trabajo + QStringLiteral(".interrumpida.") + QString::number(n);
    archivos.Renombrar(trabajo, apartado);
    return apartado;
}

}  // namespace

Recuperacion RecuperarActualizacionInterrumpida(DiarioActualizacion& diario, ArchivosBaseDatos& archivos)
{
    Recuperacion recuperacion;
    const std::optional<EstadoDiario> estado = diario.Leer();
    if (!estado)
        return recuperacion;

    if (!estado->Backup.isEmpty()) {
        try {
            archivos.BorrarRestosDeCopia(estado->Backup);
        } catch (const Exception&) {
            // Only a leftover; it is replaced by the next copy anyway.
        }
    }

    if (!estado->Base.isEmpty() && archivos.Existe(estado->Base)) {
        // A working file beside a whole database (the run was cut short while
        // the backup was being put back) would stop every later run at the
        // move to the working name.
        try {
            const QString apartado = Apartar(estado->Trabajo, archivos);
            if (!apartado.isEmpty())
                recuperacion.mensaje = QStringLiteral("La actualización anterior se interrumpió. El archivo de trabajo quedó en ")
                    + apartado + QLatin1Char('.');
        } catch (const Exception& e) {
            recuperacion.resultado = Recuperacion::Resultado::Imposible;
            recuperacion.mensaje = QStringLiteral("La actualización anterior se interrumpió y no se pudo apartar el archivo de trabajo ")
                + estado->Trabajo + QStringLiteral(". ") + e.Message();
            return recuperacion;
        }
        diario.Borrar();
        recuperacion.resultado = Recuperacion::Resultado::Limpia;
        return recuperacion;
    }

    const bool backupCompleto = estado->Fase == QLatin1String("trabajo") && !estado->Base.isEmpty()
        && archivos.Existe(estado->Backup) && estado->TamanoBackup >= 0
        && archivos.Tamano(estado->Backup) == estado->TamanoBackup;
    QString falla;
    if (backupCompleto) {
        try {
            const QString apartado = Apartar(estado->Trabajo, archivos);
            archivos.Renombrar(estado->Backup, estado->Base);
            diario.Borrar();
            recuperacion.resultado = Recuperacion::Resultado::Restaurada;
            recuperacion.mensaje = QStringLiteral("La actualización anterior se interrumpió. Se restableció la base de datos ")
                + estado->Base + QStringLiteral(" desde la copia de seguridad.");
            if (!apartado.isEmpty())
                recuperacion.mensaje += QStringLiteral(" El archivo de trabajo quedó en ") + apartado + QLatin1Char('.');
            return recuperacion;
        } catch (const Exception& e) {
            falla = QLatin1Char(' ') + e.Message();
        }
    }
    recuperacion.resultado = Recuperacion::Resultado::Imposible;
    recuperacion.mensaje = QStringLiteral("La actualización anterior se interrumpió y no se pudo restablecer la base de datos ")
        + estado->Base + QLatin1Char('.') + falla + QStringLiteral(" Copia de seguridad: ") + estado->Backup
        + QStringLiteral(". Archivo de trabajo: ") + estado->Trabajo + QLatin1Char('.');
    return recuperacion;
}
