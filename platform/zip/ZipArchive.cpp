/*
 * Opens a zip archive read-only with a consistency check and extracts the members whose file name
 * matches a case-insensitive wildcard into one folder, flat under those names. Targets and Extract
 * pick members the same way, through FlatName and extractable, so Targets predicts what Extract
 * writes. Extract streams each member through a QSaveFile that is committed only after the last
 * read, which is when libzip checks the CRC. Failures from libzip or the file system become
 * EZipError naming the archive or target path.
 */
#include "ZipArchive.h"

#include "WriteAll.h"
#include "ZipErrorText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <zip.h>

#include <memory>

namespace {

// Lets unique_ptr close a member opened with zip_fopen_index on every exit, including a throw
// partway through copying.
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

QChar folded(QChar c)
{
    return c.toCaseFolded();
}

} // namespace

ZipArchive::ZipArchive(const QString& path)
    : m_path(path), m_zip(nullptr)
{
    // Opened through a source, whose error keeps the system's reason of a
    // file that cannot be read.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &error);
    // The consistency check catches truncated and patched archives before
    // anything is extracted from them.
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        // The source passes to the archive only when opening succeeds; on failure it is still ours
        // and is freed here.
        if (!m_zip)
            zip_source_free(source);
    }
    if (!m_zip) {
        // The reason is taken before zip_error_fini releases the error's data.
        const QString reason = ZipErrorText(&error);
        zip_error_fini(&error);
        throw EZipError(QStringLiteral("No se pudo abrir el archivo comprimido %1: %2").arg(path, reason));
    }
    zip_error_fini(&error);
}

ZipArchive::~ZipArchive()
{
    // The archive is read-only, so it is discarded rather than closed; there are no changes to
    // write.
    zip_discard(m_zip);
}

QStringList ZipArchive::MemberNames() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (name)
            names.append(QString::fromUtf8(name));
    }
    return names;
}

QString ZipArchive::FlatName(const QString& memberName)
{
    // lastIndexOf gives -1 when neither separator occurs, so cut + 1 is 0 and the whole name is
    // kept; "a/b\c.txt" gives "c.txt".
    const qsizetype cut = std::max(memberName.lastIndexOf(QLatin1Char('/')), memberName.lastIndexOf(QLatin1Char('\\')));
    return memberName.mid(cut + 1);
}

bool ZipArchive::Matches(const QString& name, const QString& wildcard)
{
    // Greedy matching with one backtrack point: the last '*' seen.
    qsizetype n = 0, w = 0, starW = -1, starN = 0;
    while (n < name.size()) {
        if (w < wildcard.size() && wildcard[w] == QLatin1Char('*')) {
            starW = w++;
            starN = n;
        } else if (w < wildcard.size()
            && (wildcard[w] == QLatin1Char('?') || folded(wildcard[w]) == folded(name[n]))) {
            ++w;
            ++n;
        } else if (starW >= 0) {
            // On a mismatch, the last '*' takes one more name character and matching resumes just
            // after it: against "*.txt", "ab.txt" retries with the '*' covering "a", then "ab",
            // and then ".txt" matches.
            w = starW + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "a" matches "a**".
    while (w < wildcard.size() && wildcard[w] == QLatin1Char('*'))
        ++w;
    return w == wildcard.size();
}

bool ZipArchive::extractable(const QString& flat, const QString& wildcard)
{
    // An empty, "." or ".." file name, as from "dir/" or "x/..", would name the folder itself or
    // its parent.
    return !flat.isEmpty() && flat != QLatin1String(".") && flat != QLatin1String("..") && Matches(flat, wildcard);
}

QStringList ZipArchive::Targets(const QString& wildcard, const QString& targetFolder) const
{
    QStringList targets;
    for (const QString& member : MemberNames()) {
        const QString flat = FlatName(member);
        const QString target = QDir(targetFolder).filePath(flat);
        // A later member with the same flat name overwrites the earlier file, so each path is
        // listed once.
        if (extractable(flat, wildcard) && !targets.contains(target))
            targets.append(target);
    }
    return targets;
}

QStringList ZipArchive::Extract(const QString& wildcard, const QString& targetFolder)
{
    QStringList written;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!rawName)
            continue;
        const QString member = QString::fromUtf8(rawName);
        const QString flat = FlatName(member);
        if (!extractable(flat, wildcard))
            continue;

        // Called only for a matching member, so no folder is made when nothing matches; an
        // existing folder passes.
        if (!QDir().mkpath(targetFolder))
            throw EZipError(QStringLiteral("No se pudo crear la carpeta %1").arg(targetFolder));
        const QString target = QDir(targetFolder).filePath(flat);

        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(m_zip, zip_uint64_t(i), 0));
        if (!in)
            throw EZipError(QStringLiteral("No se pudo extraer %1 de %2: %3")
                                .arg(member, m_path, ZipErrorText(zip_get_error(m_zip))));

        QSaveFile out(target);
        // Without the fallback, a folder where no temporary file can be made fails here instead of
        // having the target overwritten in place.
        out.setDirectWriteFallback(false);
        // Unbuffered, so that a failed write carries the system's reason.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw EZipError(QStringLiteral("No pudo escribirse en %1: %2").arg(target, SystemReason(out.errorString())));
        char buffer[64 * 1024];
        for (;;) {
            // libzip checks the member's CRC when the last bytes are read and
            // fails the read on a mismatch, so a damaged member never commits.
            const zip_int64_t got = zip_fread(in.get(), buffer, sizeof buffer);
            if (got < 0)
                throw EZipError(QStringLiteral("No se pudo extraer %1 de %2: %3")
                                    .arg(member, m_path, ZipErrorText(zip_file_get_error(in.get()))));
            if (got == 0)
                break;
            const QString failure = WriteAll(out, buffer, got);
            if (!failure.isNull())
                throw EZipError(QStringLiteral("No pudo escribirse en %1: %2").arg(target, SystemReason(failure)));
        }
        // A throw before this point leaves the QSaveFile uncommitted, so its temporary file is
        // discarded and any existing target stays as it was.
        if (!out.commit())
            throw EZipError(QStringLiteral("No pudo escribirse en %1: %2").arg(target, SystemReason(out.errorString())));
        written.append(target);
    }
    return written;
}
