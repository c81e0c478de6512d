/*
 * Tests the database updater run from start to finish against a real test catalog database and a
 * scripted script index under Temp. Each case checks the files left in the data folder, the log
 * lines, the result file and the messages the recording view captured. Escenario builds a catalog
 * at a given version with the index listing versions 4.1 to 4.3. Cases alter the scenario through
 * preparar lambdas, replacement file-system classes (ArchivosConFallas and local subclasses) or
 * the fake catalog's callbacks before calling Ejecutar. Each case then compares the outcome with
 * exact expected strings.
 */
#include "BaseDePrueba.h"
#include "Instalacion.h"

#include "FileLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Log and message texts compared verbatim. kFin carries the "informacion: " prefix because it is
// matched against vista.Textos(), which the checks show as "tipo: texto" pairs.
const QString kObteniendo = QStringLiteral("Obteniendo lista de bases de datos a actualizar");
const QString kVerificando =
    QStringLiteral("Verificando la existencia de las bases de datos y que no se estén utilizando.");
const QString kCopia = QStringLiteral("Realizando copia de seguridad de bases de datos");
const QString kDeshabilitar = QStringLiteral("A continuación se deshabilitaran los triggers de los módulos");
const QString kHabilitar = QStringLiteral("A continuación se habilitaran los triggers de los módulos");
const QString kRestableciendo = QStringLiteral("Restableciendo la base de datos actualizada");
const QString kFin = QStringLiteral("informacion: Fin del proceso de actualización");
// A statement the engine rejects. The failure case expects the engine's error text to mention
// NO_EXISTE and the memo to show this exact statement.
const QString kFallaSentencia = QStringLiteral("INSERT INTO NO_EXISTE VALUES (1)");

