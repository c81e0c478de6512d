// The start of the real program: a second updater is told by the program
// folder's lock, and a file that cannot be written by its name and the
// reason, never as a second updater. Files that the program's user cannot
// write are made so by their permission bits; as root, whom no permission
// stops, the program then runs as the user nobody (setpriv), so that the
// system refuses it as it refuses any other user.
#include "Instalacion.h"
#include "Proceso.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kOtraInstancia = QStringLiteral("Ya se tiene una instancia abierta del módulo actualizar.");
// The files' bytes: ISO8859_1 with CR LF line ends.
QByteArray Bytes(const QStringList& lineas)
{
    return (lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}
const QByteArray kResultadoAnterior = Bytes({QStringLiteral("[Actualización]"), QStringLiteral("Exitoso = Si")});
const QByteArray kLogAnterior = Bytes({QStringLiteral("Restableciendo la base de datos actualizada")});

// `Actualizar` from the installation's program folder, as a user that the
// permission bits stop.
void ArrancarActualizar(QProcess& proceso, const Instalacion& inst)
{
    QString programa = QStringLiteral(ACTUALIZAR);
    QStringList argumentos;
    if (::geteuid() == 0) {
        argumentos = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                      QStringLiteral("--"), programa};
        programa = QStringLiteral("setpriv");
    }
    Arrancar(proceso, programa, argumentos, {{QStringLiteral("ARVENDIA_PROGRAM_DIR"), inst.Programa()}});
}

void Permisos(const QString& ruta, mode_t modo)
{
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), modo), 0) << ruta.toStdString();
}

// An installation whose every folder the program's user may enter, with the
// result and the log of an earlier run that succeeded.
struct Escenario : Instalacion {
    Escenario()
    {
        Permisos(dir.path(), 0755);
        Escribir(Temp() + QStringLiteral("Actualización.ini"), kResultadoAnterior);
        Escribir(Programa() + QStringLiteral("Log Actualización.txt"), kLogAnterior);
    }
    QString Log() const { return Programa() + QStringLiteral("Log Actualización.txt"); }
    QString Resultado() const { return Temp() + QStringLiteral("Actualización.ini"); }
};

// A file's bytes; nullopt when it is no file (missing, or a folder).
std::optional<QByteArray> Archivo(const QString& ruta)
{
    if (!QFileInfo(ruta).isFile())
        return std::nullopt;
    return Instalacion::Leer(ruta);
}

QString Razon(int codigo)
{
    return QString::fromLocal8Bit(std::strerror(codigo));
}

// A file that cannot be written ends the program with its name and why, in
// Spanish; the result file, where it can be written, says the start did not
// succeed, and an earlier result that cannot be written is removed where its
// folder allows, or else the message says that it is still there. The log,
// where it can be written, says why too.
TEST(Arranque, UnArchivoQueNoSePuedeEscribirSeNombraConSuRazon)
{
    enum class Resultado {
        Fallido,   // "[Actualización]", "Exitoso = No"
        Ninguno,   // no file: the earlier one is gone, or a folder stands there
        Anterior,  // the earlier run's, which could not be removed
    };
    struct Caso {
        const char* nombre;
        std::function<void(Escenario&)> preparar;
        std::function<QStringList(const Escenario&)> mensaje;  // its lines
        Resultado resultado;
        int razonEnLog;  // the code whose system text the log adds to the message; 0: no log
    };
    const auto noPuede = [](const QString& ruta, const char* razon) {
        return QStringLiteral("No se puede escribir el archivo ") + ruta + QStringLiteral(": ") + QString::fromUtf8(razon)
            + QLatin1Char('.');
    };
    const Caso casos[] = {
        {"el log es una carpeta",
         [](Escenario& e) {
             QFile::remove(e.Log());
             ASSERT_TRUE(QDir().mkpath(e.Log()));
             Permisos(e.Programa(), 0777);
             Permisos(e.Temp(), 0777);
             Permisos(e.Resultado(), 0666);
         },
         [&](const Escenario& e) { return QStringList{noPuede(e.Log(), "es una carpeta")}; }, Resultado::Fallido, 0},
        {"el resultado es una carpeta",
         [](Escenario& e) {
             QFile::remove(e.Resultado());
             ASSERT_TRUE(QDir().mkpath(e.Resultado()));
             Permisos(e.Programa(), 0777);
             Permisos(e.Log(), 0666);
         },
         [&](const Escenario& e) { return QStringList{noPuede(e.Resultado(), "es una carpeta")}; }, Resultado::Ninguno,
         EISDIR},
        {"falta la carpeta Temp",
         [](Escenario& e) {
             QDir(e.Temp()).removeRecursively();
             Permisos(e.Programa(), 0777);
             Permisos(e.Log(), 0666);
         },
         [&](const Escenario& e) { return QStringList{noPuede(e.Resultado(), "no existe")}; }, Resultado::Ninguno, ENOENT},
        {"carpeta del programa de sólo lectura",
         [](Escenario& e) {
             Permisos(e.Log(), 0444);
             Permisos(e.Resultado(), 0444);
             Permisos(e.Temp(), 0555);
             Permisos(e.Programa(), 0555);
         },
         [&](const Escenario& e) {
             return QStringList{noPuede(e.Log(), "no tiene permiso para usarlo"),
                                noPuede(e.Resultado(), "no tiene permiso para usarlo"),
                                QStringLiteral("El archivo ") + e.Resultado()
                                    + QStringLiteral(" conserva el resultado de una actualización anterior.")};
         },
         Resultado::Anterior, 0},
        {"resultado de otro usuario",
         [](Escenario& e) {
             Permisos(e.Resultado(), 0444);
             Permisos(e.Temp(), 0777);
             Permisos(e.Programa(), 0777);
             Permisos(e.Log(), 0666);
         },
         [&](const Escenario& e) { return QStringList{noPuede(e.Resultado(), "no tiene permiso para usarlo")}; },
         Resultado::Ninguno, EACCES},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Escenario e;
        caso.preparar(e);
        QProcess proceso;
        ArrancarActualizar(proceso, e);
        const Fin fin = EsperarFin(proceso, 60000);
        const QString mensajes = QString::fromUtf8(proceso.readAllStandardError());
        ASSERT_TRUE(fin.termino) << "the updater did not end by itself";
        EXPECT_EQ(fin.codigo, 0) << mensajes.toStdString();
        const QStringList mensaje = caso.mensaje(e);
        EXPECT_TRUE(mensajes.contains(mensaje.join(QLatin1Char('\n')))) << mensajes.toStdString();
        EXPECT_FALSE(mensajes.contains(kOtraInstancia));

        const std::optional<QByteArray> resultado = Archivo(e.Resultado());
        switch (caso.resultado) {
        case Resultado::Fallido:
            EXPECT_EQ(resultado, Bytes({QStringLiteral("[Actualización]"), QStringLiteral("Exitoso = No")}));
            break;
        case Resultado::Ninguno:
            // Nobody takes the earlier run's outcome for this one.
            EXPECT_EQ(resultado, std::nullopt);
            break;
        case Resultado::Anterior:
            // Nothing could be written nor removed: the message said so.
            EXPECT_EQ(resultado, kResultadoAnterior);
            EXPECT_EQ(Archivo(e.Log()), kLogAnterior);
            break;
        }
        if (caso.razonEnLog != 0) {
            EXPECT_EQ(Archivo(e.Log()),
                      Bytes({mensaje.first() + QStringLiteral(" (") + Razon(caso.razonEnLog) + QLatin1Char(')')}));
        }
    }
}

