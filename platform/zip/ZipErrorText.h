#pragma once

#include "SystemReason.h"

#include <QString>

#include <zip.h>

#include <cerrno>

// What went wrong with an archive, in the words the user reads: the system's
// reason (SystemReason) when libzip met one, our words for the archive faults
// a damaged or wrong download shows, libzip's own text for the rare rest.
inline QString ZipErrorText(zip_error_t* error)
{
    if (zip_error_system_type(error) == ZIP_ET_SYS) {
        // A code alone (zip_open's) carries no errno.
        const int code = zip_error_code_system(error);
        return SystemReason(code != 0 ? code : EIO);
    }
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOENT: return SystemReason(ENOENT);
    case ZIP_ER_EXISTS: return SystemReason(EEXIST);
    case ZIP_ER_MEMORY: return SystemReason(ENOMEM);
    case ZIP_ER_NOZIP: return QStringLiteral("no es un archivo comprimido zip");
    case ZIP_ER_INCONS: return QStringLiteral("el archivo comprimido está dañado");
    case ZIP_ER_EOF: return QStringLiteral("el archivo comprimido está incompleto");
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("el contenido comprimido está dañado");
    default: return QString::fromUtf8(zip_error_strerror(error));
    }
}

// The same for one of libzip's error codes.
inline QString ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = ZipErrorText(&error);
    zip_error_fini(&error);
    return text;
}
