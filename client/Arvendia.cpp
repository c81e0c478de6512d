// The catalog client: configuration, data modules, start-up updates and the
// main window, in the order the program has always started.

#include "Clases.h"
#include "ModulosDeDatos.h"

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
        LiberarModulosDeDatos();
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
        CrearModulosDeDatos();
    } catch (const std::exception& e) {
        return terminarConError(e);
    }

    // The start-up window (pending catalog updates) and the main window with
    // its message loop come here.
    std::fprintf(stderr, "Arvendia: base de datos conectada; la ventana principal todavía no está disponible.\n");
    return 0;
}
