/*
 * Tests ZipArchive against real zip files that libzip writes into a temporary folder: listing
 * members, planning and extracting members that match a wildcard, and reporting damaged, missing
 * or unwritable archives. Extraction is checked to put each matching file flat into the target
 * folder, replace what is there, and write nothing beside or above it. Each fixture test starts
 * from a fresh package holding awkward member names, and the free functions build or inspect the
 * files on disk. Wildcard matching and flat naming are also tested on their own as static
 * functions.
 */
#include "ZipArchive.h"

#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <cerrno>
#include <cstring>

namespace {

struct Member {
    const char* name;
    QByteArray data;
};

// Writes a zip archive with the members as named, stored uncompressed so
// tests can find and damage a member's bytes. A name ending in '/' is a
// folder entry.
void makeZip(const QString& path, const std::vector<Member>& members)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT here returns only from makeZip, so the calling test goes on; the error code
    // is printed to explain the failure.
    ASSERT_NE(archive, nullptr) << error;
    for (const Member& member : members) {
        const QByteArray name(member.name);
        if (name.endsWith('/')) {
            ASSERT_GE(zip_dir_add(archive, member.name, ZIP_FL_ENC_UTF_8), 0) << member.name;
            continue;
        }
        // With freep set to 0, libzip reads this buffer only when zip_close runs, so each member's
        // data must outlive the loop; the caller's vector keeps it alive.
        zip_source_t* source = zip_source_buffer(archive, member.data.constData(), zip_uint64_t(member.data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, member.name, source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << member.name << ": " << zip_strerror(archive);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as "<missing>", so an expectation of empty content still
    // fails instead of passing by accident.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The folder's entries sorted and joined, so that a mismatch prints readably.
std::string filesIn(const QString& folder)
{
    // Hidden is included so that names starting with a dot still show up, while NoDotAndDotDot
    // drops the folder's own "." and ".." entries.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    names.sort();
    return names.join(QLatin1Char('|')).toStdString();
}

// A package as the distributor might build it, with the awkward names a
// careless or hostile packer could put in.
const std::vector<Member> kPackage = {
    {"Update12.sql", "insert into actualizacion values (12);"},
    {"img/", {}},
    {"img/123.jpg", "jpeg 123"},
    {"img\\sub\\456.JPG", "jpeg 456"},
    {"../evil.jpg", "escaped?"},
    {"catalogos/Frenos.PDF", "%PDF frenos"},
    {"Update.ini", "[x]"},
    {"..", "dot dot"},
    {"a/..", "dot dot 2"},
    {"b/.", "dot"},
};

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The zip sits directly in the temporary folder.
        m_zip = m_dir.filePath(QStringLiteral("Update12.zip"));
        // The target is two levels down, so a file that escapes it lands in "sandbox" or in the
        // temporary folder, where the checks at the end of the loop below would see it.
        m_target = m_dir.filePath(QStringLiteral("sandbox/target"));
        makeZip(m_zip, kPackage);
    }

    QTemporaryDir m_dir;
    QString m_zip;
    QString m_target;
};

TEST_F(ZipArchiveTest, ListsMembersAsStored)
{
    ZipArchive zip(m_zip);
    QStringList expected;
    for (const Member& member : kPackage)
        expected.append(QString::fromUtf8(member.name));
    // The names come back in archive order and exactly as stored, including the folder entry,
    // backslashes and the "../" and ".." names.
    EXPECT_EQ(zip.MemberNames(), expected);
}

TEST_F(ZipArchiveTest, ExtractsMatchingMembersFlatIntoTheTargetOnly)
{
    struct Case {
        const char* wildcard;
        int written;
        std::string files; // in the target folder afterwards, sorted
    };
    const Case cases[] = {
        {"*.exe", 0, ""},
        {"*.sql", 1, "Update12.sql"},
        {"*.jpg", 3, "123.jpg|456.JPG|evil.jpg"},
        {"*.pdf", 1, "Frenos.PDF"},
        {"update.ini", 1, "Update.ini"},
        {"*", 6, "123.jpg|456.JPG|Frenos.PDF|Update.ini|Update12.sql|evil.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wildcard);
        // Each case starts with no sandbox folder at all, which lets the next check show that
        // Targets only plans and creates nothing.
        QDir(m_dir.filePath(QStringLiteral("sandbox"))).removeRecursively();
        ZipArchive zip(m_zip);
        QStringList planned = zip.Targets(QString::fromUtf8(c.wildcard), m_target);
        EXPECT_TRUE(filesIn(m_dir.filePath(QStringLiteral("sandbox"))).empty());
        QStringList written = zip.Extract(QString::fromUtf8(c.wildcard), m_target);
        // Counted before removing duplicates. With "*" only six files are expected, so the folder
        // entry and the "..", "a/.." and "b/." members are not written.
        EXPECT_EQ(written.size(), c.written);
        // The plan names each file written, once.
        planned.sort();
        written.sort();
        // After duplicates are removed, the sorted plan must equal the written list, so the plan
        // lists each written path exactly once.
        written.removeDuplicates();
        EXPECT_EQ(planned, written);
        EXPECT_EQ(filesIn(m_target), c.files);
        // Nothing lands beside or above the target folder.
        EXPECT_EQ(filesIn(m_dir.filePath(QStringLiteral("sandbox"))), c.written ? "target" : "");
        // When anything was written, the only new top-level entry is "sandbox".
        EXPECT_EQ(filesIn(m_dir.path()), c.written ? "Update12.zip|sandbox" : "Update12.zip");
    }
    // The backslash path was flattened and the upper-case extension kept, and the content is the
    // member's own.
    EXPECT_EQ(readFile(m_target + QStringLiteral("/456.JPG")), QByteArray("jpeg 456"));
    EXPECT_EQ(readFile(m_target + QStringLiteral("/evil.jpg")), QByteArray("escaped?"));
}

TEST_F(ZipArchiveTest, ReplacesExistingFiles)
{
    ASSERT_TRUE(QDir().mkpath(m_target));
    // The old content is longer than the new one, so a partial overwrite would leave trailing
    // bytes and change what is read back.
    writeFile(m_target + QStringLiteral("/123.jpg"), "old picture, longer than the new one");
    ZipArchive(m_zip).Extract(QStringLiteral("*.jpg"), m_target);
    EXPECT_EQ(readFile(m_target + QStringLiteral("/123.jpg")), QByteArray("jpeg 123"));
    EXPECT_EQ(filesIn(m_target), "123.jpg|456.JPG|evil.jpg");
}

TEST_F(ZipArchiveTest, DamagedArchivesFailClearly)
{
    const QByteArray whole = readFile(m_zip);
    {
        SCOPED_TRACE("truncated");
        const QString truncated = m_dir.filePath(QStringLiteral("truncated.zip"));
        // Cutting 30 bytes removes the end-of-central-directory record, which is at least 22 bytes
        // long, so libzip cannot recognise the file as a zip.
        writeFile(truncated, whole.left(whole.size() - 30));
        try {
            ZipArchive zip(truncated);
            ADD_FAILURE() << "opened";
        } catch (const EZipError& error) {
            // libzip's reasons in the program's words.
            EXPECT_EQ(error.Message(),
                QStringLiteral("No se pudo abrir el archivo comprimido %1: no es un archivo zip").arg(truncated));
        }
    }
    {
        SCOPED_TRACE("missing");
        const QString missing = m_dir.filePath(QStringLiteral("nada.zip"));
        try {
            ZipArchive zip(missing);
            ADD_FAILURE() << "opened";
        } catch (const EZipError& error) {
            EXPECT_EQ(error.Message(),
                QStringLiteral("No se pudo abrir el archivo comprimido %1: el archivo no existe").arg(missing));
        }
    }
    {
        SCOPED_TRACE("member damaged");
        const QString damaged = m_dir.filePath(QStringLiteral("damaged.zip"));
        QByteArray bytes = whole;
        // This works because members are stored uncompressed, so the text appears in the file as
        // is. The data comes after its local header, so the offset must be greater than 0.
        const qsizetype at = bytes.indexOf("jpeg 123");
        ASSERT_GT(at, 0);
        // Changing one content byte leaves the archive readable but makes the member's CRC check
        // fail during extraction.
        bytes[at] = 'J';
        writeFile(damaged, bytes);
        ASSERT_TRUE(QDir().mkpath(m_target));
        writeFile(m_target + QStringLiteral("/123.jpg"), "old");
        ZipArchive zip(damaged);
        try {
            // The wildcard matches the flat name, while the error names the full member path
            // "img/123.jpg".
            zip.Extract(QStringLiteral("123.jpg"), m_target);
            ADD_FAILURE() << "extracted";
        } catch (const EZipError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("No se pudo extraer img/123.jpg de %1: el contenido está dañado "
                                                      "(su CRC no coincide)")
                                           .arg(damaged));
        }
        // A failed extraction must leave the old file as it was and add no partial or temporary
        // file beside it.
        EXPECT_EQ(readFile(m_target + QStringLiteral("/123.jpg")), QByteArray("old"));
        EXPECT_EQ(filesIn(m_target), "123.jpg");
    }
}

// A member that cannot be written out whole (a full disk) is reported with
// the system's reason in Spanish, never as an unknown error, and leaves no
// file.
TEST_F(ZipArchiveTest, AFailedWriteCarriesTheSystemsReason)
{
    const QString big = m_dir.filePath(QStringLiteral("big.zip"));
    makeZip(big, {{"big.jpg", QByteArray(300000, 'x')}});
    ZipArchive zip(big);
    // The 300000-byte member is larger than the 100000 given here, and this object lives until the
    // end of the test, so the write is expected to fail partway through.
    const FileSizeLimit full(100000);
    try {
        zip.Extract(QStringLiteral("*.jpg"), m_target);
        ADD_FAILURE() << "extracted";
    } catch (const EZipError& error) {
        // In the program's words.
        EXPECT_TRUE(error.Message().endsWith(QStringLiteral(": el archivo es demasiado grande"))) << error.what();
    }
    // The failed member leaves no file, and the target folder may not exist at all.
    EXPECT_EQ(filesIn(m_target), "");
}

TEST(ZipWildcardTest, MatchesIgnoringCase)
{
    struct Case {
        const char* name;
        const char* wildcard;
        bool matches;
    };
    const Case cases[] = {
        {"a.jpg", "*.JPG", true},
        {"A.JpG", "*.jpg", true},
        {"a.jpeg", "*.jpg", false},
        {"a.jpg.bak", "*.jpg", false},
        {".jpg", "*.jpg", true},
        {"Update12.zip", "Update??.zip", true},
        {"Update1.zip", "Update??.zip", false},
        {"abcbc", "a*bc", true},
        {"ac", "a*?c", false},
        {"", "*", true},
        {"x", "", false},
        {"Ñandú.pdf", "ñANDÚ.*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipArchive::Matches(QString::fromUtf8(c.name), QString::fromUtf8(c.wildcard)), c.matches)
            << c.name << " ~ " << c.wildcard;
}

TEST(ZipWildcardTest, FlatNameIsThePartAfterTheLastSeparator)
{
    EXPECT_EQ(ZipArchive::FlatName(QStringLiteral("img/sub\\a.jpg")), QStringLiteral("a.jpg"));
    EXPECT_EQ(ZipArchive::FlatName(QStringLiteral("img\\sub/a.jpg")), QStringLiteral("a.jpg"));
    EXPECT_EQ(ZipArchive::FlatName(QStringLiteral("a.jpg")), QStringLiteral("a.jpg"));
    // A folder entry has an empty flat name.
    EXPECT_EQ(ZipArchive::FlatName(QStringLiteral("img/")), QString());
}

} // namespace
