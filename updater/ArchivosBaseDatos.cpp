/*
 * Carries out the database file operations with stat, chmod, unlink, chown and the os helpers,
 * turning failures into EInOutError. Bloquear hands out an os::FileLock wrapped in BloqueoFlock,
 * held for as long as the returned object lives. Copiar delegates to os::CopyFileSynced and
 * carries exceptions from the progress callback across that call. Afterwards it gives the copy the
 * source's owner. Borrar and Renombrar leave the containing folder synced.
 */
#include "ArchivosBaseDatos.h"

#include "ArchivoTexto.h"
#include "FileLock.h"
#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <exception>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Nativo(const QString& ruta)
{
    return QFile::encodeName(ruta);
}

// Exists only to keep an os::FileLock alive behind the BloqueoArchivo interface.
class BloqueoFlock : public BloqueoArchivo {
public:
    os::FileLock lock;
};

}  // namespace

void SincronizarCarpetaDe(const QString& ruta)
{
    const QString carpeta = QFileInfo(ruta).absolutePath();
    if (!os::SyncFolder(carpeta))
        FallaDeArchivo(carpeta, errno);
}

bool ArchivosBaseDatos::Existe(const QString& ruta) const
{
    return QFileInfo(ruta).isFile();
}

int ArchivosBaseDatos::Enlaces(const QString& ruta) const
{
    struct stat datos {};
    // stat follows links, so counts and sizes are those of the target. A failed stat yields 0 here
    // and -1 in Tamano, a value no real file has.
    if (::stat(Nativo(ruta).constData(), &datos) != 0)
        return 0;
    return int(datos.st_nlink);
}

qint64 ArchivosBaseDatos::Tamano(const QString& ruta) const
{
    struct stat datos {};
    if (::stat(Nativo(ruta).constData(), &datos) != 0)
        return -1;
    return datos.st_size;
}

bool ArchivosBaseDatos::SoloLectura(const QString& ruta) const
{
    struct stat datos {};
    // A file that cannot be stat'ed is not reported as read-only.
    return ::stat(Nativo(ruta).constData(), &datos) == 0 && (datos.st_mode & S_IWUSR) == 0;
}

bool ArchivosBaseDatos::QuitarSoloLectura(const QString& ruta)
{
    struct stat datos {};
    const QByteArray nombre = Nativo(ruta);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits without the
    // file-type bits. Only the owner's write bit is added.
    return ::stat(nombre.constData(), &datos) == 0
        && ::chmod(nombre.constData(), (datos.st_mode & 07777) | S_IWUSR) == 0;
}

std::unique_ptr<BloqueoArchivo> ArchivosBaseDatos::Bloquear(const QString& ruta)
{
    // A file this user cannot write counts as held by someone else: the
    // scripts could not change it.
    if (::access(Nativo(ruta).constData(), R_OK | W_OK) != 0)
        return nullptr;
    auto bloqueo = std::make_unique<BloqueoFlock>();
    // A lock held elsewhere and a failure to open both answer nullptr.
    if (!bloqueo->lock.TryLock(ruta))
        return nullptr;
    return bloqueo;
}

std::optional<qint64> ArchivosBaseDatos::EspacioLibre(const QString& carpeta) const
{
    const std::optional<quint64> libre = os::FreeDiskSpace(carpeta);
    if (!libre)
        return std::nullopt;
    // Clamped so a free-space figure above qint64's maximum cannot wrap to a negative number.
    return qint64(qMin<quint64>(*libre, quint64(std::numeric_limits<qint64>::max())));
}

void ArchivosBaseDatos::Copiar(const QString& origen, const QString& destino,
                               const std::function<void(qint64, qint64)>& progreso)
{
    // The source is stat'ed first to know its owner. A missing source throws before anything is
    // written.
    struct stat datos {};
    if (::stat(Nativo(origen).constData(), &datos) != 0)
        FallaDeArchivo(origen, errno);
    QString error;
    // What the progress throws stops the copy, which then removes its
    // unfinished file, and leaves here afterwards.
    std::exception_ptr detenida;
    const bool copiado = os::CopyFileSynced(
        origen, destino,
        [&progreso, &detenida](qint64 copiados, qint64 total) {
            try {
                if (progreso)
                    progreso(copiados, total);
                return true;
            } catch (...) {
                detenida = std::current_exception();
                return false;
            }
        },
        &error);
    // The callback's own exception takes precedence over the copy's error text.
    if (detenida)
        std::rethrow_exception(detenida);
    if (!copiado)
        FallaDeArchivo(destino, error);
    // The copy stands in for the database when it is put back: it keeps the
    // original's owner. Only root may give a file away; for anyone else it
    // stays the updater's user.
    if (::chown(Nativo(destino).constData(), datos.st_uid, datos.st_gid) != 0 && errno != EPERM)
        FallaDeArchivo(destino, errno);
}

void ArchivosBaseDatos::Renombrar(const QString& origen, const QString& destino)
{
    QString error;
    if (!os::RenameNoReplace(origen, destino, &error))
        FallaDeArchivo(origen, error);
}

void ArchivosBaseDatos::Borrar(const QString& ruta)
{
    // A missing file is accepted. The folder is synced either way so the removal is durable.
    if (::unlink(Nativo(ruta).constData()) != 0 && errno != ENOENT)
        FallaDeArchivo(ruta, errno);
    SincronizarCarpetaDe(ruta);
}

void ArchivosBaseDatos::BorrarRestosDeCopia(const QString& destino)
{
    // The copy writes ".<name>.<random>.part" beside its target.
    const QFileInfo info(destino);
    QDir carpeta(info.absolutePath());
    // For destino /d/BK_x.fdb this lists ".BK_x.fdb.*.part" in /d. Hidden is needed because these
    // names start with a dot.
    const QStringList restos = carpeta.entryList({QLatin1Char('.') + info.fileName() + QStringLiteral(".*.part")},
                                                 QDir::Files | QDir::Hidden | QDir::System);
    // Each leftover goes through Borrar, so every removal syncs the folder. The first failure
    // throws and stops the loop.
    for (const QString& resto : restos)
        Borrar(carpeta.filePath(resto));
}
