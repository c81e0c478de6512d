#pragma once

#include "Exception.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The file name of package n: "Update" + n + ".zip".
QString NombrePaquete(const QString& n);

// What unpacking a package put in place, so that a refused package can be
// taken back: every file the unpacking writes, and the files of the same
// name that were there before, kept aside (".<name>.anterior" in the same
// folder) until the package is either applied (Confirmar) or refused
// (Deshacer). Unless taken back, what was unpacked stays.
class TArchivosExtraidos {
public:
    TArchivosExtraidos() = default;
    TArchivosExtraidos(TArchivosExtraidos&& otro) noexcept;
    TArchivosExtraidos& operator=(TArchivosExtraidos&& otro) noexcept;
    TArchivosExtraidos(const TArchivosExtraidos&) = delete;
    TArchivosExtraidos& operator=(const TArchivosExtraidos&) = delete;
    ~TArchivosExtraidos();

    // Before `ruta` is written: a file there is moved aside. Throws Exception
    // when it cannot be.
    void Apartar(const QString& ruta);
    // The package is applied: the files kept aside are deleted.
    void Confirmar() noexcept;
    // The package is refused: the files it wrote are deleted and the ones
    // kept aside come back.
    void Deshacer() noexcept;

    // The paths recorded, in the order they were.
    const QStringList& Archivos() const { return m_archivos; }

private:
    QStringList m_archivos;
    QList<QPair<QString, QString>> m_apartados; // original, copy kept aside
};

// One update package: the zip file NombrePaquete(number) in a folder.
// Members are extracted flat (folders inside the archive are ignored), over
// files of the same name, never outside the destination folder; names that
// reduce to nothing, "." or ".." are skipped. Every extraction is recorded in
// Extraidos(), so that a refused package can be taken back.
class TUpdate {
public:
    // pPathArchivo: the folder that holds the package, ending in its separator.
    TUpdate(const QString& pPathArchivo, const QString& pNumeroAct);

    QString FNombre() const { return m_nombre; }
    QString FPath() const { return m_path; }
    // FPath + FNombre.
    QString ZipFileName() const { return m_path + m_nombre; }

    // Extracts the members matching pNomArchivo (a name or a wildcard pattern,
    // letter case ignored) into pDirDestino. A failure throws Exception
    // "Ocurrio un error al tratar de descomprimir el archivo.".
    void ExtraerArchivo(const QString& pDirDestino, const QString& pNomArchivo);
    // The same for every "*." + pExtension member; a failure throws Exception
    // "Ocurrio un error al tratar de descomprimir los archivos.".
    void ExtraerPorExtension(const QString& pDirDestino, const QString& pExtension);

    // The zip library's messages: every code but 0 and 102 (informational)
    // shows its text in a plain message box.
    static void ZipMaster1Message(int ErrCode, const QString& Message);

    // What the extractions so far wrote and replaced.
    TArchivosExtraidos& Extraidos() { return m_extraidos; }

    // Packing: AgregarArchivo lists a file; CrearZip packs the listed files
    // into ZipFileName() (created, or added to when it exists), each under
    // its file name, a member of the same name replaced. A listed file that
    // cannot be read, two listed files of the same name or an archive that
    // cannot be written throw Exception "Ocurrio un error al tratar de
    // comprimir los archivos." and leave the archive as it was.
    void AgregarArchivo(const QString& pPathArchivo);
    void CrearZip();
    // The archive's size in bytes (0 when there is none).
    qint64 GetSize() const;
    // Moves the object to another folder: FPath := pPathArchivo (ending in its
    // separator), the archive becomes pPathArchivo + FNombre, no file listed.
    void ReasignarPath(const QString& pPathArchivo);

private:
    // Throws the zip error's text; the callers turn it into their own.
    void extraer(const QString& destino, const QString& patron);

    QString m_nombre;
    QString m_path;
    QStringList m_archivos;
    TArchivosExtraidos m_extraidos;
};

// The unpacking of a package into its places: "*.sql" into the download
// folder (configuracion.ini [Importar] Zip), "*.pdf" into the catalog folder
// ([CATALOGO] ubicacion), "*.jpg" into the image folder ([IMAGENES]
// ubicacion). The script file ([Importar] ArchivoImp) is deleted first, so
// that a package without its script never runs one left from another. A
// damaged archive or a folder that cannot be written takes back what was
// unpacked and throws Exception "Error al descomprimir los archivos.".
void DescomprimirPaquete(TUpdate& update);

// DescomprimirPaquete of package n in the download folder; answers what it
// wrote and replaced.
TArchivosExtraidos DescomprimirActualizacion(const QString& n);
