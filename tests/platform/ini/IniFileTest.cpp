/*
 * Checks TIniFile against a Latin-1 fixture written into a fresh temporary folder. Reads follow
 * Windows profile rules, writes touch only the lines of the key or section they change, and each
 * read sees the file as it is on disk at that moment. Refused input or a failed write throws
 * Exception. put() stores text as Latin-1 bytes and contents() reads it back the same way, so
 * expected texts compare byte for byte. The fixture holds a comment, a key before any section,
 * duplicate keys in different case, numbers in several forms and a second servidor section.
 */
#include "IniFile.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Latin-1 on disk: "Catálogo" is stored with the single byte 0xE1.
const QString kFixture = QString::fromLatin1(
    "; configuracion de prueba\n"
    "orphan=outside\n"
    "[Servidor]\n"
    "ARCHIVOINI =  /srv/kvz.ini  \n"
    " ; Clave=comentada\n"
    "Clave=primera\n"
    "clave=segunda\n"
    "vacia=\n"
    "sin igual\n"
    "Nombre=Cat\xe1logo\n"
    "Numero= -12 \n"
    "Hex=$1F\n"
    "Hex2=0x10\n"
    "Mal=12a\n"
    "Grande=99999999999\n"
    "Cero=0\n"
    "Dos=2\n"
    "\n"
    "[MEDIA]\n"
    "PATH=/media/\n"
    "Path=/otro/\n"
    "FONDO=fondo.jpg\n"
    "\n"
    "[Importar]\n"
    "Zip=/tmp/zip\n"
    "\n"
    "[servidor]\n"
    "Tarde=1\n"
    "Clave=tercera\n");

// Each test gets its own dir, and path() always names the same file in it.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("configuracion.ini")); }
    void put(const QString& text) const
    {
        QFile f(path());
        // An ASSERT inside a void helper leaves only put, not the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
    }
    QString contents() const
    {
        QFile f(path());
        // <missing> makes an absent file fail any comparison instead of reading as empty text.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("<missing>");
    }
};

TEST_F(IniFileTest, ReadsFollowWindowsProfileRules)
{
    put(kFixture);
    const TIniFile ini(path());
    struct Case { const char* section; const char* key; QString expected; };
    const QString d = QStringLiteral("<def>");
    const Case cases[] = {
        {"servidor", "archivoini", QStringLiteral("/srv/kvz.ini")}, // names ignore case, value trimmed
        {"Servidor", "Clave", QStringLiteral("primera")},           // first match wins, comment skipped
        {"Servidor", "vacia", QString()},                           // present but empty is not the default
        {"Servidor", "sin igual", d},                               // a line without '=' is no key
        {"Servidor", "orphan", d},                                  // lines before any section are never read
        {"MEDIA", "path", QStringLiteral("/media/")},               // PATH and Path are one key
        {"Servidor", "Tarde", QStringLiteral("1")},                 // a later section of the same name counts
        {"Servidor", "Nombre", QString::fromLatin1("Cat\xe1logo")}, // ISO8859_1 bytes
        {"Nada", "Clave", d},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), d), c.expected)
            << c.section << "/" << c.key;

    // Values are trimmed and read as decimal, $ hex or 0x hex: -12, 31, 16. 12a, 99999999999
    // (beyond int), an empty value and a missing key all give the default 77.
    struct IntCase { const char* key; int expected; };
    const IntCase ints[] = {
        {"Numero", -12}, {"Hex", 31}, {"Hex2", 16}, {"Mal", 77}, {"Grande", 77}, {"vacia", 77}, {"Falta", 77},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Servidor"), QString::fromLatin1(c.key), 77), c.expected) << c.key;

    // Zero is false and any other number is true, as 2 shows; text that is no number gives the
    // default either way.
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Servidor"), QStringLiteral("Cero"), true));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Servidor"), QStringLiteral("Dos"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Servidor"), QStringLiteral("Mal"), true));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Servidor"), QStringLiteral("Mal"), false));

    // Each section is listed once, in the spelling it first had, so the later servidor merges into
    // Servidor.
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Servidor", "MEDIA", "Importar"}));
    // Keys come in file order, with duplicates and their own spelling, across both servidor
    // sections. The comment, the line without = and the orphan are not keys.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("SERVIDOR")),
              (QStringList{"ARCHIVOINI", "Clave", "clave", "vacia", "Nombre", "Numero", "Hex", "Hex2", "Mal",
                           "Grande", "Cero", "Dos", "Tarde", "Clave"}));
    // Raw lines, so both PATH and Path appear, although ReadString sees only the first.
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("media")),
              (QStringList{"PATH=/media/", "Path=/otro/", "FONDO=fondo.jpg"}));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("importar")));
    // Section names match whole, never as a prefix.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Importa")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Servidor"), QStringLiteral("VACIA")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Servidor"), QStringLiteral("sin igual")));
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLines)
{
    struct Case {
        const char* name;
        std::function<void(TIniFile&)> op;
        std::vector<std::pair<QString, QString>> edits; // fixture text -> new text; empty key: appended
    };
    // New keys go after the last line of the first section of that name: N follows Dos=2, not the
    // later servidor. Delete reaches both sections, and erase also takes the blank line after the
    // section.
    const Case cases[] = {
        {"replace keeps the stored key spelling", [](TIniFile& i) { i.WriteString("media", "path", "/nuevo/"); },
         {{"PATH=/media/\n", "PATH=/nuevo/\n"}}},
        {"new key after the section's last line", [](TIniFile& i) { i.WriteString("IMPORTAR", "Update", "u.txt"); },
         {{"Zip=/tmp/zip\n", "Zip=/tmp/zip\nUpdate=u.txt\n"}}},
        {"new key goes to the first section of the name", [](TIniFile& i) { i.WriteInteger("servidor", "N", -3); },
         {{"Dos=2\n", "Dos=2\nN=-3\n"}}},
        {"new section at the end", [](TIniFile& i) { i.WriteBool("Nueva", "k", true); }, {{"", "[Nueva]\nk=1\n"}}},
        {"empty key and value", [](TIniFile& i) { i.WriteString("11274", "", ""); }, {{"", "[11274]\n=\n"}}},
        {"Latin-1 value", [](TIniFile& i) { i.WriteString("MEDIA", "FONDO", QString::fromLatin1("a\xf1o.jpg")); },
         {{"FONDO=fondo.jpg\n", QString::fromLatin1("FONDO=a\xf1o.jpg\n")}}},
        {"delete removes every line of the key", [](TIniFile& i) { i.DeleteKey("servidor", "CLAVE"); },
         {{"Clave=primera\nclave=segunda\n", ""}, {"Clave=tercera\n", ""}}},
        {"erase removes the section", [](TIniFile& i) { i.EraseSection("media"); },
         {{"[MEDIA]\nPATH=/media/\nPath=/otro/\nFONDO=fondo.jpg\n\n", ""}}},
    };
    for (const Case& c : cases) {
        // Each case starts from the untouched fixture with its own TIniFile.
        put(kFixture);
        TIniFile ini(path());
        c.op(ini);
        QString expected = kFixture;
        for (const auto& [from, to] : c.edits) {
            // An empty from means the text is appended at the end of the file.
            if (from.isEmpty())
                expected += to;
            else
                expected.replace(from, to);
        }
        EXPECT_EQ(contents(), expected) << c.name;
        // Hidden also counts dot files, so a leftover temporary file of any name raises the count
        // above 1.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.name << ": temp left";
    }
}

