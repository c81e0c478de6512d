#include "TfrmActualizarBaseDatos.h"

#include "Application.h"
#include "GuardedApplication.h"
#include "ProgramFolder.h"

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    Application().SetTitle(QStringLiteral("Actualizador de base de datos"));
    TfrmActualizarBaseDatos ventana(os::ProgramFolder(), UbicacionFirebird::DelSistema());
    if (!ventana.FormCreate())
        return 0;
    ventana.show();
    return app.exec();
}
