#include "BaseDePrueba.h"
#include "Instalacion.h"
#include "Proceso.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <utility>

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
    QList<std::pair<QString, QString>> variables;
    if (!punto.isEmpty())
        variables.append({QStringLiteral("ACTUALIZAR_PRUEBA_DETENER"), punto});
    Arrancar(proceso, QStringLiteral(ACTUALIZAR_PRUEBA), {inst.Programa(), inst.Firebird(), QString::fromLatin1(modo)},
             variables);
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

QString NombreSenal(int senal)
{
    return senal == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT");
}

// A logout (SIGTERM) or Ctrl+C (SIGINT) while the updater works, after it has
// attached the database: the run stops, a database whose scripts had started
// gets its backup back as for a failed script, the result file says the run
// did not succeed, the log that it was interrupted, and the program ends by
// itself with a failed status. The database then updates normally.
TEST(Interrupcion, UnaSenalDetieneLaCorridaYLaBaseQuedaComoEstaba)
{
    struct Caso {
        const char* nombre;
        int senal;
        bool enLaCopia;  // else during a script's long statement
        QStringList archivosTrasLaSenal;
    };
    const Caso casos[] = {
        {"SIGTERM durante la copia", SIGTERM, true, {"BK_Catalogo.fdb", "Catalogo.fdb"}},
        {"SIGTERM durante un script", SIGTERM, false, {"Catalogo.fdb"}},
        {"SIGINT durante un script", SIGINT, false, {"Catalogo.fdb"}},
    };
    const ContenidoBase inicial = ContenidoInicial(QStringLiteral("4.1"), 2000);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Escenario e;
        Escenario::Escribir(e.Backup(), "copia anterior");
        // A statement that would run for hours unless it is cancelled.
        Escenario::Escribir(e.Temp() + "4.2/dos.sql",
                            "SET TERM ^ ;\n"
                            "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 100000000000) DO I = I + 1; END^\n"
                            "SET TERM ; ^\n");
        const QString pausa = e.dir.path() + QStringLiteral("/pausa");

        QProcess proceso;
        QList<std::pair<QString, QString>> variables;
        if (caso.enLaCopia)
            variables.append({QStringLiteral("ACTUALIZAR_PRUEBA_PAUSA"), QStringLiteral("copia:") + pausa});
        Arrancar(proceso, QStringLiteral(ACTUALIZAR_PRUEBA), {e.Programa(), e.Firebird(), QStringLiteral("actualizar")},
                 variables);
        ASSERT_TRUE(proceso.waitForStarted());

        if (caso.enLaCopia) {
            ASSERT_TRUE(Esperar(proceso, [&] { return QFile::exists(pausa); })) << proceso.readAll().toStdString();
            ::kill(pid_t(proceso.processId()), caso.senal);
            // Let the signal land while the copy stands, then let it go on.
            QThread::msleep(300);
            QFile::remove(pausa);
        } else {
            const QString primero =
                QStringLiteral("El script:") + e.Temp() + QStringLiteral("4.2/uno.sql se ejecutó CORRECTAMENTE");
            ASSERT_TRUE(Esperar(proceso, [&] { return e.LineasLog().contains(primero); }))
                << e.LineasLog().join('\n').toStdString() << proceso.readAll().toStdString();
            QThread::msleep(500);
            ::kill(pid_t(proceso.processId()), caso.senal);
        }
        const Fin fin = EsperarFin(proceso);
        ASSERT_TRUE(fin.termino) << "the updater did not end by itself";
        EXPECT_EQ(fin.estado, QProcess::NormalExit);
        EXPECT_EQ(fin.codigo, 128 + caso.senal) << proceso.readAll().toStdString();

        EXPECT_EQ(e.ArchivosDatos(), caso.archivosTrasLaSenal);
        EXPECT_EQ(LeerBasePrueba(e.Base()), inicial);
        if (caso.enLaCopia) {
            EXPECT_EQ(Escenario::Leer(e.Backup()), QByteArray("copia anterior"));
        }
        EXPECT_FALSE(QFile::exists(e.Temp() + "ActualizarEnCurso.txt"));
        EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
        ASSERT_FALSE(e.LineasLog().isEmpty());
        EXPECT_EQ(e.LineasLog().last(),
                  QStringLiteral("Proceso de actualización interrumpido por la señal ") + NombreSenal(caso.senal) + '.');

        Escenario::Escribir(e.Temp() + "4.2/dos.sql", "UPDATE CONFIGURACION SET VERSION_APLICACION = '4.2';\n");
        const Salida otra = Lanzar(e, "actualizar");
        ASSERT_FALSE(otra.muerto);
        EXPECT_TRUE(otra.mensajes.contains(QStringLiteral("Fin del proceso de actualización"))) << otra.mensajes.toStdString();
        EXPECT_EQ(LeerBasePrueba(e.Base()).version, QStringLiteral("4.2"));
    }
}

