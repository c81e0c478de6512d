/*
 * Tests how the updater finds its Firebird folder and the catalog database it is to update. It
 * checks the order in which UbicacionFirebird looks for the folder, and how ResolverAlias reads
 * both alias file formats. It checks how ResolverValorBaseDatos treats server prefixes, then runs
 * the whole updater through Instalacion. In those runs CatalogoFalso throws "detenido" at the
 * version query, so a run that resolves the database stops right there, and the test can check
 * which path it resolved and how it split it. Runs that fail earlier are checked by their
 * messages, log lines and result file. Further cases cover a missing dbxconnections.ini, a
 * read-only database file and one held by another lock.
 */
#include "Instalacion.h"
#include "UbicacionBaseDatos.h"

#include "FileLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString kVerificando =
    QStringLiteral("Verificando la existencia de las bases de datos y que no se estén utilizando.");

// The message text is matched exactly as the updater writes it, including its spelling.
QString Faltante(const QString& ruta)
{
    return QStringLiteral("error: No se encontro el archivo de base de datos: ") + ruta
        + QStringLiteral(" para realizar su actualización");
}

// The same for a database on a server, which the updater cannot reach.
QString FaltanteEnServidor(const QString& ruta)
{
    return Faltante(ruta)
        + QStringLiteral("\nEl actualizador trabaja solo sobre un archivo de base de datos de este equipo (una ruta o "
                         "un alias que la nombre), no sobre una base de datos de un servidor (servidor:ruta).");
}

TEST(UbicacionFirebird, VariableLuegoOptLuegoDebian)
{
    QTemporaryDir dir;
    const QString raiz = dir.path();
    const QString propia = raiz + QStringLiteral("/propia");
    // With no Firebird folder under the root and no variable, the lookup throws.
    EXPECT_THROW(UbicacionFirebird(raiz, std::nullopt).CarpetaFirebird(), Exception);
    // An empty variable also finds nothing; when it throws, the message must be the one the run
    // shows.
    try {
        UbicacionFirebird(raiz, QString()).CarpetaFirebird();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Interbase no está instalado en este equipo"));
    }

    QDir(raiz).mkpath(QStringLiteral("etc/firebird/3.0"));
    // Only /etc/firebird/3.0 exists here, so it is chosen.
    EXPECT_EQ(UbicacionFirebird(raiz, std::nullopt).CarpetaFirebird(), raiz + QStringLiteral("/etc/firebird/3.0/"));
    QDir(raiz).mkpath(QStringLiteral("opt/firebird"));
    // Once /opt/firebird exists it is preferred over /etc/firebird/3.0.
    EXPECT_EQ(UbicacionFirebird(raiz, std::nullopt).CarpetaFirebird(), raiz + QStringLiteral("/opt/firebird/"));
    // A variable naming no folder is passed over; one that does wins.
    EXPECT_EQ(UbicacionFirebird(raiz, propia).CarpetaFirebird(), raiz + QStringLiteral("/opt/firebird/"));
    QDir(raiz).mkpath(QStringLiteral("propia"));
    // A variable naming an existing folder wins over both, and is returned as given.
    EXPECT_EQ(UbicacionFirebird(raiz, propia + QLatin1Char('/')).CarpetaFirebird(), propia + QLatin1Char('/'));
}

