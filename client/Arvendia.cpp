// The catalog client: configuration, data modules, start-up updates and the
// main window, in the order the program has always started.

#include "Clases.h"
#include "ModulosDeDatos.h"

#include "BannerWeb.h"
#include "Fmaincliente.h"
#include "FSplashActualizacion.h"
#include "ListadoArticulos.h"
#include "ControlActualizaciones.h"
#include "RecursosCliente.h"
#include "VentanasConfiguracion.h"
#include "VentanasPedidos.h"

#include "Application.h"
#include "GuardedApplication.h"
#include "IBDatabase.h"
#include "MessageDlg.h"
#include "TerminationSignals.h"
#include "ZaqTraduccion.h"

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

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

// For checking the program by eye without a person at the screen: with
// ARVENDIA_CAPTURA naming a PNG file, the main window is drawn into that file
// once it shows, and the program ends.
void capturarYSalirSiSePide(QWidget* ventana)
{
    const QString archivo = qEnvironmentVariable("ARVENDIA_CAPTURA");
    if (archivo.isEmpty())
        return;
    QTimer::singleShot(1000, ventana, [ventana, archivo] {
        ventana->grab().save(archivo);
        QCoreApplication::exit(0);
    });
}

// SIGTERM or SIGINT (a logout, Ctrl+C): whatever window or step is running,
// open transactions are rolled back, the connections detach and the program
// ends at once, with the status of a program ended by that signal; nothing
// half-done is committed on the way out.
[[noreturn]] void terminarPorSenal(int senal)
{
    TIBDatabase::RollbackAndCloseAll();
    std::fflush(nullptr);
    std::_Exit(128 + senal);
}

// How long the window thread has to end the program by itself, and then to
// end it once its waits on a database server have been cut.
constexpr std::chrono::seconds kGraciaParaTerminar{2};

// On the signals' own thread, at once: the window thread may be inside a
// call that waits on a stalled database server, or roll back on one on its
// way out. If the program has not ended after a moment, every wait on a
// server is cut; if it still has not, the process ends from here (the
// server drops whatever was left uncommitted).
void vigilarTerminacion(int senal)
{
    static std::atomic<bool> vigilando{false};
    if (vigilando.exchange(true))
        return;
    std::thread([senal] {
        std::this_thread::sleep_for(kGraciaParaTerminar);
        TIBDatabase::AbortServerCalls();
        std::this_thread::sleep_for(kGraciaParaTerminar);
        std::_Exit(128 + senal);
    }).detach();
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any library starts a thread: the termination signals are taken
    // by one thread of ours only.
    TerminationSignals::BloquearEnElProceso();
    PrepararBannerWeb();
    GuardedApplication app(argc, argv);
    CargarTraduccionQt(app);
    TerminationSignals senales(terminarPorSenal, nullptr, vigilarTerminacion);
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

    RegistrarVentanasCatalogo();
    RegistrarVentanasArticulos();
    RegistrarVentanasConfiguracion();
    RegistrarVentanasPedidos();
    RegistrarVentanasActualizacion();
    InstalarBannerWeb();

    // The start-up window applies the pending catalog updates before the
    // main window exists; it stays until the message loop ends. Its own
    // errors are shown there; what escapes it ends the program.
    std::unique_ptr<TfrmSplashActualizacion> inicio(TfrmZaqForm::Crear<TfrmSplashActualizacion>(nullptr));
    inicio->show();
    try {
        inicio->Inicializar();
    } catch (const EAbort&) {
        return 1;
    } catch (const std::exception& e) {
        return terminarConError(e);
    }

    // The main window goes before the data modules it works with.
    std::unique_ptr<TfrmMainClientes> principal(TfrmZaqForm::Crear<TfrmMainClientes>(nullptr));
    principal->show();
    inicio->hide();
    capturarYSalirSiSePide(principal.get());
    return app.exec();
}