// A second updater started while one runs from the same folder says so and
// ends, touching nothing of the first one's.
TEST(Arranque, UnaSegundaInstanciaSeReconocePorElBloqueo)
{
    Escenario e;
    // Both may write everything: only the lock can stop the second.
    Permisos(e.Programa(), 0777);
    Permisos(e.Temp(), 0777);
    Permisos(e.Log(), 0666);
    Permisos(e.Resultado(), 0666);
    QProcess primero;
    ArrancarActualizar(primero, e);
    ASSERT_TRUE(primero.waitForStarted());
    const QByteArray iniciado = Bytes({QStringLiteral("[Actualización]")});
    ASSERT_TRUE(Esperar(primero, [&] { return Instalacion::Leer(e.Resultado()) == iniciado; }))
        << primero.readAllStandardError().toStdString();
    const QByteArray logDelPrimero = Instalacion::Leer(e.Log());

    QProcess segundo;
    ArrancarActualizar(segundo, e);
    const Fin fin = EsperarFin(segundo, 60000);
    const QString mensajes = QString::fromUtf8(segundo.readAllStandardError());
    ASSERT_TRUE(fin.termino) << "the second updater did not end by itself";
    EXPECT_EQ(fin.codigo, 0);
    EXPECT_TRUE(mensajes.contains(kOtraInstancia)) << mensajes.toStdString();
    EXPECT_EQ(Instalacion::Leer(e.Resultado()), iniciado);
    EXPECT_EQ(Instalacion::Leer(e.Log()), logDelPrimero);
    EXPECT_EQ(primero.state(), QProcess::Running);

    ::kill(pid_t(primero.processId()), SIGTERM);
    const Fin finDelPrimero = EsperarFin(primero);
    ASSERT_TRUE(finDelPrimero.termino);
    EXPECT_EQ(finDelPrimero.codigo, 128 + SIGTERM);
}

// A run refused before the copy says why in the log as well as in its box
// (the program's window, run by the test's own driver).
TEST(Arranque, UnaCorridaRechazadaDiceSuRazonEnElLog)
{
    Escenario e;
    QProcess proceso;
    Arrancar(proceso, QStringLiteral(ACTUALIZAR_PRUEBA), {e.Programa(), e.Firebird(), QStringLiteral("actualizar")});
    ASSERT_TRUE(proceso.waitForFinished(60000));
    const QString sinConfiguracion =
        QStringLiteral("El archivo de configuración de actualización no se encuentra en la ubicación especificada");
    EXPECT_TRUE(QString::fromUtf8(proceso.readAllStandardOutput()).contains(sinConfiguracion));
    EXPECT_EQ(e.LineasLog(),
              (QStringList{QStringLiteral("Obteniendo lista de bases de datos a actualizar"), sinConfiguracion}));
    EXPECT_EQ(e.LineasResultado(), (QStringList{"[Actualización]", "Exitoso = No"}));
}

}  // namespace
