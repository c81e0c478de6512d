#include "CL_Update.h"

#include "Clases.h"
#include "LibreriaSync.h"
#include "MessageDlg.h"
#include "ZipArchive.h"

namespace {
// The zip library's code for a failed archive or member.
constexpr int kErrorZip = 1;
}

QString NombrePaquete(const QString& n)
{
    return QStringLiteral("Update") + n + QStringLiteral(".zip");
}

TUpdate::TUpdate(const QString& pPathArchivo, const QString& pNumeroAct)
    : m_nombre(NombrePaquete(pNumeroAct)), m_path(pPathArchivo)
{
}

void TUpdate::extraer(const QString& destino, const QString& patron)
{
    try {
        ZipArchive zip(ZipFileName());
        zip.Extract(patron, destino);
    } catch (const EZipError& e) {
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

void DescomprimirActualizacion(const QString& n)
{
    const QString descargas = configuracionLocal->get_Script_Imp(QStringLiteral("Zip"));
    CrearDirectorio(descargas);
    TUpdate update(descargas, n);
    try {
        update.ExtraerArchivo(descargas, QStringLiteral("*.sql"));
        update.ExtraerPorExtension(configuracionLocal->get_Path_Catalogo(QStringLiteral("ubicacion")),
            QStringLiteral("pdf"));
        update.ExtraerPorExtension(configuracionLocal->get_Path_Imagenes(QStringLiteral("ubicacion")),
            QStringLiteral("jpg"));
    } catch (const std::exception&) {
        throw Exception(QStringLiteral("Error al descomprimir los archivos."));
    }
}