// A catalog database at 4.1 behind the alias CATALOGO, the index with the
// versions 4.1 to 4.3 and their scripts.
struct Escenario : Instalacion {
    // version is written as the catalog's stored version; falla43 makes the 4.3 script end with
    // kFallaSentencia instead of the version update.
    explicit Escenario(const QString& version = QStringLiteral("4.1"), bool falla43 = false)
    {
        // The real catalog runs the scripts by default; cases swap in catalogoFalso through this
        // pointer when they need callbacks.
        catalogo = &catalogoReal;
        Configurar(QStringLiteral("servidor:CATALOGO"), Base());
        CrearBasePrueba(Base(), version);
        QDir(Temp()).mkpath(QStringLiteral("4.1"));
        QDir(Temp()).mkpath(QStringLiteral("4.2"));
        QDir(Temp()).mkpath(QStringLiteral("4.3"));
        // Index sections are per version, each with numbered entries of the form "alias:relative
        // path" using backslashes and CRLF line ends. The alias Archivo is the one the checks
        // accept, and it is case-sensitive ("archivo" is refused).
        Escribir(RutaIndice(), "[4.1]\r\n1=Archivo:4.1\\viejo.sql\r\n"
                               "[4.2]\r\n1=Archivo:4.2\\estructura.sql\r\n"
                               "[4.3]\r\n1=Archivo:4.3\\datos.sql\r\n");
        // Version 4.1's script would empty DATOS. At stored version 4.1, the expected contents
        // show it never runs: only 4.2 and 4.3 are applied.
        Escribir(Temp() + "4.1/viejo.sql", "DELETE FROM DATOS;\n");
        // Adds column EXTRA (hence tieneExtra in Actualizada) and moves the stored version to 4.2.
        Escribir(Temp() + "4.2/estructura.sql", "ALTER TABLE DATOS ADD EXTRA VARCHAR(10);\n"
                                               "UPDATE CONFIGURACION SET VERSION_APLICACION = '4.2';\n");
        Escribir(Temp() + "4.3/datos.sql",
                 falla43 ? QByteArray("INSERT INTO DATOS (ID, TEXTO) VALUES (4, 'fila 4');\n" + kFallaSentencia.toLatin1() + ";\n")
                         : QByteArray("INSERT INTO DATOS (ID, TEXTO) VALUES (4, 'fila 4');\n"
                                      "UPDATE CONFIGURACION SET VERSION_APLICACION = '4.3';\n"));
    }
    QString RutaIndice() const { return Temp() + QStringLiteral("Actualizar.ini"); }
    QString Script(const char* relativo) const { return Temp() + QString::fromUtf8(relativo); }
    QString Ok(const char* relativo) const
    {
        // Builds the exact success log line for one script, using its full path under Temp.
        return QStringLiteral("El script:") + Script(relativo) + QStringLiteral(" se ejecutó CORRECTAMENTE");
    }
    // Hidden files are included and names sorted, so any leftover file shows up and list
    // comparisons do not depend on directory order.
    QStringList ArchivosDatos() const { return QDir(Datos()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

// Expected contents after a full run from 4.1: version 4.3 with the 4.3 script's inserted row,
// plus the EXTRA column that 4.2 adds.
ContenidoBase Actualizada()
{
    ContenidoBase c = ContenidoInicial(QStringLiteral("4.3"), 4);
    c.tieneExtra = true;
    return c;
}

// The whole road, one case per outcome: files on disk, log, result file and
// what the user saw.
TEST(UpdaterRun, TablaDelRecorrido)
{
    // preparar changes the fresh scenario before the run; comprobar checks it afterwards. Version,
    // failure script and the open connection are chosen by name in the loop.
    struct Caso {
        const char* nombre;
        std::function<void(Escenario&)> preparar;
        std::function<void(Escenario&)> comprobar;
    };
    const Caso casos[] = {
        {"sin versiones nuevas",
         [](Escenario&) {},
         [](Escenario& e) {
             // At stored version 4.3 no index section is newer, so the view lists only the
             // "nothing to update" line. Backup and restore still happen, leaving a BK_ copy equal
             // to the base.
             EXPECT_EQ(e.vista.versiones, QStringList{"No hay versiones para actualizar."});
             EXPECT_EQ(e.vista.Textos(), QStringList{kFin});
             EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial("4.3"));
             EXPECT_EQ(LeerBasePrueba(e.Backup()), ContenidoInicial("4.3"));
             EXPECT_EQ(e.ArchivosDatos(), (QStringList{"BK_Catalogo.fdb", "Catalogo.fdb"}));
             // The result file holds only its section header here, with no Exitoso line.
             EXPECT_EQ(e.LineasResultado(), QStringList{"[Actualización]"});
             EXPECT_EQ(e.LineasLog(), (QStringList{kObteniendo, kVerificando, kCopia, kRestableciendo}));
         }},
        {"dos versiones", [](Escenario&) {},
         [](Escenario& e) {
             // 4.1 is skipped because it equals the stored version; 4.2 and 4.3 are listed in
             // index order.
             EXPECT_EQ(e.vista.versiones, (QStringList{"Versiones a actualizar...", "4.2", "4.3"}));
             EXPECT_EQ(e.vista.Textos(), QStringList{kFin});
             EXPECT_EQ(LeerBasePrueba(e.Base()), Actualizada());
             EXPECT_EQ(LeerBasePrueba(e.Backup()), ContenidoInicial("4.1"));
             EXPECT_EQ(e.ArchivosDatos(), (QStringList{"BK_Catalogo.fdb", "Catalogo.fdb"}));
             EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = Si"}));
             EXPECT_EQ(e.LineasLog(),
                       (QStringList{kObteniendo, kVerificando, kCopia, kDeshabilitar,
                                    "A continuación se obtendran los script de la versión: 4.2", e.Ok("4.2/estructura.sql"),
                                    "A continuación se obtendran los script de la versión: 4.3", e.Ok("4.3/datos.sql"),
                                    kHabilitar, kRestableciendo}));
             // Titles keep the last version and script run.
             EXPECT_EQ(e.vista.tituloGeneral, QStringLiteral("Actualizando a versión: 4.3"));
             EXPECT_EQ(e.vista.tituloIndividual, QStringLiteral("Ejecutando script: datos.sql"));
             // Two versions were run, so the overall bar ends at position 2 of 2.
             EXPECT_EQ(e.vista.posicionGeneral, 2);
             EXPECT_EQ(e.vista.maximoGeneral, 2);
             // Only the memo's last two lines are fixed; earlier lines hold the executed
             // statements.
             EXPECT_EQ(e.vista.memo.mid(e.vista.memo.size() - 2), (QStringList{kHabilitar, kRestableciendo}));
             ASSERT_FALSE(e.vista.progresoCopia.empty());
             // The backup copy's progress reports must end at 100.
             EXPECT_EQ(e.vista.progresoCopia.back(), 100);
         }},
        {"falla la segunda versión", [](Escenario&) {},
         [](Escenario& e) {
             // The script error joins the script path and the failing statement with "\n\r" in
             // that order; the same text is shown and logged.
             const QString error = QStringLiteral("Error al ejecutar el script: ") + e.Script("4.3/datos.sql")
                 + QStringLiteral("\n\rError al ejecutar el script: ") + kFallaSentencia;
             EXPECT_EQ(e.vista.Textos(), QStringList{"error: " + error});
             // The restored base is back at 4.1 without EXTRA, even though 4.2 succeeded before
             // 4.3 failed. No BK_ copy remains.
             EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial("4.1"));
             EXPECT_EQ(e.ArchivosDatos(), QStringList{"Catalogo.fdb"});
             EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
             // The first three log lines are the fixed preamble, so only the lines from the
             // trigger disabling onward are compared.
             EXPECT_EQ(e.LineasLog().mid(3),
                       (QStringList{kDeshabilitar, "A continuación se obtendran los script de la versión: 4.2",
                                    e.Ok("4.2/estructura.sql"),
                                    "A continuación se obtendran los script de la versión: 4.3", error}));
             // The memo starts empty for each script and ends with the
             // failing statement and the engine's text.
             ASSERT_GE(e.vista.memo.size(), 4);
             // The memo's last four lines are the failing statement framed by the two separator
             // lines, then the engine's message.
             const QStringList fin = e.vista.memo.mid(e.vista.memo.size() - 4);
             EXPECT_EQ(fin[0], QStringLiteral("------- SENTENCIA --------"));
             EXPECT_EQ(fin[1], kFallaSentencia);
             EXPECT_EQ(fin[2], QStringLiteral("-------   ERROR   --------"));
             EXPECT_TRUE(fin[3].contains(QStringLiteral("NO_EXISTE"))) << fin[3].toStdString();
             // Statements appear in the memo without their trailing semicolon.
             EXPECT_EQ(e.vista.memo.first(), QStringLiteral("INSERT INTO DATOS (ID, TEXTO) VALUES (4, 'fila 4')"));
         }},
        {"archivo ACT_ de una corrida anterior",
         [](Escenario& e) { Escenario::Escribir(e.Trabajo(), "viejo"); },
         [](Escenario& e) {
             // The ACT_ working name is already taken, so the rename after the backup fails. Base
             // and backup both stay at 4.1, and the stale file keeps its "viejo" contents.
             EXPECT_EQ(e.vista.Textos(), QStringList{"excepcion: Error al renombrar el archivo de base de datos."});
             EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial("4.1"));
             EXPECT_EQ(LeerBasePrueba(e.Backup()), ContenidoInicial("4.1"));
             EXPECT_EQ(Escenario::Leer(e.Trabajo()), QByteArray("viejo"));
             EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
             EXPECT_EQ(e.LineasLog(), (QStringList{kObteniendo, kVerificando, kCopia,
                                                   "Error al renombrar el archivo de base de datos."}));
         }},
        {"base en uso", [](Escenario&) {},  // attached below
         [](Escenario& e) {
             // The connection opened in the loop before the run holds the file, so the run stops
             // at the verification step with no backup made.
             const QString texto = QStringLiteral("El archivo de base de datos ") + e.Base()
                 + QStringLiteral(" se encuentra en uso, el proceso no continuará hasta que se cierre");
             EXPECT_EQ(e.vista.Textos(), QStringList{"error: " + texto});
             EXPECT_EQ(e.vista.memo.last(), texto);
             EXPECT_EQ(e.ArchivosDatos(), QStringList{"Catalogo.fdb"});
             EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
             EXPECT_EQ(e.LineasLog(), (QStringList{kObteniendo, kVerificando, texto}));
         }},
        {"falta la base", [](Escenario& e) { QFile::remove(e.Base()); },
         [](Escenario& e) {
             // With the base removed in preparar, nothing is created in the data folder and the
             // run stops after verification.
             const QString texto =
                 "No se encontro el archivo de base de datos: " + e.Base() + " para realizar su actualización";
             EXPECT_EQ(e.vista.Textos(), QStringList{"error: " + texto});
             EXPECT_TRUE(e.ArchivosDatos().isEmpty());
             EXPECT_EQ(e.LineasLog(), (QStringList{kObteniendo, kVerificando, texto}));
         }},
        {"solo lectura, se quita la marca",
         [](Escenario& e) {
             ::chmod(QFile::encodeName(e.Base()).constData(), 0444);
             // Queued answer to the view's confirmation: yes, clear the read-only flag, after
             // which the update completes.
             e.vista.respuestas.push_back(true);
         },
         [](Escenario& e) {
             // The confirmation text is in English and names only the file name, not the full
             // path.
             EXPECT_EQ(e.vista.Textos(),
                       (QStringList{"confirmacion: Catalogo.fdb is a READ-ONLY file.\r\nDo you wish to clear the READ-ONLY flag???",
                                    kFin}));
             EXPECT_EQ(LeerBasePrueba(e.Base()), Actualizada());
             EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = Si"}));
         }},
        {"versión guardada que no es un número", [](Escenario&) {},
         [](Escenario& e) {
             // The stored version 4.x is reported as '4x' not being an integer; the run stops
             // before the backup.
             EXPECT_EQ(e.vista.Textos(), QStringList{"excepcion: '4x' no es un valor entero válido"});
             EXPECT_EQ(e.ArchivosDatos(), QStringList{"Catalogo.fdb"});
             EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
             EXPECT_EQ(e.LineasLog(), (QStringList{kObteniendo, kVerificando, "'4x' no es un valor entero válido"}));
         }},
        {"falta el índice de scripts", [](Escenario& e) { QFile::remove(e.RutaIndice()); },
         [](Escenario& e) {
             // Without Actualizar.ini the run stops after verification, leaving only the base.
             const QString texto =
                 QStringLiteral("El archivo de configuración de actualización no se encuentra en la ubicación especificada");
             EXPECT_EQ(e.vista.Textos(), QStringList{"error: " + texto});
             EXPECT_EQ(e.ArchivosDatos(), QStringList{"Catalogo.fdb"});
             EXPECT_EQ(e.LineasLog(), (QStringList{kObteniendo, kVerificando, texto}));
         }},
    };
    // Every case runs on a fresh scenario. Stored version 4.3 is used for the no-new-versions
    // case, 4.x for the non-numeric case and 4.1 otherwise. Only the second-version failure case
    // gets the failing 4.3 script.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const std::string nombre = caso.nombre;
        Escenario e(nombre == "sin versiones nuevas"                     ? QStringLiteral("4.3")
                    : nombre == "versión guardada que no es un número" ? QStringLiteral("4.x")
                                                                        : QStringLiteral("4.1"),
                    nombre == "falla la segunda versión");
        caso.preparar(e);
        // Only the in-use case opens this connection; it stays open across Ejecutar so the run
        // sees the file in use.
        TIBDatabase otro;
        if (nombre == "base en uso") {
            otro.SetDatabaseName(e.Base());
            otro.Params() = ParamsPrueba();
            otro.Open();
        }
        e.Ejecutar();
        otro.Close();
        caso.comprobar(e);
        // Checked for every outcome: no journal file is left behind, and the view's in-progress
        // flag was set once and cleared once.
        EXPECT_FALSE(QFile::exists(e.Run().RutaDiario()));
        EXPECT_EQ(e.vista.enCurso, (std::vector<bool>{true, false}));
    }
}

