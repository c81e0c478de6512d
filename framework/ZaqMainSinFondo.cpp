/*
 * Builds the main window from its designer form, connects its three actions, and on FormCreate
 * installs an application-wide exception handler that sends each error to the constraint-message
 * list or to the error dictionary. A file-level pointer records which window installed the
 * handler, so only that window removes it when destroyed. The first such window created becomes
 * the application's main window.
 */
#include "ZaqMainSinFondo.h"

#include "Diccionario.h"
#include "ZaqAcercaDeForm.h"
#include "ZaqBitBtn.h"
#include "ZaqMensajesError.h"
#include "ZaqPlataforma.h"
#include "ZaqStatusBar.h"
#include "ZaqVersion.h"
#include "ui_ZaqMainSinFondo.h"

#include "Application.h"
#include "ProgramFolder.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {
// The main window whose Excepciones is the application's exception event.
TfrmZaqMainSinFondo* manejadorInstalado = nullptr;
} // namespace

TfrmZaqMainSinFondo::TfrmZaqMainSinFondo(QWidget* AOwner)
    : TfrmZaqForm(AOwner)
{
    ZaqInicializarRecursos();
    // The generated form object is local, but setupUi parents its widgets to this window, so the
    // pointers copied below stay valid after it goes out of scope.
    Ui::TfrmZaqMainSinFondo ui;
    ui.setupUi(this);
    mm = ui.mm;
    tob = ui.tob;
    StatusBar = ui.StatusBar;
    mmiAdministracion = ui.mmiAdministracion;
    Configuracin1 = ui.Configuracin1;
    mmiAyuda = ui.mmiAyuda;
    acSalir = ui.acSalir;
    acContenido = ui.acContenido;
    acAcercaDe = ui.acAcercaDe;
    acConfiguracion = ui.acConfiguracion;
    const auto acciones = mmiAdministracion->actions();
    // N1 is the first separator of the Archivo menu; if the menu has none, N1 stays null.
    for (QAction* accion : acciones) {
        if (accion->isSeparator()) {
            N1 = accion;
            N1->setObjectName(QStringLiteral("N1"));
            break;
        }
    }
    StatusBar->EstablecerPaneles({350, 300, 100});

    EnlazarManejador(acSalir, &QAction::triggered, &TfrmZaqMainSinFondo::acSalirExecute);
    EnlazarManejador(acContenido, &QAction::triggered, &TfrmZaqMainSinFondo::acContenidoExecute);
    EnlazarManejador(acAcercaDe, &QAction::triggered, &TfrmZaqMainSinFondo::acAcercaDeExecute);

    if (!zaq::VentanaPrincipal())
        zaq::EstablecerVentanaPrincipal(this);
}

TfrmZaqMainSinFondo::~TfrmZaqMainSinFondo()
{
    // The installed lambda captures this, so the handler is cleared before the window dies; a
    // handler installed later by another window is left in place.
    if (manejadorInstalado == this) {
        Application().SetOnException({});
        manejadorInstalado = nullptr;
    }
    if (zaq::EsVentanaPrincipal(this))
        zaq::EstablecerVentanaPrincipal(nullptr);
}

void TfrmZaqMainSinFondo::FormCreate(QObject* Sender)
{
    TConfigDevExp::CargarRecursos(cxLocalizer);
    ConfigurarExcepciones();
    StatusBar->SetTextoPanel(1, Application().Title());
    FVersion = ZaqFileVersion();
    StatusBar->SetTextoPanel(2, QStringLiteral("Versión ") + FVersion);
    InicializarPrincipal();
    TfrmZaqForm::FormCreate(Sender);
}

void TfrmZaqMainSinFondo::ConfigurarExcepciones()
{
    const QString ruta = os::ProgramFolder() + NombreDiccio();
    if (QFileInfo(ruta).isFile())
        CargarRestricciones(ruta);
    // Replaces any earlier handler; manejadorInstalado then names this window for the destructor's
    // check.
    Application().SetOnException([this](const std::exception& E) { Excepciones(this, E); });
    manejadorInstalado = this;
}

void TfrmZaqMainSinFondo::Excepciones(QObject*, const std::exception& E)
{
    const QString ruta = os::ProgramFolder() + NombreDiccio();
    // The file is checked again for each exception, so its presence now decides the route, even
    // though the list itself was loaded only once at start-up.
    if (QFileInfo(ruta).isFile()) {
        if (!MostrarMensajeRestriccion(E))
            Application().ShowException(E);
        return;
    }
    Diccionario().SetIBDConeccion(GetBaseDiccionario());
    if (!Diccionario().MostrarMensajeIB(E))
        Application().ShowException(E);
}

void TfrmZaqMainSinFondo::InicializarPrincipal()
{
}

TIBDatabase* TfrmZaqMainSinFondo::GetBaseDiccionario()
{
    return nullptr;
}

QString TfrmZaqMainSinFondo::getNombreDiccionario() const
{
    return QStringLiteral("DiccioErrores.ini");
}

void TfrmZaqMainSinFondo::acContenidoExecute(QObject*)
{
    MostrarAyuda(0);
}

void TfrmZaqMainSinFondo::acAcercaDeExecute(QObject*)
{
    TfrmZaqForm::ExecuteModal<TfrmZaqAcercaDe>(this);
}

void TfrmZaqMainSinFondo::acSalirExecute(QObject*)
{
    Close();
}