TEST(ResolverAlias, AmbosFormatosDeArchivo)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ini.conf"));
    const QString propio = dir.filePath(QStringLiteral("firebird.conf"));
    // INI form: only the [alias] section counts, so CATALOGO in [Otra] is ignored; the key
    // "catalogo" matches "CATALOGO" regardless of case, and the spaces around its value are
    // trimmed.
    Instalacion::Escribir(ini, "; comentario\r\n[Otra]\r\nCATALOGO=/mal.fdb\r\n[alias]\r\ncatalogo = /datos/Catalogo.fdb \r\n");
    // Firebird's own form: the value loses its quotes and its trailing # comment, the first
    // matching alias wins over the later CATALOGO line, and names inside braces are settings
    // rather than aliases.
    Instalacion::Escribir(propio,
                          "# Firebird's own format\n"
                          "employee.fdb = $(dir_sampleDb)/employee.fdb\n"
                          "security.db = /var/lib/seguridad.fdb\n"
                          "{\n  RemoteAccess = false\n}\n"
                          "Catalogo = \"/datos/Catalogo.fdb\"   # comment after the value\n"
                          "dos = /datos/dos.fdb {\n  DefaultDbCachePages = 100\n}\n"
                          "CATALOGO = /segundo.fdb\n");
    EXPECT_EQ(ResolverAlias(ini, QStringLiteral("CATALOGO")), QStringLiteral("/datos/Catalogo.fdb"));
    EXPECT_EQ(ResolverAlias(ini, QStringLiteral("otro")), QString());
    EXPECT_EQ(ResolverAlias(propio, QStringLiteral("CATALOGO")), QStringLiteral("/datos/Catalogo.fdb"));
    EXPECT_EQ(ResolverAlias(propio, QStringLiteral("dos")), QStringLiteral("/datos/dos.fdb"));
    EXPECT_EQ(ResolverAlias(propio, QStringLiteral("RemoteAccess")), QString());
    EXPECT_EQ(ResolverAlias(propio, QStringLiteral("DefaultDbCachePages")), QString());
    // A missing file resolves to an empty string, not an error.
    EXPECT_EQ(ResolverAlias(dir.filePath(QStringLiteral("no.conf")), QStringLiteral("CATALOGO")), QString());

    // One "server:" prefix before an alias is dropped and the alias resolved; two colons give an
    // empty result, and a path ending in .fdb in any letter case is returned as written, server
    // included.
    EXPECT_EQ(ResolverValorBaseDatos(QStringLiteral("servidor:CATALOGO"), ini), QStringLiteral("/datos/Catalogo.fdb"));
    EXPECT_EQ(ResolverValorBaseDatos(QStringLiteral("CATALOGO"), ini), QStringLiteral("/datos/Catalogo.fdb"));
    EXPECT_EQ(ResolverValorBaseDatos(QStringLiteral("a:b:CATALOGO"), ini), QString());
    EXPECT_EQ(ResolverValorBaseDatos(QStringLiteral("localhost:/x/cat.Fdb"), ini), QStringLiteral("localhost:/x/cat.Fdb"));
}

