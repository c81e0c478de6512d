// The updater as a child process for the interruption tests: the program's
// own window (offscreen) with the message boxes recorded and printed.
//
//   actualizar_prueba <program folder> <Firebird folder> iniciar|actualizar|esperar
//
// "iniciar" only starts the program (which puts right an interrupted run);
// "actualizar" also clicks the button once; "esperar" clicks it once and then
// stays open, like the program, until its window closes or a signal ends it.
// ACTUALIZAR_PRUEBA_DETENER cuts the run short at a named step,
// ACTUALIZAR_PRUEBA_PAUSA holds it there.
#include "TfrmActualizarBaseDatos.h"

#include "Application.h"
#include "GuardedApplication.h"
#include "MessageRecorder.h"
#include "TerminationSignals.h"

#include <QPushButton>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    TerminationSignals::BloquearEnElProceso();
    GuardedApplication app(argc, argv);
    Application().SetTitle(QStringLiteral("Actualizador de base de datos"));
    MessageRecorder mensajes;
    int resultado = 0;
    {
        TfrmActualizarBaseDatos ventana(QString::fromLocal8Bit(argv[1]),
                                        UbicacionFirebird(QStringLiteral("/no-existe"), QString::fromLocal8Bit(argv[2])));
        if (ventana.FormCreate()) {
            ventana.show();
            if (qstrcmp(argv[3], "iniciar") != 0)
                ventana.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            if (qstrcmp(argv[3], "esperar") == 0) {
                for (const QString& texto : mensajes.Texts())
                    std::printf("%s\n", texto.toUtf8().constData());
                std::fflush(stdout);
                mensajes.Clear();
                resultado = app.exec();
            }
            ventana.close();
        } else {
            resultado = 3;
        }
    }
    for (const QString& texto : mensajes.Texts())
        std::printf("%s\n", texto.toUtf8().constData());
    return resultado;
}