// Replaces the catalog with an empty database created by the engine, so the version query finds no
// CONFIGURACION table.
TEST(UpdaterRun, FallaLaConsultaDeVersion)
{
    Escenario e;
    QFile::remove(e.Base());
    TIBDatabase vacia;
    vacia.SetDatabaseName(e.Base());
    vacia.Params() = ParamsPrueba();
    vacia.CreateDatabase();
    vacia.Close();
    e.Ejecutar();

    ASSERT_EQ(e.vista.mensajes.size(), 1u);
    EXPECT_EQ(e.vista.mensajes[0].tipo, QStringLiteral("excepcion"));
    // The message starts with the fixed prefix and "\n\r", then carries the engine's text, which
    // names CONFIGURACION.
    EXPECT_TRUE(e.vista.mensajes[0].texto.startsWith(QStringLiteral("Error al obtener la versión del catálogo: \n\r")));
    EXPECT_TRUE(e.vista.mensajes[0].texto.contains(QStringLiteral("CONFIGURACION"))) << e.vista.mensajes[0].texto.toStdString();
    // Both the short reason and the full message text are logged.
    EXPECT_EQ(e.LineasLog(), (QStringList{kObteniendo, kVerificando, "Error al obtener la versión del catálogo",
                                          e.vista.mensajes[0].texto}));
    EXPECT_EQ(e.ArchivosDatos(), QStringList{"Catalogo.fdb"});
    // The version query's connection is gone: the file is free again.
    EXPECT_NE(e.archivosReales.Bloquear(e.Base()), nullptr);
}