// The location as a run finds it: the configured value, the alias files of
// the installation, and the messages when something is missing.
TEST(UbicacionBaseDatos, TablaDeUbicaciones)
{
    // Which alias file or files each case writes in the Firebird folder.
    enum class Alias { Databases, DatabasesIni, Aliases, Ambos, Ninguno, EnServidor };
    struct Caso {
        const char* nombre;
        const char* valor;  // "$D" is replaced by the data folder
        Alias alias;
        bool instalacion;
        // Boxes are listed in the order shown, as "kind: text".
        QStringList mensajes;  // "$D" replaced; empty: the run reaches the version query
        const char* base;      // expected DBCatalogo when the version query is reached
        // True only when the alias came from aliases.conf; the case then expects the other
        // password in the parameters the version query gets.
        bool version21;
    };
    const Caso casos[] = {
        {"alias en databases.conf", "servidor:CATALOGO", Alias::Databases, true, {}, "$DCatalogo.fdb", false},
        {"alias en formato ini", "servidor:CATALOGO", Alias::DatabasesIni, true, {}, "$DCatalogo.fdb", false},
        {"alias en aliases.conf", "CATALOGO", Alias::Aliases, true, {}, "$DCatalogo.fdb", true},
        {"ambos archivos", "CATALOGO", Alias::Ambos, true, {}, "$DCatalogo.fdb", false},
        {"ruta .FDB en cualquier caja", "$DCatalogo.fdb", Alias::Databases, true, {}, "$DCatalogo.fdb", false},
        {"ruta con servidor", "localhost:$DCatalogo.fdb", Alias::Databases, true,
         {FaltanteEnServidor("localhost:$DCatalogo.fdb")}, "", false},
        {"servidor y puerto", "servidor/3051:$DCatalogo.fdb", Alias::Databases, true,
         {FaltanteEnServidor("servidor/3051:$DCatalogo.fdb")}, "", false},
        {"alias de una base de un servidor", "CATALOGO", Alias::EnServidor, true,
         {FaltanteEnServidor("servidor:$DCatalogo.fdb")}, "", false},
        {"la caja cuenta", "$DCATALOGO.FDB", Alias::Databases, true, {Faltante("$DCATALOGO.FDB")}, "", false},
        {"alias desconocido", "servidor:OTRO", Alias::Databases, true, {Faltante("")}, "", false},
        {"sin archivo de alias", "CATALOGO", Alias::Ninguno, true,
         {"error: No se encontró el archivo de configuracion de firebird", Faltante("")}, "", false},
        {"sin Firebird", "CATALOGO", Alias::Databases, false,
         {"excepcion: Interbase no está instalado en este equipo"}, "", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Instalacion inst;
        // Makes a run that reaches the version query stop there with the box "excepcion:
        // detenido".
        inst.catalogoFalso.detenerAlLeer = true;
        // For example, "$DCatalogo.fdb" becomes the temporary data folder followed by
        // "Catalogo.fdb".
        auto d = [&](QString texto) { return texto.replace(QStringLiteral("$D"), inst.Datos()); };
        // The real file is named with this letter case, so in "la caja cuenta" the value
        // CATALOGO.FDB names no file and the run reports it missing.
        Instalacion::Escribir(inst.Datos() + QStringLiteral("Catalogo.fdb"), "base");
        Instalacion::Escribir(inst.Programa() + QStringLiteral("dbxconnections.ini"),
                              "[KVZ]\r\nDatabase=" + d(QString::fromUtf8(caso.valor)).toUtf8() + "\r\n");
        const QByteArray propio = "CATALOGO = " + inst.Datos().toUtf8() + "Catalogo.fdb\n";
        const QByteArray ini = "[Alias]\r\nCATALOGO=" + inst.Datos().toUtf8() + "Catalogo.fdb\r\n";
        // Used in aliases.conf next to a good databases.conf: the expected base and version21 =
        // false show that databases.conf is read first.
        const QByteArray malo = "CATALOGO = /no/existe.fdb\n";
        switch (caso.alias) {
        case Alias::Databases: Instalacion::Escribir(inst.Firebird() + "databases.conf", propio); break;
        case Alias::DatabasesIni: Instalacion::Escribir(inst.Firebird() + "databases.conf", ini); break;
        case Alias::Aliases: Instalacion::Escribir(inst.Firebird() + "aliases.conf", propio); break;
        case Alias::Ambos:
            Instalacion::Escribir(inst.Firebird() + "databases.conf", propio);
            Instalacion::Escribir(inst.Firebird() + "aliases.conf", malo);
            break;
        case Alias::Ninguno: break;
        case Alias::EnServidor:
            // The alias names a database on a server, so the run reports it with the server form
            // of the message.
            Instalacion::Escribir(inst.Firebird() + "databases.conf", "CATALOGO = servidor:" + inst.Datos().toUtf8() + "Catalogo.fdb\n");
            break;
        }
        // Removing the whole fake root leaves no Firebird folder to find.
        if (!caso.instalacion)
            QDir(inst.Raiz()).removeRecursively();

        inst.Ejecutar();

        if (caso.mensajes.isEmpty()) {
            // The version query was reached, so the only box is the fake catalog's stop.
            EXPECT_EQ(inst.vista.Textos(), QStringList{"excepcion: detenido"});
            ASSERT_EQ(inst.catalogoFalso.basesLeidas.size(), 1);
            EXPECT_EQ(inst.catalogoFalso.basesLeidas[0], d(QString::fromUtf8(caso.base)));
            // The resolved path is split into its folder (with trailing slash) and file name.
            EXPECT_EQ(inst.Run().Configuracion().DBCatalogo, d(QString::fromUtf8(caso.base)));
            EXPECT_EQ(inst.Run().Configuracion().PathDBCatalogo, inst.Datos());
            EXPECT_EQ(inst.Run().Configuracion().NameDBCatalogo, QStringLiteral("Catalogo.fdb"));
            EXPECT_EQ(inst.Run().Configuracion().version21, caso.version21);
            EXPECT_EQ(inst.catalogoFalso.paramsLeidos,
                      (QStringList{"user_name=SYSDBA", caso.version21 ? "password=quindorph" : "password=tapsun"}));
        } else {
            QStringList esperados;
            for (const QString& m : caso.mensajes)
                esperados << d(m);
            EXPECT_EQ(inst.vista.Textos(), esperados);
            EXPECT_TRUE(inst.catalogoFalso.basesLeidas.isEmpty());
        }
        // Every case ends as failed, either because the location could not be resolved or because
        // the fake catalog stopped the run.
        EXPECT_EQ(inst.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
        // No backup, working or other file was made next to the database.
        EXPECT_EQ(QDir(inst.Datos()).entryList(QDir::Files), QStringList{"Catalogo.fdb"});
    }
}

// With no dbxconnections.ini the run shows one error box and logs two lines.
TEST(UbicacionBaseDatos, SinDbxconnections)
{
    Instalacion inst;
    inst.Ejecutar();
    const QString texto =
        QStringLiteral("El archivo de configuración de actualización no se encuentra en la ubicación especificada");
    EXPECT_EQ(inst.vista.Textos(), QStringList{"error: " + texto});
    EXPECT_EQ(inst.LineasLog(), (QStringList{"Obteniendo lista de bases de datos a actualizar", texto}));
}

TEST(UbicacionBaseDatos, SoloLecturaYEnUso)
{
    struct Caso {
        const char* nombre;
        bool soloLectura;
        // Queued answer to the read-only question; std::nullopt where no question is expected.
        std::optional<bool> respuesta;  // to the read-only question
        bool bloqueada;                 // someone holds the file
        bool enUso;                     // expected
        // Expected permissions afterwards: answering Si sets 0640, while No leaves 0440 and the
        // run stops as if the file were in use.
        mode_t modoFinal;
    };
    const Caso casos[] = {
        {"libre", false, std::nullopt, false, false, 0640},
        {"solo lectura, No", true, false, false, true, 0440},
        {"solo lectura, Si", true, true, false, false, 0640},
        {"solo lectura, Si, pero en uso", true, true, true, true, 0640},
        {"en uso", false, std::nullopt, true, true, 0640},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Instalacion inst;
        inst.catalogoFalso.detenerAlLeer = true;
        const QString base = inst.Datos() + QStringLiteral("Catalogo.fdb");
        Instalacion::Escribir(base, "base");
        inst.Configurar(QStringLiteral("CATALOGO"), base);
        ::chmod(QFile::encodeName(base).constData(), caso.soloLectura ? 0440 : 0640);
        if (caso.respuesta)
            inst.vista.respuestas.push_back(*caso.respuesta);
        // A second lock taken on the file makes the run find it in use.
        os::FileLock otro;
        if (caso.bloqueada) {
            ASSERT_TRUE(otro.TryLock(base));
        }

        inst.Ejecutar();

        QStringList esperados;
        if (caso.soloLectura)
            esperados << QStringLiteral("confirmacion: Catalogo.fdb is a READ-ONLY file.\r\nDo you wish to clear the READ-ONLY flag???");
        // The reason the run ends, in the log as in the box.
        QString razon = QStringLiteral("detenido");
        if (caso.enUso) {
            razon = QStringLiteral("El archivo de base de datos ") + base
                + QStringLiteral(" se encuentra en uso, el proceso no continuará hasta que se cierre");
            esperados << QStringLiteral("error: ") + razon;
            // The in-use reason is also the last line of the window's memo.
            EXPECT_EQ(inst.vista.memo.last(), razon);
        } else {
            esperados << QStringLiteral("excepcion: detenido");
        }
        EXPECT_EQ(inst.vista.Textos(), esperados);
        struct stat datos {};
        ASSERT_EQ(::stat(QFile::encodeName(base).constData(), &datos), 0);
        // The mask keeps only the permission bits of st_mode, so they compare with values such as
        // 0440.
        EXPECT_EQ(datos.st_mode & 07777, caso.modoFinal);
        // The reason the run stopped is always the third and last log line, after the two progress
        // lines.
        EXPECT_EQ(inst.LineasLog(), (QStringList{"Obteniendo lista de bases de datos a actualizar", kVerificando, razon}));
    }
}

}  // namespace
