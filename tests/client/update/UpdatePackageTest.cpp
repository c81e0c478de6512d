/*
 * Tests the unpacking and packing of update archives against zip files built here with libzip. A
 * fixture gives each test a temp folder whose base holds the download, catalog and picture folders
 * named in the client settings. Each test writes a zip into the download folder, calls
 * DescomprimirActualizacion with its number, and then reads back which files landed where and what
 * they hold. The unpacking returns an object whose Deshacer takes a package back and whose
 * Confirmar keeps it. TUpdate covers single-member extraction and packing, with the unzip tool
 * checking the result as a second reader.
 */
#include "CL_Update.h"

#include "ClientFixture.h"
#include "QtPrinters.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <zip.h>

#include <utility>
#include <vector>

namespace {

using Miembros = std::vector<std::pair<const char*, QByteArray>>;

// Writes a zip archive with the members as named (no checks on the names).
void escribirZip(const QString& ruta, const Miembros& miembros)
{
    int error = 0;
    // ZIP_TRUNCATE discards any archive already at the path, so a test may write the same name
    // again.
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [nombre, datos] : miembros) {
        // With freep 0, libzip does not own the buffer and reads it only at zip_close, so the
        // member data must outlive that call; the caller's list does.
        zip_source_t* fuente = zip_source_buffer(z, datos.constData(), zip_uint64_t(datos.size()), 0);
        ASSERT_NE(fuente, nullptr);
        // ZIP_FL_OVERWRITE lets a later member of the same name replace an earlier one. Names go
        // in exactly as given, including ../ and backslashes.
        ASSERT_GE(zip_file_add(z, nombre, fuente, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0) << nombre;
    }
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    // A missing file reads as "<falta>", so a file that should exist never compares equal to
    // expected contents, not even empty ones.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<falta>");
}

QStringList archivos(const QString& carpeta)
{
    // Hidden files are listed too, so a leftover dot-named spare copy shows up. The name sort is
    // case-sensitive, which puts capitals before lower case, as the expected lists do.
    return QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class PaqueteTest : public ::testing::Test {
protected:
    TempDir carpetas;
    // All four folders sit under base. SetUp makes only base, so each test makes the folders it
    // needs and the unpacking must make the rest.
    ClientFixture cliente{QStringLiteral("[Importar]\nZip=%1/base/importar/\nArchivoImp=%1/base/importar/Update.sql\n"
                                         "[CATALOGO]\nubicacion=%1/base/catalogos/\n"
                                         "[IMAGENES]\nubicacion=%1/base/imagenes/\n")
                              .arg(carpetas.path())
                              .toUtf8()};

    QString base() const { return carpetas.path() + QStringLiteral("/base/"); }
    QString descargas() const { return base() + QStringLiteral("importar/"); }
    QString catalogos() const { return base() + QStringLiteral("catalogos/"); }
    QString imagenes() const { return base() + QStringLiteral("imagenes/"); }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(base())); }
};

