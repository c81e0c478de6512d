#include "TfrmActualizarBaseDatos.h"

#include "Application.h"
#include "GuardedApplication.h"
#include "ProgramFolder.h"
#include "TerminationSignals.h"

int main(int argc, char** argv)
{
    // Before any library starts a thread: the termination signals are taken
    // by the window's own thread only, never by the database engine's
    // handlers.
    TerminationSignals::BloquearEnElProceso();
    GuardedApplication app(argc, argv);
    Application().SetTitle(QStringLiteral("Actualizador de base de datos"));
    TfrmActualizarBaseDatos ventana(os::ProgramFolder(), UbicacionFirebird::DelSistema());
    if (!ventana.FormCreate())
        return 0;
    ventana.show();
    return app.exec();
}