// A missing Temp folder is no second updater: the message names the file
// that cannot be made and why, and so does the log.
TEST(UpdaterRun, SinCarpetaTempElProgramaTermina)
{
    // With Temp removed, FormCreate cannot write Actualización.ini and returns false. The message
    // gives the reason in words; the log adds the system's ENOENT text in parentheses.
    Escenario e;
    QDir(e.Temp()).removeRecursively();
    EXPECT_FALSE(e.Run().FormCreate());
    const QString texto = "No se puede escribir el archivo " + e.Temp() + "Actualización.ini: no existe.";
    EXPECT_EQ(e.vista.Textos(), QStringList{"error: " + texto});
    EXPECT_EQ(e.LineasLog(), QStringList{texto + " (" + QString::fromLocal8Bit(std::strerror(ENOENT)) + ")"});
    EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial("4.1"));
}

// A second UpdaterRun on the same program folder, while the first is still open, is refused in
// FormCreate.
TEST(UpdaterRun, UnaSolaInstancia)
{
    Escenario e;
    ASSERT_TRUE(e.Run().FormCreate());
    e.Run().btRealizarActualizacionClick();

    VistaGrabadora otraVista;
    UpdaterRun segundo(otraVista, e.Programa(), UbicacionFirebird(e.Raiz(), std::nullopt), e.archivosReales,
                       e.catalogoFalso);
    EXPECT_FALSE(segundo.FormCreate());
    EXPECT_EQ(otraVista.Textos(), QStringList{"informacion: Ya se tiene una instancia abierta del módulo actualizar."});
    // The first updater's files were not emptied by the second.
    EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = Si"}));
    // Ten lines is the first run's full two-version log: preamble 3, disable 1, two versions with
    // a header and an OK line each for 4, then enable and restore for 2.
    EXPECT_EQ(e.LineasLog().size(), 10);
}

// Two runs from one FormCreate. The second finds a new 4.4 section whose key is "x" and whose path
// uses a forward slash, and both are accepted.
TEST(UpdaterRun, DosCorridasEnUnArranque)
{
    Escenario e;
    e.Ejecutar();
    QDir(e.Temp()).mkpath(QStringLiteral("4.4"));
    Escenario::Escribir(e.RutaIndice(), Escenario::Leer(e.RutaIndice()) + "[4.4]\r\nx=Archivo:4.4/version.sql\r\n");
    Escenario::Escribir(e.Script("4.4/version.sql"), "UPDATE CONFIGURACION SET VERSION_APLICACION = '4.4';\n");
    e.Run().btRealizarActualizacionClick();

    // Each run appends its own Exitoso line under the single header.
    EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = Si", "Exitoso = Si"}));
    EXPECT_EQ(LeerBasePrueba(e.Base()).version, QStringLiteral("4.4"));
    // The backup from the second run holds the 4.3 state the first run left.
    EXPECT_EQ(LeerBasePrueba(e.Backup()).version, QStringLiteral("4.3"));
    EXPECT_EQ(e.vista.Textos(), (QStringList{kFin, kFin}));
}

// Unknown aliases, scripts outside Temp/ and refused connections end the run
// as failed, with the database put back.
TEST(UpdaterRun, ScriptsQueNoPuedenCorrerSonUnFallo)
{
    // entrada replaces the whole index with a single 4.2 section; sinConexion makes the fake
    // catalog throw EConexionScript for each script.
    struct Caso {
        const char* nombre;
        QByteArray entrada;      // the 4.2 entry of the index
        bool sinConexion;        // the script connection is refused
        const char* textoError;  // the end of the error text
    };
    const Caso casos[] = {
        {"alias desconocido", "1=Otro:4.2\\estructura.sql", false, "Alias de base de datos desconocido: \"Otro\""},
        {"alias en minúsculas", "1=archivo:4.2\\estructura.sql", false, "Alias de base de datos desconocido: \"archivo\""},
        {"conexión rechazada", "1=Archivo:4.2\\estructura.sql", true, "sin conexión"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Escenario e;
        // Only version 4.2 is listed, so the single entry under test is the only script that would
        // run.
        Escenario::Escribir(e.RutaIndice(), "[4.2]\r\n" + caso.entrada + "\r\n");
        if (caso.sinConexion) {
            e.catalogo = &e.catalogoFalso;
            e.catalogoFalso.alEjecutar = [](const QString&, const QStringList&, const QString&, const EventosScript&) {
                throw EConexionScript(QStringLiteral("sin conexión"));
            };
        }
        e.Ejecutar();
        ASSERT_EQ(e.vista.mensajes.size(), 1u);
        EXPECT_EQ(e.vista.mensajes[0].tipo, QStringLiteral("error"));
        // Only the end of the error text is fixed, since the start carries the script path.
        EXPECT_TRUE(e.vista.mensajes[0].texto.endsWith(QString::fromUtf8(caso.textoError)))
            << e.vista.mensajes[0].texto.toStdString();
        EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
        EXPECT_EQ(e.ArchivosDatos(), QStringList{"Catalogo.fdb"});
        // Base contents are compared only for the real-catalog cases.
        if (!caso.sinConexion) {
            EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial("4.1"));
        }
    }
}

