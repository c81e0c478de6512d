#pragma once

#include "SystemReason.h"

#include <QString>

#include <zip.h>

// libzip's failure in the words of the program's messages: what went wrong
// with the archive and, for a failed file call, the system's reason
// (SystemReason). libzip's own texts are English.
inline QString ZipErrorText(const zip_error_t* error)
{
    // Indexed by libzip's ZIP_ER_* codes.
    static const char* const texts[] = {
        "sin error",                                        // ZIP_ER_OK
        "no se admiten archivos en varios discos",          // ZIP_ER_MULTIDISK
        "no se pudo renombrar el archivo temporal",         // ZIP_ER_RENAME
        "no se pudo cerrar el archivo comprimido",          // ZIP_ER_CLOSE
        "error al recorrer el archivo",                     // ZIP_ER_SEEK
        "error de lectura",                                 // ZIP_ER_READ
        "error de escritura",                               // ZIP_ER_WRITE
        "el contenido está dañado (su CRC no coincide)",    // ZIP_ER_CRC
        "el archivo comprimido ya se cerró",                // ZIP_ER_ZIPCLOSED
        "el archivo no existe",                             // ZIP_ER_NOENT
        "el archivo ya existe",                             // ZIP_ER_EXISTS
        "no se pudo abrir el archivo",                      // ZIP_ER_OPEN
        "no se pudo crear el archivo temporal",             // ZIP_ER_TMPOPEN
        "los datos comprimidos están dañados",              // ZIP_ER_ZLIB
        "no hay memoria suficiente",                        // ZIP_ER_MEMORY
        "el contenido cambió",                              // ZIP_ER_CHANGED
        "usa un método de compresión que no se admite",     // ZIP_ER_COMPNOTSUPP
        "el archivo termina antes de tiempo",               // ZIP_ER_EOF
        "un dato no es válido",                             // ZIP_ER_INVAL
        "no es un archivo zip",                             // ZIP_ER_NOZIP
        "error interno de la biblioteca zip",               // ZIP_ER_INTERNAL
        "el archivo zip está dañado",                       // ZIP_ER_INCONS
        "no se pudo borrar el archivo",                     // ZIP_ER_REMOVE
        "el contenido fue borrado",                         // ZIP_ER_DELETED
        "usa un cifrado que no se admite",                  // ZIP_ER_ENCRNOTSUPP
        "el archivo comprimido es de sólo lectura",         // ZIP_ER_RDONLY
        "el contenido está protegido con contraseña",       // ZIP_ER_NOPASSWD
        "la contraseña no es la correcta",                  // ZIP_ER_WRONGPASSWD
        "la operación no se admite",                        // ZIP_ER_OPNOTSUPP
        "el archivo está en uso",                           // ZIP_ER_INUSE
        "error al recorrer el archivo",                     // ZIP_ER_TELL
        "los datos comprimidos están dañados",              // ZIP_ER_COMPRESSED_DATA
        "la operación se canceló",                          // ZIP_ER_CANCELLED
    };
    const int code = zip_error_code_zip(error);
    QString text = code >= 0 && code < int(sizeof texts / sizeof *texts)
        ? QString::fromUtf8(texts[code])
        : QStringLiteral("error %1 de la biblioteca zip").arg(code);
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        text += QStringLiteral(": ") + SystemReason(zip_error_code_system(error));
    return text;
}

// The same for one of libzip's codes alone.
inline QString ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = ZipErrorText(&error);
    zip_error_fini(&error);
    return text;
}
