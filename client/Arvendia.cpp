// The catalog client: configuration, data modules, start-up updates and the
// main window, in the order the program has always started.

#include "Clases.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include "Application.h"
#include "MessageDlg.h"
#include "ZaqTraduccion.h"

#include <QApplication>

#include <cstdio>

namespace {

// Frees what the main block created, in reverse order, also on the way out
// after an error.
struct Programa {
    ~Programa()
    {
        delete dmescritura;
        dmescritura = nullptr;
        delete dmlectura;
        dmlectura = nullptr;
        delete dmprincipal;
        dmprincipal = nullptr;
        LiberarConfiguracion();
    }
};

// What ends the program before the main window exists: the platform's error
// box with the error's text, then a failed exit.
int terminarConError(const std::exception& e)
{
    Application().ShowException(e);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    CargarTraduccionQt(app);
    Programa programa;

    try {
        CrearConfiguracion();
    } catch (const std::exception& e) {
        return terminarConError(e);
    }

    Application().SetTitle(QStringLiteral("Catálogo KVZ 4.1"));
    try {
        dmprincipal = new Tdmprincipal();
        dmlectura = new Tdmlectura();
        dmescritura = new Tdmescritura();
    } catch (const std::exception& e) {
        return terminarConError(e);
    }

    // The start-up window (pending catalog updates) and the main window with
    // its message loop come here.
    std::fprintf(stderr, "Arvendia: base de datos conectada; la ventana principal todavía no está disponible.\n");
    return 0;
}
