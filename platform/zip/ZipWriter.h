#pragma once

#include "ZipArchive.h"

#include <QString>
#include <QStringList>

// Adds files to the zip archive at archivePath, creating it when missing.
// Each file is stored (deflated) under its file name alone, without its
// folders; a member of the same name already in the archive is replaced.
// The archive is written anew beside itself and renamed into place, so a
// failure leaves it as it was. Throws EZipError when a file cannot be read,
// two files have the same name, or the archive cannot be written.
void AddFilesToZip(const QString& archivePath, const QStringList& files);