// Script paths are checked, links resolved, before the database is copied:
// a bad entry stops the run with nothing moved, as a failed run.
TEST(UpdaterRun, LasRutasDeLosScriptsSeCompruebanAntesDeLaCopia)
{
    struct Caso {
        const char* nombre;
        std::function<void(Escenario&)> preparar;
        // When empty, the expected error names the script's full path under Temp instead of a raw
        // index path.
        QString fuera;  // empty: the run succeeds
    };
    // Removes whatever stands at the link's name, folder or file, then makes a symbolic link to
    // destino; the assertion fails the case if linking fails.
    const auto enlazar = [](const QString& destino, const QString& enlace) {
        if (QFileInfo(enlace).isDir())
            QDir(enlace).removeRecursively();
        else
            QFile::remove(enlace);
        ASSERT_TRUE(QFile::link(destino, enlace));
    };
    const Caso casos[] = {
        {"sube por encima de Temp",
         [](Escenario& e) {
             // The 4.3 entry climbs two levels out of Temp; the error quotes the path exactly as
             // written in the index.
             Escenario::Escribir(e.RutaIndice(), "[4.2]\r\n1=Archivo:4.2\\estructura.sql\r\n"
                                                 "[4.3]\r\n1=Archivo:..\\..\\datos\\x.sql\r\n");
         },
         QStringLiteral("..\\..\\datos\\x.sql")},
        {"enlace a un archivo de fuera",
         [&](Escenario& e) {
             Escenario::Escribir(e.dir.path() + "/fuera.sql", "DELETE FROM DATOS;\n");
             // The script name stays inside Temp, but the link resolves to a file in the
             // scenario's root outside Temp.
             enlazar(e.dir.path() + "/fuera.sql", e.Script("4.3/datos.sql"));
         },
         QString()},
        {"carpeta enlazada fuera",
         [&](Escenario& e) {
             QDir(e.dir.path()).mkpath("otra");
             Escenario::Escribir(e.dir.path() + "/otra/datos.sql", "DELETE FROM DATOS;\n");
             // The whole 4.3 folder becomes a link to a folder outside Temp.
             enlazar(e.dir.path() + "/otra", e.Temp() + "4.3");
         },
         QString()},
        {"enlace dentro de Temp",
         [&](Escenario& e) {
             QDir(e.Temp()).mkpath("comun");
             // Moved within Temp and linked back, so the link resolves inside Temp and must be
             // accepted.
             QFile::rename(e.Script("4.3/datos.sql"), e.Temp() + "comun/datos.sql");
             enlazar(e.Temp() + "comun/datos.sql", e.Script("4.3/datos.sql"));
         },
         QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Escenario e;
        caso.preparar(e);
        const std::string nombre = caso.nombre;
        // Only the inside-Temp link passes; every other case must stop with the database
        // untouched.
        const bool rechazado = nombre != "enlace dentro de Temp";
        e.Ejecutar();
        if (!rechazado) {
            EXPECT_EQ(e.vista.Textos(), QStringList{kFin});
            EXPECT_EQ(LeerBasePrueba(e.Base()), Actualizada());
            continue;
        }
        // Raw index paths are quoted as written; link cases quote the script's full path as
        // listed.
        const QString ruta = caso.fuera.isEmpty() ? e.Script("4.3/datos.sql") : caso.fuera;
        EXPECT_EQ(e.vista.Textos(),
                  QStringList{"excepcion: La ruta del script no está dentro de la carpeta Temp: " + ruta});
        EXPECT_EQ(e.ArchivosDatos(), QStringList{"Catalogo.fdb"});
        EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial("4.1"));
        EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
        // Refused before any copy, so no journal is left either.
        EXPECT_FALSE(QFile::exists(e.Run().RutaDiario()));
    }
}

// A database reached through a symbolic link is updated, backed up and put
// back where it really is; the link stays a link.
TEST(UpdaterRun, BaseEnlazadaSeActualizaEnSuLugar)
{
    // Run once succeeding and once with the failing 4.3 script; both must leave the link in place.
    for (const bool falla : {false, true}) {
        SCOPED_TRACE(falla ? "falla un script" : "sin fallas");
        Escenario e(QStringLiteral("4.1"), falla);
        QDir(e.Datos()).mkpath("real");
        const QString real = e.Datos() + "real/Catalogo.fdb";
        ASSERT_TRUE(QFile::rename(e.Base(), real));
        // The base name becomes a symbolic link to the moved file in the real subfolder.
        ASSERT_TRUE(QFile::link(real, e.Base()));
        e.Ejecutar();
        // The link's target is unchanged, so no rename replaced the link with a plain file.
        EXPECT_EQ(QFileInfo(e.Base()).symLinkTarget(), real);
        EXPECT_EQ(e.ArchivosDatos(), QStringList{"Catalogo.fdb"});
        EXPECT_EQ(LeerBasePrueba(real), falla ? ContenidoInicial("4.1") : Actualizada());
        const QStringList junto = QDir(e.Datos() + "real").entryList(QDir::Files, QDir::Name);
        // The backup is made beside the real file, not beside the link; after a failure only the
        // restored file remains there.
        EXPECT_EQ(junto, falla ? QStringList{"Catalogo.fdb"} : (QStringList{"BK_Catalogo.fdb", "Catalogo.fdb"}));
        EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", falla ? "Exitoso = No" : "Exitoso = Si"}));
    }
}

