// The updater as a child process for the interruption tests: the program's
// own window (offscreen) with the message boxes recorded and printed.
//
//   actualizar_prueba <program folder> <Firebird folder> iniciar|actualizar
//
// "iniciar" only starts the program (which puts right an interrupted run);
// "actualizar" also clicks the button once. ACTUALIZAR_PRUEBA_DETENER cuts the
// run short at a named step.
#include "TfrmActualizarBaseDatos.h"

#include "Application.h"
#include "GuardedApplication.h"
#include "MessageRecorder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    GuardedApplication app(argc, argv);
    Application().SetTitle(QStringLiteral("Actualizador de base de datos"));
    MessageRecorder mensajes;
    int resultado = 0;
    {
        TfrmActualizarBaseDatos ventana(QString::fromLocal8Bit(argv[1]),
                                        UbicacionFirebird(QStringLiteral("/no-existe"), QString::fromLocal8Bit(argv[2])));
        if (ventana.FormCreate()) {
            if (qstrcmp(argv[3], "actualizar") == 0)
                ventana.Run().btRealizarActualizacionClick();
            ventana.close();
        } else {
            resultado = 3;
        }
    }
    for (const QString& texto : mensajes.Texts())
        std::printf("%s\n", texto.toUtf8().constData());
    return resultado;
}