// After a run, the window waiting for the next click: a signal ends the
// program at once, with a failed status, leaving the run's outcome as it was.
TEST(Interrupcion, UnaSenalConLaVentanaEnEsperaTerminaElPrograma)
{
    Escenario e;
    QProcess proceso;
    Arrancar(proceso, QStringLiteral(ACTUALIZAR_PRUEBA), {e.Programa(), e.Firebird(), QStringLiteral("esperar")});
    ASSERT_TRUE(proceso.waitForStarted());
    // The run's messages are printed once it has ended.
    ASSERT_TRUE(proceso.waitForReadyRead(60000));
    EXPECT_TRUE(proceso.readAllStandardOutput().contains("Fin del proceso de actualizaci"));
    ASSERT_EQ(e.LineasResultado().size(), 2);
    ::kill(pid_t(proceso.processId()), SIGTERM);
    const Fin fin = EsperarFin(proceso);
    ASSERT_TRUE(fin.termino) << "the updater did not end by itself";
    EXPECT_EQ(fin.estado, QProcess::NormalExit);
    EXPECT_EQ(fin.codigo, 128 + SIGTERM);
    EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = Si"}));
    EXPECT_EQ(e.LineasLog().last(), QStringLiteral("Proceso de actualización interrumpido por la señal SIGTERM."));
    EXPECT_EQ(LeerBasePrueba(e.Base()).version, QStringLiteral("4.2"));
}

// The program itself, as a logout finds it: its window open, waiting for the
// click. It ends at once with a failed status and says so in its log.
TEST(Interrupcion, ElProgramaTomaLaSenalConSuVentanaAbierta)
{
    Escenario e;
    QProcess proceso;
    Arrancar(proceso, QStringLiteral(ACTUALIZAR), {}, {{QStringLiteral("ARVENDIA_PROGRAM_DIR"), e.Programa()}});
    ASSERT_TRUE(proceso.waitForStarted());
    // Its result file is begun once the window has been created.
    ASSERT_TRUE(Esperar(proceso, [&] { return e.LineasResultado() == QStringList{"[Actualización]"}; }))
        << proceso.readAll().toStdString();
    ::kill(pid_t(proceso.processId()), SIGTERM);
    const Fin fin = EsperarFin(proceso);
    ASSERT_TRUE(fin.termino) << "the updater did not end by itself";
    EXPECT_EQ(fin.estado, QProcess::NormalExit);
    EXPECT_EQ(fin.codigo, 128 + SIGTERM);
    EXPECT_EQ(e.LineasLog(), QStringList{QStringLiteral("Proceso de actualización interrumpido por la señal SIGTERM.")});
    EXPECT_EQ(e.LineasResultado(), QStringList{"[Actualización]"});
    EXPECT_EQ(LeerBasePrueba(e.Base()), ContenidoInicial(QStringLiteral("4.1"), 2000));
}

}  // namespace
