/*
 * Unpacks update packages into their folders and packs files into a package, recording every
 * unpacked file so that a refused package can be taken back. TUpdate::extraer first asks the
 * archive which paths an extraction will write. It hands each path to TArchivosExtraidos::Apartar,
 * which moves any existing file aside, and only then extracts. A record ends in one of two ways:
 * Confirmar deletes the copies kept aside, and Deshacer deletes what was written and renames the
 * copies back. The destructor and move assignment confirm. DescomprimirPaquete runs the sql, pdf
 * and jpg extractions into one record, so a failure in any of them takes back all three.
 */
#include "CL_Update.h"

#include "Clases.h"
#include "LibreriaSync.h"
#include "MessageDlg.h"
#include "ZipArchive.h"
#include "ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {
// The zip library's code for a failed archive or member.
constexpr int kErrorZip = 1;

// For "C:/cat/a.pdf" this gives "C:/cat/.a.pdf.anterior": the copy stays in the same folder,
// hidden by the leading dot.
QString copiaApartada(const QString& ruta)
{
    const QFileInfo info(ruta);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".anterior"));
}
} // namespace

QString NombrePaquete(const QString& n)
{
    return QStringLiteral("Update") + n + QStringLiteral(".zip");
}

// The moved-from record is left empty, so its destructor's Confirmar deletes none of the copies
// this one now owns.
TArchivosExtraidos::TArchivosExtraidos(TArchivosExtraidos&& otro) noexcept
    : m_archivos(std::exchange(otro.m_archivos, {})), m_apartados(std::exchange(otro.m_apartados, {}))
{
}

TArchivosExtraidos& TArchivosExtraidos::operator=(TArchivosExtraidos&& otro) noexcept
{
    if (this != &otro) {
        // The record being replaced is confirmed first: its copies kept aside are deleted and what
        // it unpacked stays.
        Confirmar();
        m_archivos = std::exchange(otro.m_archivos, {});
        m_apartados = std::exchange(otro.m_apartados, {});
    }
    return *this;
}

TArchivosExtraidos::~TArchivosExtraidos()
{
    // A record dropped without Deshacer keeps what was unpacked and loses the old files kept
    // aside.
    Confirmar();
}

void TArchivosExtraidos::Apartar(const QString& ruta)
{
    // A path already recorded now holds this package's own file, written by an earlier extraction.
    // Moving it aside would replace the real original copy and would bring the wrong file back on
    // Deshacer.
    if (m_archivos.contains(ruta))
        return;
    // A path with no file yet is only recorded, so Deshacer deletes it and has nothing to restore.
    if (QFileInfo(ruta).isFile()) {
        const QString copia = copiaApartada(ruta);
        // A copy left by a run that never ended is older than the file itself.
        QFile::remove(copia);
        // Not recorded when it stays: taking the package back must not delete it.
        if (!QFile::rename(ruta, copia))
            throw Exception(QStringLiteral("No se pudo apartar el archivo %1.").arg(ruta));
        m_apartados.append({ruta, copia});
    }
    // When the rename throws, the path is not recorded at all, so Deshacer neither deletes nor
    // restores it.
    m_archivos.append(ruta);
}

void TArchivosExtraidos::Confirmar() noexcept
{
    for (const auto& [original, copia] : std::as_const(m_apartados))
        QFile::remove(copia);
    m_apartados.clear();
    m_archivos.clear();
}

void TArchivosExtraidos::Deshacer() noexcept
{
    // Written files are deleted before the copies are renamed back, because QFile::rename does not
    // overwrite an existing file.
    for (const QString& ruta : std::as_const(m_archivos))
        if (QFileInfo(ruta).isFile())
            QFile::remove(ruta);
    for (const auto& [original, copia] : std::as_const(m_apartados))
        QFile::rename(copia, original);
    m_apartados.clear();
    m_archivos.clear();
}

TUpdate::TUpdate(const QString& pPathArchivo, const QString& pNumeroAct)
    : m_nombre(NombrePaquete(pNumeroAct)), m_path(pPathArchivo)
{
}