TEST_F(IniFileTest, EveryReadSeesTheFileAsItIsNow)
{
    TIniFile reader(path());
    // The file does not exist yet, so reads give the default and no sections.
    EXPECT_EQ(reader.ReadString("KVZ", "Database", "x"), "x"); // missing file reads as empty
    EXPECT_TRUE(reader.ReadSections().isEmpty());

    TIniFile writer(path());
    writer.WriteString("KVZ", "Database", "/db/uno.fdb"); // first write creates the file
    EXPECT_EQ(contents(), "[KVZ]\nDatabase=/db/uno.fdb\n");
    EXPECT_EQ(reader.ReadString("KVZ", "Database", "x"), "/db/uno.fdb");

    // The file is replaced with CRLF line ends behind both objects, and reader finds the new value
    // at once.
    put("[KVZ]\r\nDatabase=/db/dos.fdb\r\n; nota\r\n"); // changed behind our back, Windows line ends
    EXPECT_EQ(reader.ReadString("kvz", "DATABASE", "x"), "/db/dos.fdb");
    writer.WriteString("KVZ", "Password", "masterkey");
    // The new line keeps CRLF and goes after the comment, the section's last line.
    EXPECT_EQ(contents(), "[KVZ]\r\nDatabase=/db/dos.fdb\r\n; nota\r\nPassword=masterkey\r\n");
}

TEST_F(IniFileTest, RefusesWhatTheFileCannotHoldAndReportsFailedWrites)
{
    put(kFixture);
    TIniFile ini(path());
    // A line break in a value, = in a key, ] in a section name and € without a Latin-1 byte are
    // each refused. The unchanged file shows nothing was written.
    EXPECT_THROW(ini.WriteString("MEDIA", "FONDO", "a\nb=c"), Exception);
    EXPECT_THROW(ini.WriteString("MEDIA", "a=b", "v"), Exception);
    EXPECT_THROW(ini.WriteString("ME]DIA", "k", "v"), Exception);
    EXPECT_THROW(ini.WriteString("MEDIA", "k", QString::fromUtf8("20 \u20ac")), Exception);
    EXPECT_EQ(contents(), kFixture);

    // The folder does not exist, so the write fails, and the message ends with FileName().
    TIniFile nowhere(dir.filePath(QStringLiteral("no/existe/x.ini")));
    try {
        nowhere.WriteString("A", "b", "c");
        FAIL() << "write into a missing folder succeeded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No pudo escribirse en ") + nowhere.FileName());
    }
}

} // namespace