TEST_F(PaqueteTest, MembersLandFlatInTheirFolders)
{
    QDir().mkpath(descargas());
    QDir().mkpath(catalogos());
    carpetas.write(QStringLiteral("base/catalogos/cat.pdf"), "viejo");
    escribirZip(descargas() + QStringLiteral("Update12.zip"),
        {
            {"Update.sql", "insert into x;"},
            {"Update.ini", "[x]"},
            {"docs/2024/cat.pdf", "nuevo pdf"},
            {"img\\123.jpg", "jpg barra invertida"},
            {"fotos/sub/456.jpg", "jpg anidado"},
            {"../x.jpg", "jpg que sube"},
            {"FOTO.JPG", "jpg mayusculas"},
            {"Manual.PDF", "pdf mayusculas"},
            {"sql/extra.SQL", "otro script"},
            {"leame.txt", "texto"},
            {"vacio/", ""},
        });

    DescomprimirActualizacion(QStringLiteral("12"));

    // Scripts land flat in the download folder, PDFs in the catalog folder, and JPGs of any letter
    // case in the picture folder by their bare name, whatever their path, even ../. The ini, the
    // text file and the folder entry are written nowhere.
    EXPECT_EQ(archivos(descargas()),
        (QStringList{QStringLiteral("Update.sql"), QStringLiteral("Update12.zip"), QStringLiteral("extra.SQL")}));
    EXPECT_EQ(archivos(catalogos()), (QStringList{QStringLiteral("Manual.PDF"), QStringLiteral("cat.pdf")}));
    EXPECT_EQ(archivos(imagenes()), (QStringList{QStringLiteral("123.jpg"), QStringLiteral("456.jpg"),
                                        QStringLiteral("FOTO.JPG"), QStringLiteral("x.jpg")}));
    // The archive's cat.pdf replaced the one that was already there.
    EXPECT_EQ(leer(catalogos() + QStringLiteral("cat.pdf")), QByteArray("nuevo pdf"));
    EXPECT_EQ(leer(imagenes() + QStringLiteral("x.jpg")), QByteArray("jpg que sube"));
    EXPECT_EQ(leer(descargas() + QStringLiteral("Update.sql")), QByteArray("insert into x;"));
    // Nothing escaped into the folders above, no folder was recreated.
    EXPECT_EQ(archivos(base()), QStringList{});
    // The temp root holds only folders too.
    EXPECT_EQ(archivos(carpetas.path()), QStringList{});
    EXPECT_EQ(QDir(imagenes()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_TRUE(cliente.messages().Shown().empty());
}

// A refused package is taken back: what it wrote goes, what it replaced comes
// back; a script from an earlier package is gone before unpacking, so a
// package without its own has none.
TEST_F(PaqueteTest, ARefusedPackageIsTakenBack)
{
    QDir().mkpath(descargas());
    QDir().mkpath(catalogos());
    carpetas.write(QStringLiteral("base/catalogos/cat.pdf"), "viejo");
    // This script belongs to another package. It must be gone after unpacking, since this archive
    // has no Update.sql.
    carpetas.write(QStringLiteral("base/importar/Update.sql"), "script de otro paquete");
    escribirZip(descargas() + QStringLiteral("Update12.zip"),
        {{"docs/cat.pdf", "nuevo"}, {"a.jpg", "jpg"}, {"sql/extra.sql", "otro script"}});

    TArchivosExtraidos extraidos = DescomprimirActualizacion(QStringLiteral("12"));
    EXPECT_EQ(archivos(descargas()), (QStringList{QStringLiteral("Update12.zip"), QStringLiteral("extra.sql")}));
    EXPECT_EQ(leer(catalogos() + QStringLiteral("cat.pdf")), QByteArray("nuevo"));

    // Deshacer removes extra.sql and the picture and puts the old cat.pdf back; the earlier script
    // is not restored.
    extraidos.Deshacer();
    EXPECT_EQ(archivos(descargas()), QStringList{QStringLiteral("Update12.zip")});
    EXPECT_EQ(archivos(catalogos()), QStringList{QStringLiteral("cat.pdf")});
    EXPECT_EQ(leer(catalogos() + QStringLiteral("cat.pdf")), QByteArray("viejo"));
    EXPECT_EQ(archivos(imagenes()), QStringList{});

    // Applied, the replaced copy goes for good.
    TArchivosExtraidos aplicado = DescomprimirActualizacion(QStringLiteral("12"));
    // After Confirmar, Deshacer leaves every file as the package wrote it.
    aplicado.Confirmar();
    aplicado.Deshacer();
    EXPECT_EQ(archivos(catalogos()), QStringList{QStringLiteral("cat.pdf")});
    EXPECT_EQ(leer(catalogos() + QStringLiteral("cat.pdf")), QByteArray("nuevo"));
    EXPECT_EQ(archivos(imagenes()), QStringList{QStringLiteral("a.jpg")});

    // A picture that cannot be moved aside (a folder holds its spare name)
    // fails the unpacking and is left as it was.
    carpetas.write(QStringLiteral("base/imagenes/a.jpg"), "jpg vieja");
    // A folder occupies the name the old picture would be moved to, so that move fails.
    carpetas.write(QStringLiteral("base/imagenes/.a.jpg.anterior/x"), "x");
    cliente.messages().Clear();
    EXPECT_THROW(DescomprimirActualizacion(QStringLiteral("12")), Exception);
    // The picture keeps its old content and cat.pdf keeps its content from the applied run, so the
    // failed run's writes were taken back.
    EXPECT_EQ(leer(imagenes() + QStringLiteral("a.jpg")), QByteArray("jpg vieja"));
    EXPECT_EQ(leer(catalogos() + QStringLiteral("cat.pdf")), QByteArray("nuevo"));
    // What the earlier, applied package left is back, and no spare copy stays.
    EXPECT_EQ(archivos(descargas()), (QStringList{QStringLiteral("Update12.zip"), QStringLiteral("extra.sql")}));
    // Because hidden files are listed, this also shows that no spare copy of cat.pdf stayed
    // behind.
    EXPECT_EQ(archivos(catalogos()), QStringList{QStringLiteral("cat.pdf")});
}

TEST_F(PaqueteTest, APackageWithoutPicturesOrCatalogsIsNormal)
{
    QDir().mkpath(descargas());
    // Only a script: no picture or catalog folder has to exist or be made.
    escribirZip(descargas() + QStringLiteral("Update3.zip"), {{"Update.sql", "commit;"}});
    DescomprimirActualizacion(QStringLiteral("3"));
    EXPECT_EQ(archivos(descargas()), (QStringList{QStringLiteral("Update.sql"), QStringLiteral("Update3.zip")}));
    EXPECT_TRUE(cliente.messages().Shown().empty());
}

TEST_F(PaqueteTest, ABrokenPackageEndsWithTheUnpackingError)
{
    QDir().mkpath(descargas());
    escribirZip(descargas() + QStringLiteral("Update5.zip"),
        {{"Update.sql", QByteArray(20000, 'a')}, {"a.jpg", QByteArray(20000, 'b')}});
    // Truncated: the central directory is lost.
    const QByteArray entero = leer(descargas() + QStringLiteral("Update5.zip"));
    // Only the first half of the archive is kept, which cuts off the central directory stored at
    // the end of a zip.
    carpetas.write(QStringLiteral("base/importar/Update5.zip"), entero.left(entero.size() / 2));
    // An image folder that cannot be made (a file stands in its place).
    escribirZip(descargas() + QStringLiteral("Update6.zip"), {{"Update.sql", "x"}, {"a.jpg", "y"}});
    // A file at the picture folder's path makes creating that folder fail.
    carpetas.write(QStringLiteral("base/imagenes"), "soy un archivo");

    // Package 7 has no archive at all. All three failures must look alike: one message, then the
    // same exception text.
    for (const char* numero : {"5", "6", "7" /* missing */}) {
        SCOPED_TRACE(numero);
        // Cleared each round, so exactly one message per failure can be counted.
        cliente.messages().Clear();
        try {
            DescomprimirActualizacion(QString::fromLatin1(numero));
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Error al descomprimir los archivos."));
        }
        // The zip library's own message comes first, in a plain box.
        ASSERT_EQ(cliente.messages().Shown().size(), 1u);
        EXPECT_EQ(cliente.messages().Last().kind, mtCustom);
        EXPECT_FALSE(cliente.messages().Last().text.isEmpty());
        // What was unpacked before the failure is taken back.
        EXPECT_EQ(archivos(descargas()), (QStringList{QStringLiteral("Update5.zip"), QStringLiteral("Update6.zip")}));
    }
}

TEST_F(PaqueteTest, SingleMemberExtractionAndItsMessage)
{
    QDir().mkpath(descargas());
    escribirZip(descargas() + QStringLiteral("Update9.zip"), {{"cfg/Update.ini", "[x]"}, {"Update.sql", "y"}});
    // The archive name is Update plus the number plus .zip, in the given folder.
    TUpdate update(descargas(), QStringLiteral("9"));
    EXPECT_EQ(update.FNombre(), QStringLiteral("Update9.zip"));
    // The member is found by name regardless of letter case and folder, and is written flat under
    // its stored name.
    update.ExtraerArchivo(base(), QStringLiteral("update.ini"));
    EXPECT_EQ(archivos(base()), QStringList{QStringLiteral("Update.ini")});

    // No Update10.zip exists, so both extractions fail, each with its own message.
    TUpdate falta(descargas(), QStringLiteral("10"));
    try {
        falta.ExtraerArchivo(base(), QStringLiteral("Update.ini"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ocurrio un error al tratar de descomprimir el archivo."));
    }
    try {
        falta.ExtraerPorExtension(base(), QStringLiteral("jpg"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ocurrio un error al tratar de descomprimir los archivos."));
    }
}

// What the packing side packs is read back by the unpacking side and by an
// independent reader; a failed packing leaves the archive as it was.
TEST_F(PaqueteTest, PackedFilesAreReadBackByTheUnpackingAndByUnzip)
{
    // A hundred thousand bytes from a generator seeded with 3: the same on every run and barely
    // compressible, so packing must round-trip real data.
    QByteArray foto(100000, Qt::Uninitialized);
    QRandomGenerator azar(3);
    for (char& c : foto)
        c = char(azar.bounded(256));
    const QString sql = carpetas.write(QStringLiteral("origen/Update.sql"), "insert into x values (1);");
    const QString jpg = carpetas.write(QStringLiteral("origen/fotos/123.jpg"), foto);
    const QString pdf = carpetas.write(QStringLiteral("origen/Catalogo Frenos.pdf"), "%PDF-1.4 frenos");
    const QString mensaje = QStringLiteral("Ocurrio un error al tratar de comprimir los archivos.");

    // The target folder does not exist, so CrearZip must throw, and GetSize then reports 0.
    TUpdate update(carpetas.path() + QStringLiteral("/no/existe/"), QStringLiteral("12"));
    for (const QString& archivo : {sql, jpg, pdf})
        update.AgregarArchivo(archivo);
    try {
        update.CrearZip();
        ADD_FAILURE() << "packed into a folder that does not exist";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), mensaje);
    }
    EXPECT_EQ(update.GetSize(), 0);

    // Moved to the download folder: nothing listed any more.
    QDir().mkpath(descargas());
    // ReasignarPath moves the archive to the download folder and empties the file list, so the
    // next CrearZip packs nothing and the size stays 0.
    update.ReasignarPath(descargas());
    EXPECT_EQ(update.ZipFileName(), descargas() + QStringLiteral("Update12.zip"));
    update.CrearZip();
    EXPECT_EQ(update.GetSize(), 0);
    for (const QString& archivo : {sql, jpg, pdf})
        update.AgregarArchivo(archivo);
    update.CrearZip();
    const qint64 tamano = QFileInfo(update.ZipFileName()).size();
    EXPECT_GT(tamano, 0);
    // GetSize reports the archive's size on disk.
    EXPECT_EQ(update.GetSize(), tamano);

    QProcess unzip;
    // unzip -l prints each name after two spaces and ends with a file count. Matching a whole name
    // plus its newline shows that names are stored without their folders and keep their spaces.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), update.ZipFileName()});
    ASSERT_TRUE(unzip.waitForFinished(10000)) << "unzip did not run";
    EXPECT_EQ(unzip.exitCode(), 0);
    const QString listado = QString::fromUtf8(unzip.readAllStandardOutput());
    for (const char* nombre : {"Update.sql", "123.jpg", "Catalogo Frenos.pdf"})
        EXPECT_TRUE(listado.contains(QStringLiteral("  ") + QLatin1String(nombre) + QLatin1Char('\n'))) << nombre;
    EXPECT_FALSE(listado.contains(QStringLiteral("fotos/"))) << listado.toStdString();
    EXPECT_TRUE(listado.contains(QStringLiteral("3 files"))) << listado.toStdString();

    // Unpacking sends the three files back to the download, picture and catalog folders.
    DescomprimirActualizacion(QStringLiteral("12"));
    EXPECT_EQ(leer(descargas() + QStringLiteral("Update.sql")), QByteArray("insert into x values (1);"));
    EXPECT_EQ(leer(imagenes() + QStringLiteral("123.jpg")), foto);
    EXPECT_EQ(leer(catalogos() + QStringLiteral("Catalogo Frenos.pdf")), QByteArray("%PDF-1.4 frenos"));

    // A file that is not there, or two of the same name: the archive stays.
    for (const QString& malo : {carpetas.file(QStringLiteral("origen/falta.jpg")), carpetas.write(
                                    QStringLiteral("origen/otra/Update.sql"), "otro")}) {
        // The first pass adds a file that does not exist. The second adds a file sharing the name
        // Update.sql with sql, which the first pass listed again.
        SCOPED_TRACE(malo.toStdString());
        update.AgregarArchivo(malo);
        EXPECT_THROW(update.CrearZip(), Exception);
        // A failed packing leaves the earlier archive, and so its size, unchanged.
        EXPECT_EQ(update.GetSize(), tamano);
        // Emptying the list and adding sql back prepares the next pass.
        update.ReasignarPath(descargas());
        update.AgregarArchivo(sql);
    }
}

} // namespace