void TUpdate::extraer(const QString& destino, const QString& patron)
{
    try {
        ZipArchive zip(ZipFileName());
        // Every target is set aside before Extract writes any of them, so no old file is
        // overwritten without a copy.
        for (const QString& ruta : zip.Targets(patron, destino))
            m_extraidos.Apartar(ruta);
        zip.Extract(patron, destino);
    } catch (const EZipError& e) {
        // The zip error's text is shown here, then rethrown so that the public callers replace it
        // with their own Exception.
        ZipMaster1Message(kErrorZip, e.Message());
        throw;
    }
}

void TUpdate::ExtraerArchivo(const QString& pDirDestino, const QString& pNomArchivo)
{
    try {
        extraer(pDirDestino, pNomArchivo);
    } catch (const std::exception&) {
        throw Exception(QStringLiteral("Ocurrio un error al tratar de descomprimir el archivo."));
    }
}

void TUpdate::ExtraerPorExtension(const QString& pDirDestino, const QString& pExtension)
{
    try {
        extraer(pDirDestino, QStringLiteral("*.") + pExtension);
    } catch (const std::exception&) {
        throw Exception(QStringLiteral("Ocurrio un error al tratar de descomprimir los archivos."));
    }
}

void TUpdate::ZipMaster1Message(int ErrCode, const QString& Message)
{
    if (ErrCode != 0 && ErrCode != 102)
        ShowMessage(Message);
}

void TUpdate::AgregarArchivo(const QString& pPathArchivo)
{
    m_archivos.append(pPathArchivo);
}

void TUpdate::CrearZip()
{
    try {
        // On a zip error its text is shown, and the caller sees only the generic packing message.
        AddFilesToZip(ZipFileName(), m_archivos);
    } catch (const EZipError& e) {
        ZipMaster1Message(kErrorZip, e.Message());
        throw Exception(QStringLiteral("Ocurrio un error al tratar de comprimir los archivos."));
    }
}

qint64 TUpdate::GetSize() const
{
    const QFileInfo archivo(ZipFileName());
    // A missing archive, or a path that is a folder, counts as size 0 rather than failing.
    return archivo.isFile() ? archivo.size() : 0;
}

void TUpdate::ReasignarPath(const QString& pPathArchivo)
{
    m_path = pPathArchivo;
    // Files listed for the old folder are dropped, so a following CrearZip packs only files added
    // after the move.
    m_archivos.clear();
}

void DescomprimirPaquete(TUpdate& update)
{
    const QString descargas = configuracionLocal->get_Script_Imp(QStringLiteral("Zip"));
    CrearDirectorio(descargas);
    // The old script is removed before anything is unpacked. If the package lacks a script,
    // CargarScript then fails instead of running a leftover one.
    EliminarArchivo(configuracionLocal->get_Script_Imp(QStringLiteral("ArchivoImp")));
    try {
        update.ExtraerArchivo(descargas, QStringLiteral("*.sql"));
        update.ExtraerPorExtension(configuracionLocal->get_Path_Catalogo(QStringLiteral("ubicacion")),
            QStringLiteral("pdf"));
        update.ExtraerPorExtension(configuracionLocal->get_Path_Imagenes(QStringLiteral("ubicacion")),
            QStringLiteral("jpg"));
    } catch (const std::exception&) {
        // One record holds all three extractions, so a jpg failure also takes back the sql and pdf
        // files already written.
        update.Extraidos().Deshacer();
        throw Exception(QStringLiteral("Error al descomprimir los archivos."));
    }
}

TArchivosExtraidos DescomprimirActualizacion(const QString& n)
{
    TUpdate update(configuracionLocal->get_Script_Imp(QStringLiteral("Zip")), n);
    DescomprimirPaquete(update);
    // The record is moved out: the temporary TUpdate's destructor then confirms an empty record,
    // and the caller decides between Confirmar and Deshacer.
    return std::move(update.Extraidos());
}
