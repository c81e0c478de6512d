#include "BaseDePrueba.h"
#include "Instalacion.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Salida {
    bool muerto = false;  // killed at the test point
    int codigo = -1;
    QString mensajes;
};

// Runs the updater as a child process; bounded in time.
Salida Lanzar(const Instalacion& inst, const char* modo, const QString& punto = QString())
{
    QProcess proceso;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (punto.isEmpty())
        entorno.remove(QStringLiteral("ACTUALIZAR_PRUEBA_DETENER"));
    else
        entorno.insert(QStringLiteral("ACTUALIZAR_PRUEBA_DETENER"), punto);
    proceso.setProcessEnvironment(entorno);
    proceso.start(QStringLiteral(ACTUALIZAR_PRUEBA),
                  {inst.Programa(), inst.Firebird(), QString::fromLatin1(modo)});
    Salida salida;
    if (!proceso.waitForFinished(120000)) {
        proceso.kill();
        proceso.waitForFinished();
        ADD_FAILURE() << "the updater did not finish";
        return salida;
    }
    salida.muerto = proceso.exitStatus() == QProcess::CrashExit;
    salida.codigo = proceso.exitCode();
    salida.mensajes = QString::fromUtf8(proceso.readAllStandardOutput());
    return salida;
}

struct Escenario : Instalacion {
    Escenario()
    {
        Configurar(QStringLiteral("CATALOGO"), Base());
        CrearBasePrueba(Base(), QStringLiteral("4.1"), 2000);
        QDir(Temp()).mkpath(QStringLiteral("4.2"));
        Escribir(Temp() + "Actualizar.ini", "[4.2]\r\n1=Archivo:4.2\\uno.sql\r\n2=Archivo:4.2\\dos.sql\r\n");
        Escribir(Temp() + "4.2/uno.sql", "ALTER TABLE DATOS ADD EXTRA VARCHAR(10);\n");
        Escribir(Temp() + "4.2/dos.sql", "UPDATE CONFIGURACION SET VERSION_APLICACION = '4.2';\n");
    }
    QStringList ArchivosDatos() const { return QDir(Datos()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

// The updater is killed at a step of its run and started again: the database
// is whole under its own name, nothing was lost, and a new run succeeds.
TEST(Interrupcion, LaBaseSobreviveAUnaCorridaCortada)
{
    struct Caso {
        const char* punto;
        QStringList archivosTrasElArranque;
        bool restaurada;  // the start put the backup back
    };
    const Caso casos[] = {
        {"copia", {"BK_Catalogo.fdb", "Catalogo.fdb"}, false},
        {"renombrado", {"ACT_Catalogo.fdb.interrumpida", "Catalogo.fdb"}, true},
        {"entre_scripts", {"ACT_Catalogo.fdb.interrumpida", "Catalogo.fdb"}, true},
    };
    const ContenidoBase inicial = ContenidoInicial(QStringLiteral("4.1"), 2000);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.punto);
        Escenario e;
        // A backup from an earlier run: a copy cut short must not spoil it.
        Escenario::Escribir(e.Backup(), "copia anterior");

        const Salida cortada = Lanzar(e, "actualizar", QString::fromLatin1(caso.punto));
        ASSERT_TRUE(cortada.muerto) << cortada.mensajes.toStdString();
        if (caso.restaurada) {
            EXPECT_FALSE(QFile::exists(e.Base()));
        }

        const Salida arranque = Lanzar(e, "iniciar");
        ASSERT_FALSE(arranque.muerto);
        EXPECT_EQ(arranque.codigo, 0);
        EXPECT_EQ(e.ArchivosDatos(), caso.archivosTrasElArranque);
        EXPECT_EQ(LeerBasePrueba(e.Base()), inicial);
        EXPECT_FALSE(QFile::exists(e.Temp() + "ActualizarEnCurso.txt"));
        if (caso.restaurada) {
            EXPECT_TRUE(arranque.mensajes.contains(QStringLiteral("Se restableció la base de datos ") + e.Base()))
                << arranque.mensajes.toStdString();
            EXPECT_TRUE(arranque.mensajes.contains(e.Trabajo() + QStringLiteral(".interrumpida")));
        } else {
            EXPECT_EQ(arranque.mensajes, QString());
            EXPECT_EQ(Escenario::Leer(e.Backup()), QByteArray("copia anterior"));
        }
        if (QByteArrayView(caso.punto) == "entre_scripts") {
            // The first script had run on the working file, which is kept.
            EXPECT_TRUE(LeerBasePrueba(e.Trabajo() + QStringLiteral(".interrumpida")).tieneExtra);
        }

        const Salida otra = Lanzar(e, "actualizar");
        ASSERT_FALSE(otra.muerto);
        EXPECT_TRUE(otra.mensajes.contains(QStringLiteral("Fin del proceso de actualización"))) << otra.mensajes.toStdString();
        ContenidoBase actualizada = inicial;
        actualizada.version = QStringLiteral("4.2");
        actualizada.tieneExtra = true;
        EXPECT_EQ(LeerBasePrueba(e.Base()), actualizada);
        EXPECT_EQ(LeerBasePrueba(e.Backup()), inicial);
        EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = Si"}));
    }
}

// Killed while a failing run puts the backup back, after the database has
// its name again and before the working file is gone: the next start moves
// the working file aside and the next update runs.
TEST(Interrupcion, ElArchivoDeTrabajoQueQuedaTrasRestaurarSeAparta)
{
    Escenario e;
    Escenario::Escribir(e.Temp() + "4.2/dos.sql", "INSERT INTO NO_EXISTE VALUES (1);\n");
    const ContenidoBase inicial = ContenidoInicial(QStringLiteral("4.1"), 2000);

    const Salida cortada = Lanzar(e, "actualizar", QStringLiteral("restaurada"));
    ASSERT_TRUE(cortada.muerto) << cortada.mensajes.toStdString();
    EXPECT_EQ(e.ArchivosDatos(), (QStringList{"ACT_Catalogo.fdb", "Catalogo.fdb"}));

    const Salida arranque = Lanzar(e, "iniciar");
    ASSERT_FALSE(arranque.muerto);
    EXPECT_EQ(arranque.codigo, 0);
    EXPECT_EQ(e.ArchivosDatos(), (QStringList{"ACT_Catalogo.fdb.interrumpida", "Catalogo.fdb"}));
    EXPECT_TRUE(arranque.mensajes.contains(e.Trabajo() + QStringLiteral(".interrumpida"))) << arranque.mensajes.toStdString();
    EXPECT_EQ(LeerBasePrueba(e.Base()), inicial);
    EXPECT_FALSE(QFile::exists(e.Temp() + "ActualizarEnCurso.txt"));

    Escenario::Escribir(e.Temp() + "4.2/dos.sql", "UPDATE CONFIGURACION SET VERSION_APLICACION = '4.2';\n");
    const Salida otra = Lanzar(e, "actualizar");
    ASSERT_FALSE(otra.muerto);
    EXPECT_TRUE(otra.mensajes.contains(QStringLiteral("Fin del proceso de actualización"))) << otra.mensajes.toStdString();
    EXPECT_EQ(LeerBasePrueba(e.Base()).version, QStringLiteral("4.2"));
    EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = Si"}));
}

}  // namespace
