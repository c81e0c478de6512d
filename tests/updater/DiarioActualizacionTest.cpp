/*
 * Table-driven test of what RecuperarActualizacionInterrumpida does with the journal an
 * interrupted run left behind. Each case places named files in a fresh data folder and writes a
 * journal with a phase, the database, backup and working-file paths, and an expected backup size.
 * It then runs the recovery with the real file operations. It checks the returned result, the full
 * listing of the folder (names and contents, sorted by name), whether the journal still exists
 * and, for Imposible, that the message names both the backup and the working file. A final check
 * shows that with no journal written the result is Nada.
 */
#include "DiarioActualizacion.h"
#include "Instalacion.h"

#include <gtest/gtest.h>

namespace {

// What the start does with the journal of an interrupted run, by the state the
// files were left in. Nothing but the unfinished copy and the journal is ever
// removed.
TEST(RecuperarActualizacionInterrumpida, SegunLoQueQuedoEnDisco)
{
    struct Caso {
        const char* nombre;
        const char* fase;
        QStringList archivos;  // in the data folder: name=content
        // The backup counts as complete only at this size: "copia" is 5 bytes and passes, while
        // "cop" is 3 and makes the case Imposible; -1 goes with the copy phase, in which the base
        // itself is gone.
        qint64 tamanoBackup;
        Recuperacion::Resultado resultado;
        QStringList despues;   // name=content afterwards
        bool diarioQueda;
    };
    using R = Recuperacion::Resultado;
    // Reading the table: when the base still has its name the result is Limpia and only the hidden
    // .part leftover goes. When the base is missing and the backup is whole, the backup takes the
    // base's name and the working file is renamed to ".interrumpida", or to ".interrumpida.2" when
    // that name is already taken.
    const Caso casos[] = {
        {"la base tiene su nombre", "trabajo", {"C.fdb=base", "BK_C.fdb=copia", ".BK_C.fdb.x1.part=resto"}, 5, R::Limpia,
         {"BK_C.fdb=copia", "C.fdb=base"}, false},
        {"cortada en los scripts", "trabajo", {"BK_C.fdb=copia", "ACT_C.fdb=trabajo"}, 5, R::Restaurada,
         {"ACT_C.fdb.interrumpida=trabajo", "C.fdb=copia"}, false},
        {"ya había un apartado", "trabajo",
         {"BK_C.fdb=copia", "ACT_C.fdb=trabajo", "ACT_C.fdb.interrumpida=antes"}, 5, R::Restaurada,
         {"ACT_C.fdb.interrumpida=antes", "ACT_C.fdb.interrumpida.2=trabajo", "C.fdb=copia"}, false},
        {"copia incompleta", "trabajo", {"BK_C.fdb=cop", "ACT_C.fdb=trabajo"}, 5, R::Imposible,
         {"ACT_C.fdb=trabajo", "BK_C.fdb=cop"}, true},
        {"sin copia", "trabajo", {"ACT_C.fdb=trabajo"}, 5, R::Imposible, {"ACT_C.fdb=trabajo"}, true},
        {"la base desapareció durante la copia", "copia", {"BK_C.fdb=copia"}, -1, R::Imposible, {"BK_C.fdb=copia"}, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Instalacion inst;
        for (const QString& archivo : caso.archivos)
            Instalacion::Escribir(inst.Datos() + archivo.section('=', 0, 0), archivo.section('=', 1).toUtf8());
        DiarioActualizacion diario(inst.Temp() + QStringLiteral("diario"));
        EstadoDiario estado;
        estado.Fase = QString::fromLatin1(caso.fase);
        estado.Base = inst.Datos() + QStringLiteral("C.fdb");
        estado.Backup = inst.Datos() + QStringLiteral("BK_C.fdb");
        estado.Trabajo = inst.Datos() + QStringLiteral("ACT_C.fdb");
        estado.TamanoBackup = caso.tamanoBackup;
        // The journal is written before recovery runs, as an interrupted run would leave it.
        diario.Escribir(estado);

        const Recuperacion r = RecuperarActualizacionInterrumpida(diario, inst.archivosReales);

        EXPECT_EQ(r.resultado, caso.resultado);
        QStringList despues;
        // QDir::Hidden is needed for dot-prefixed files such as ".BK_C.fdb.x1.part" to be listed;
        // name order matches the order of the expected lists.
        for (const QString& nombre : QDir(inst.Datos()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            despues << nombre + QLatin1Char('=') + QString::fromUtf8(Instalacion::Leer(inst.Datos() + nombre));
        EXPECT_EQ(despues, caso.despues);
        // The journal is removed only when recovery could finish; Imposible cases keep it for the
        // next start.
        EXPECT_EQ(QFile::exists(diario.Ruta()), caso.diarioQueda);
        if (caso.resultado == R::Imposible) {
            EXPECT_TRUE(r.mensaje.contains(estado.Backup));
            EXPECT_TRUE(r.mensaje.contains(estado.Trabajo));
        }
    }
    // A fresh installation whose journal path has never been written.
    Instalacion inst;
    DiarioActualizacion sinDiario(inst.Temp() + QStringLiteral("diario"));
    EXPECT_EQ(RecuperarActualizacionInterrumpida(sinDiario, inst.archivosReales).resultado, R::Nada);
}

}  // namespace