// A file with a second name is refused: the moves would leave that name on
// the old contents.
TEST(UpdaterRun, BaseConOtroEnlaceFisicoSeRechaza)
{
    Escenario e;
    // Creates a hard link named otro.fdb to the base, giving the file a second name.
    ASSERT_EQ(::link(QFile::encodeName(e.Base()).constData(), QFile::encodeName(e.Datos() + "otro.fdb").constData()), 0);
    e.Ejecutar();
    const QString texto = QStringLiteral("El archivo de base de datos ") + e.Base()
        + QStringLiteral(" tiene más de un enlace físico (otros nombres para el mismo archivo); el proceso no continuará hasta que tenga uno solo");
    EXPECT_EQ(e.vista.Textos(), QStringList{"error: " + texto});
    EXPECT_EQ(e.vista.memo.last(), texto);
    // Refused before any move: both names remain and no backup appears.
    EXPECT_EQ(e.ArchivosDatos(), (QStringList{"Catalogo.fdb", "otro.fdb"}));
    EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial("4.1"));
    EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
}

// A file system that refuses one move, or reports a nearly full disk.
class ArchivosConFallas : public ArchivosBaseDatos {
public:
    // When empty, no rename is refused.
    QString rechazarDesde;  // Renombrar from this path fails
    std::optional<qint64> libre;

    // Throws EInOutError for a rename from the chosen path and delegates every other rename.
    void Renombrar(const QString& origen, const QString& destino) override
    {
        if (origen == rechazarDesde)
            throw EInOutError(QStringLiteral("Input/output error: ") + origen);
        ArchivosBaseDatos::Renombrar(origen, destino);
    }
    // The fixed value, when set, stands in for the real free space; the disk-space case uses 10.
    std::optional<qint64> EspacioLibre(const QString& carpeta) const override
    {
        return libre ? libre : ArchivosBaseDatos::EspacioLibre(carpeta);
    }
};

// Nobody may attach the database between the in-use test and its move to the
// working name: the copy would not match and the attachment would write into
// the working file.
TEST(UpdaterRun, NadieConectaDuranteLaCopia)
{
    // Copiar tries to attach the source database just before copying it, then copies as usual.
    class ArchivosQueIntentanConectar : public ArchivosBaseDatos {
    public:
        std::optional<bool> conecto;
        void Copiar(const QString& origen, const QString& destino,
                    const std::function<void(qint64, qint64)>& progreso) override
        {
            TIBDatabase otro;
            otro.SetDatabaseName(origen);
            otro.Params() = ParamsPrueba();
            try {
                // Opening is expected to throw, because the file is held while being copied;
                // conecto records which way it went.
                otro.Open();
                conecto = true;
                otro.Close();
            } catch (const Exception&) {
                conecto = false;
            }
            ArchivosBaseDatos::Copiar(origen, destino, progreso);
        }
    };
    Escenario e;
    ArchivosQueIntentanConectar archivos;
    e.archivos = &archivos;
    e.Ejecutar();
    // has_value proves Copiar was called at all.
    ASSERT_TRUE(archivos.conecto.has_value());
    EXPECT_FALSE(*archivos.conecto);
    EXPECT_EQ(e.vista.Textos(), QStringList{kFin});
    EXPECT_EQ(LeerBasePrueba(e.Base()), Actualizada());
}

TEST(UpdaterRun, SiLaRestauracionFallaSeDiceDondeEstanLosArchivos)
{
    Escenario e(QStringLiteral("4.1"), /*falla43=*/true);
    ArchivosConFallas archivos;
    // Refusing renames from the backup makes the restore after the 4.3 failure fail.
    archivos.rechazarDesde = e.Backup();
    e.archivos = &archivos;
    e.Ejecutar();

    ASSERT_EQ(e.vista.mensajes.size(), 1u);
    const QString texto = e.vista.mensajes[0].texto;
    // The message names both the backup and the working file, so the user can find them.
    EXPECT_TRUE(texto.contains(QStringLiteral("No se pudo restaurar la copia de seguridad"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(e.Backup()));
    EXPECT_TRUE(texto.contains(e.Trabajo()));
    EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
    EXPECT_EQ(LeerBasePrueba(e.Backup()), ContenidoInicial("4.1"));
    EXPECT_TRUE(QFile::exists(e.Trabajo()));
    // The base name is left empty: the working file was moved aside and the backup could not take
    // its place.
    EXPECT_FALSE(QFile::exists(e.Base()));
    e.Run().FormClose();
    // Closes and destroys the first updater, so the next start is not refused as a second
    // instance.
    e.run.reset();

    // The next start puts the backup back and keeps the working file aside.
    Escenario::Escribir(e.Programa() + "marca", "");
    VistaGrabadora vista;
    // The next start uses the real file system, so the leftover backup can now be renamed.
    UpdaterRun siguiente(vista, e.Programa(), UbicacionFirebird(e.Raiz(), std::nullopt), e.archivosReales, e.catalogoReal);
    ASSERT_TRUE(siguiente.FormCreate());
    ASSERT_EQ(vista.mensajes.size(), 1u);
    EXPECT_EQ(vista.mensajes[0].tipo, QStringLiteral("informacion"));
    EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial("4.1"));
    // The backup became the base again, and the working file was kept with the .interrumpida
    // suffix.
    EXPECT_EQ(e.ArchivosDatos(), (QStringList{"ACT_Catalogo.fdb.interrumpida", "Catalogo.fdb"}));
}

TEST(UpdaterRun, ElNombreFinalSeComprueba)
{
    Escenario e;
    e.catalogo = &e.catalogoFalso;
    // A single 4.2 section, so the fake catalog's callback runs once.
    Escenario::Escribir(e.RutaIndice(), "[4.2]\r\n1=Archivo:4.2\\estructura.sql\r\n");
    // Something takes the database's name while the scripts run: neither the
    // working file nor the backup may replace it.
    e.catalogoFalso.alEjecutar = [&e](const QString&, const QStringList&, const QString&, const EventosScript&) {
        // Writes plain bytes at the base's path while its contents sit under the working name,
        // occupying the final name.
        Escenario::Escribir(e.Base(), "intruso");
    };
    e.Ejecutar();

    ASSERT_EQ(e.vista.mensajes.size(), 1u);
    const QString texto = e.vista.mensajes[0].texto;
    // The rename error names both files that could not take the base's name.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Error al renombrar el archivo de base de datos."))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(e.Trabajo()));
    EXPECT_TRUE(texto.contains(e.Backup()));
    EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
    // The intruder file is not overwritten, and backup and working file both keep the 4.1
    // contents.
    EXPECT_EQ(Escenario::Leer(e.Base()), QByteArray("intruso"));
    EXPECT_EQ(LeerBasePrueba(e.Backup()), ContenidoInicial("4.1"));
    EXPECT_EQ(LeerBasePrueba(e.Trabajo()), ContenidoInicial("4.1"));
}

TEST(UpdaterRun, SinEspacioNoSeTocaNada)
{
    Escenario e;
    // Stands in for a backup from an earlier run; it must survive a refused run.
    Escenario::Escribir(e.Backup(), "copia anterior");
    ArchivosConFallas archivos;
    // Ten bytes free, which is too little for the copy, so the run stops before anything moves.
    archivos.libre = 10;
    e.archivos = &archivos;
    e.Ejecutar();

    ASSERT_EQ(e.vista.mensajes.size(), 1u);
    EXPECT_EQ(e.vista.mensajes[0].tipo, QStringLiteral("error"));
    EXPECT_TRUE(e.vista.mensajes[0].texto.startsWith(QStringLiteral("No hay espacio suficiente en disco")));
    EXPECT_EQ(Escenario::Leer(e.Backup()), QByteArray("copia anterior"));
    EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial("4.1"));
    // The old BK_ file is listed because it was not replaced or deleted.
    EXPECT_EQ(e.ArchivosDatos(), (QStringList{"BK_Catalogo.fdb", "Catalogo.fdb"}));
    EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
    EXPECT_FALSE(QFile::exists(e.Run().RutaDiario()));
}

