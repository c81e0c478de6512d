#pragma once

#include "Exception.h"

#include <QString>
#include <QStringList>

// A zip archive that cannot be opened or read (missing, truncated, corrupt),
// or a member that cannot be written out.
class EZipError : public Exception {
public:
    using Exception::Exception;
};

// A zip archive opened for reading. The file stays open until destruction.
class ZipArchive {
public:
    // Opens and checks the archive's directory; throws EZipError when the
    // file is missing, truncated or not a zip archive.
    explicit ZipArchive(const QString& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const QString& Path() const { return m_path; }

    // Member names as stored (folders included, with their separators), in
    // archive order.
    QStringList MemberNames() const;

    // Extracts every member whose file name matches the wildcard into
    // targetFolder, flat: a member is written under its file name, the part
    // after its last '/' or '\', whatever folders the archive gives it.
    // Members whose file name is empty, "." or ".." are skipped, so nothing
    // is ever written outside targetFolder. An existing file of the same name
    // is replaced; each member goes to a temporary file that is renamed into
    // place once it is complete and its checksum verified. The folder is
    // created when a member is to be written and it is missing. Returns the
    // paths written, in archive order (a later member of the same file name
    // replaces an earlier one). Throws EZipError at the first member that
    // cannot be read or written; members written before it stay.
    QStringList Extract(const QString& wildcard, const QString& targetFolder);
    // The paths that Extract would write for the same arguments, each once,
    // without writing anything.
    QStringList Targets(const QString& wildcard, const QString& targetFolder) const;

    // The file name part of a member name ("img/a.jpg" and "img\a.jpg" give "a.jpg").
    static QString FlatName(const QString& memberName);
    // Wildcard match ignoring letter case: '*' stands for any run of
    // characters, '?' for exactly one; everything else is literal.
    static bool Matches(const QString& name, const QString& wildcard);

private:
    static bool extractable(const QString& flat, const QString& wildcard);

    QString m_path;
    struct zip* m_zip;
};
