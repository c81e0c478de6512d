#pragma once

#include "Exception.h"

#include <QString>

// The file name of package n: "Update" + n + ".zip".
QString NombrePaquete(const QString& n);

// One update package: the zip file NombrePaquete(number) in a folder.
// Members are extracted flat (folders inside the archive are ignored), over
// files of the same name, never outside the destination folder; names that
// reduce to nothing, "." or ".." are skipped.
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

private:
    // Throws the zip error's text; the callers turn it into their own.
    void extraer(const QString& destino, const QString& patron);

    QString m_nombre;
    QString m_path;
};

// Unpacks package n from the download folder (configuracion.ini [Importar]
// Zip): "*.sql" into the download folder, "*.pdf" into the catalog folder
// ([CATALOGO] ubicacion), "*.jpg" into the image folder ([IMAGENES]
// ubicacion). A missing or damaged package, or a folder that cannot be
// written, throws Exception "Error al descomprimir los archivos.".
void DescomprimirActualizacion(const QString& n);