// Whatever refuses a run before its scripts, the database stays as it was and
// the result file says "Exitoso = No", already there when the message shows,
// as for a run whose script failed.
TEST(UpdaterRun, UnaCorridaRechazadaNoTuvoExito)
{
    struct Caso {
        const char* nombre;
        // The FileLock lets a case hold the base locked during the run; it is released when its
        // block ends, before the checks read the base.
        std::function<void(Escenario&, os::FileLock&)> preparar;
        QStringList archivos;  // in the data folder afterwards
    };
    const QStringList soloLaBase{"Catalogo.fdb"};
    // Declared outside the loop so the pointer a case stores in e.archivos stays valid through the
    // run.
    ArchivosConFallas sinEspacio;
    sinEspacio.libre = 10;
    // Switches the scenario to the fake catalog and returns it for setting its fields.
    const auto falso = [](Escenario& e) -> CatalogoFalso& {
        e.catalogo = &e.catalogoFalso;
        return e.catalogoFalso;
    };
    // archivos is the data-folder listing expected afterwards; most cases leave only the base.
    const Caso casos[] = {
        {"base en un servidor", [](Escenario& e, os::FileLock&) { e.Configurar("localhost:" + e.Base(), e.Base()); },
         soloLaBase},
        {"sin dbxconnections.ini",
         [](Escenario& e, os::FileLock&) { QFile::remove(e.Programa() + "dbxconnections.ini"); }, soloLaBase},
        {"sin Firebird", [](Escenario& e, os::FileLock&) { QDir(e.Raiz()).removeRecursively(); }, soloLaBase},
        {"sin archivo de alias", [](Escenario& e, os::FileLock&) { QFile::remove(e.Firebird() + "databases.conf"); },
         soloLaBase},
        {"alias desconocido", [](Escenario& e, os::FileLock&) { e.Configurar("servidor:OTRO", e.Base()); },
         soloLaBase},
        {"falta la base", [](Escenario& e, os::FileLock&) { QFile::remove(e.Base()); }, {}},
        {"otro enlace físico",
         [](Escenario& e, os::FileLock&) {
             // Hard link as in BaseConOtroEnlaceFisicoSeRechaza; both names are expected to
             // remain.
             ASSERT_EQ(::link(QFile::encodeName(e.Base()).constData(),
                              QFile::encodeName(e.Datos() + "otro.fdb").constData()), 0);
         },
         {"Catalogo.fdb", "otro.fdb"}},
        {"solo lectura, No", [](Escenario& e, os::FileLock&) { ::chmod(QFile::encodeName(e.Base()).constData(), 0444); },
         soloLaBase},
        {"en uso", [](Escenario& e, os::FileLock& otro) { ASSERT_TRUE(otro.TryLock(e.Base())); }, soloLaBase},
        {"falla la consulta de versión", [&](Escenario& e, os::FileLock&) { falso(e).detenerAlLeer = true; },
         soloLaBase},
        {"versión que no es un número", [&](Escenario& e, os::FileLock&) { falso(e).version = "4.x"; }, soloLaBase},
        {"tomada antes de la copia",
         [&](Escenario& e, os::FileLock& otro) { falso(e).alLeer = [&] { ASSERT_TRUE(otro.TryLock(e.Base())); }; },
         soloLaBase},
        {"falta el índice de scripts", [](Escenario& e, os::FileLock&) { QFile::remove(e.RutaIndice()); }, soloLaBase},
        {"script fuera de Temp",
         [](Escenario& e, os::FileLock&) { Escenario::Escribir(e.RutaIndice(), "[4.2]\r\n1=Archivo:..\\x.sql\r\n"); },
         soloLaBase},
        {"sin espacio para la copia", [&](Escenario& e, os::FileLock&) { e.archivos = &sinEspacio; }, soloLaBase},
        {"archivo ACT_ de una corrida anterior",
         [](Escenario& e, os::FileLock&) { Escenario::Escribir(e.Trabajo(), "viejo"); },
         {"ACT_Catalogo.fdb", "BK_Catalogo.fdb", "Catalogo.fdb"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Escenario e;
        QStringList alMostrar;
        // Records the result file at the first error or exception shown, proving Exitoso = No was
        // written before the box appeared.
        e.vista.alMostrar = [&](const VistaGrabadora::Mensaje& m) {
            if (alMostrar.isEmpty() && (m.tipo == "error" || m.tipo == "excepcion"))
                alMostrar = e.LineasResultado();
        };
        {
            os::FileLock otro;
            caso.preparar(e, otro);
            e.Ejecutar();
        }

        const QStringList fallida{"[Actualización]", "Exitoso = No"};
        EXPECT_EQ(e.LineasResultado(), fallida);
        EXPECT_EQ(alMostrar, fallida) << e.vista.Textos().join('|').toStdString();
        // The log says why, as the box did.
        for (const VistaGrabadora::Mensaje& m : e.vista.mensajes) {
            if (m.tipo == "error" || m.tipo == "excepcion") {
                // Each error or exception text shown must appear as a whole log line.
                EXPECT_TRUE(e.LineasLog().contains(m.texto)) << m.texto.toStdString();
            }
        }
        EXPECT_EQ(e.ArchivosDatos(), caso.archivos);
        if (QFile::exists(e.Base())) {
            // The engine reads only a file it may write.
            ::chmod(QFile::encodeName(e.Base()).constData(), 0640);
            // The base, where it still exists, keeps its original 4.1 contents.
            EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial("4.1"));
        }
        EXPECT_FALSE(QFile::exists(e.Run().RutaDiario()));
    }
}

TEST(UpdaterRun, BaseVaciaYUnClicDuranteLaCorrida)
{
    Escenario e;
    // The fake catalog runs the script, so the zero-byte base file is never opened as a database.
    e.catalogo = &e.catalogoFalso;
    QFile::remove(e.Base());
    Escenario::Escribir(e.Base(), "");
    Escenario::Escribir(e.RutaIndice(), "[4.2]\r\n1=Archivo:4.2\\estructura.sql\r\n");
    int clics = 0;
    e.catalogoFalso.alEjecutar = [&](const QString&, const QStringList&, const QString&, const EventosScript&) {
        ++clics;
        // Re-enters the click handler from inside the running script; the counts below show it
        // started no second run.
        e.Run().btRealizarActualizacionClick();  // ignored: a run is in progress
    };
    e.Ejecutar();

    EXPECT_EQ(clics, 1);
    // The in-progress flag went on and off once, so the nested click changed nothing.
    EXPECT_EQ(e.vista.enCurso, (std::vector<bool>{true, false}));
    EXPECT_EQ(e.vista.Textos(), QStringList{kFin});
    EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = Si"}));
    EXPECT_EQ(e.ArchivosDatos(), (QStringList{"BK_Catalogo.fdb", "Catalogo.fdb"}));
}

TEST(UpdaterRun, LaBaseConservaDuenoYPermisos)
{
    // Checked after a successful update and after a restore from backup.
    for (const bool falla : {false, true}) {
        SCOPED_TRACE(falla ? "restaurada" : "actualizada");
        Escenario e(QStringLiteral("4.1"), falla);
        const QByteArray base = QFile::encodeName(e.Base());
        ASSERT_EQ(::chmod(base.constData(), 0640), 0);
        // Changing the owner needs root, so owner and group are set and checked only then; the
        // mode is checked always.
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(base.constData(), 1234, 2345), 0);
        }
        e.Ejecutar();
        EXPECT_EQ(e.LineasResultado().last(), falla ? QStringLiteral("Exitoso = No") : QStringLiteral("Exitoso = Si"));
        struct stat datos {};
        ASSERT_EQ(::stat(base.constData(), &datos), 0);
        // Only the permission bits are compared; file-type bits are masked off.
        EXPECT_EQ(datos.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(datos.st_uid, 1234u);
            EXPECT_EQ(datos.st_gid, 2345u);
        }
    }
}

// A reason the system gives for a failed file operation is said in Spanish,
// with the file's name; the log keeps the system's own text beside it. Here
// the backup copy cannot take its name: a folder stands there.
TEST(UpdaterRun, LaRazonDelSistemaSeDiceEnCastellano)
{
    Escenario e;
    // A folder at the backup's path blocks the copy from taking that name.
    ASSERT_TRUE(QDir().mkpath(e.Backup()));
    e.Ejecutar();
    // The shown text names the path with the reason in Spanish; the log adds the system's EISDIR
    // text in parentheses.
    const QString texto = e.Backup() + QStringLiteral(": es una carpeta");
    EXPECT_EQ(e.vista.Textos(), QStringList{"error: " + texto});
    EXPECT_EQ(e.LineasLog(), (QStringList{kObteniendo, kVerificando, kCopia,
                                          texto + " (" + QString::fromLocal8Bit(std::strerror(EISDIR)) + ")"}));
    EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
    // Nothing is left behind and the base keeps its 4.1 contents.
    EXPECT_EQ(e.ArchivosDatos(), QStringList{"Catalogo.fdb"});
    EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial("4.1"));
}

}  // namespace
