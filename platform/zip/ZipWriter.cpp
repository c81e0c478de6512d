/*
 * Checks every file before touching the archive: each must be a readable regular file, and no two
 * may share a file name. It then opens or creates the archive, queues each file under its bare
 * name, and commits everything with zip_close. Every libzip failure after the open goes through
 * fail, which discards the queued changes and throws EZipError carrying libzip's reason.
 */
#include "ZipWriter.h"

#include "ZipErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

void AddFilesToZip(const QString& archivePath, const QStringList& files)
{
    QSet<QString> names;
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            throw EZipError(QStringLiteral("No se puede leer el archivo %1").arg(file));
        // Members are named by file name alone and added with ZIP_FL_OVERWRITE, so a duplicate
        // would silently replace the earlier file.
        if (names.contains(info.fileName()))
            throw EZipError(QStringLiteral("Dos archivos se llaman %1").arg(info.fileName()));
        names.insert(info.fileName());
    }

    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE, &code);
    if (!zip)
        throw EZipError(
            QStringLiteral("No se pudo abrir el archivo comprimido %1: %2").arg(archivePath, ZipErrorText(code)));
    // Until zip_close succeeds nothing is written: discarding leaves the
    // archive as it was.
    const auto fail = [&](const QString& what) {
        // The error is read before zip_discard, because zip_discard frees the zip_t that holds it.
        const QString reason = ZipErrorText(zip_get_error(zip));
        zip_discard(zip);
        throw EZipError(QStringLiteral("%1: %2").arg(what, reason));
    };
    for (const QString& file : files) {
        zip_source_t* source = zip_source_file(zip, QFile::encodeName(file).constData(), 0, -1);
        if (!source)
            fail(QStringLiteral("No se puede leer el archivo %1").arg(file));
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        if (zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // libzip leaves the source with the caller when adding it fails, so it is freed here.
            zip_source_free(source);
            fail(QStringLiteral("No se pudo agregar %1 a %2").arg(file, archivePath));
        }
    }
    if (zip_close(zip) != 0)
        fail(QStringLiteral("No se pudo escribir el archivo comprimido %1").arg(archivePath));
}
