#pragma once

#include "ZaqConfigComponentes.h"
#include "ZaqForm.h"

#include <exception>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class TIBDatabase;
class TZaqStatusBar;

// The base of the application's main window: menu, tool bar, status bar with
// title and version, the Help / About / Exit actions, and the application-wide
// exception handler that turns Firebird constraint violations into readable
// Spanish messages ("DiccioErrores.ini" beside the program, or the table
// DICCIO_ERROR through the error dictionary when that file is absent).
//
// The first main window created is the application's main window: closing it
// ends the program. A descendant's layout is a QWidget form set up on
// centralWidget(); it adds its actions to the menus and the tool bar here.
class TfrmZaqMainSinFondo : public TfrmZaqForm {
    Q_OBJECT
public:
    explicit TfrmZaqMainSinFondo(QWidget* AOwner = nullptr);
    ~TfrmZaqMainSinFondo() override;

    // The program's file version text ("Versión 1.0" until FormCreate sets it).
    const QString& Version() const { return FVersion; }
    void SetVersion(const QString& value) { FVersion = value; }
    // The constraint-message file's name, "DiccioErrores.ini".
    QString NombreDiccio() const { return getNombreDiccionario(); }

    // Creation, in order: the localizer's file, ConfigurarExcepciones (from
    // here on errors reach Excepciones), second status panel := the
    // application title, Version and third panel := "Versión " + version,
    // InicializarPrincipal, then the base window's FormCreate. An error skips
    // the remaining steps; the window opens all the same.
    void FormCreate(QObject* Sender) override;

    // MostrarAyuda with context 0 (the help file's default topic).
    virtual void acContenidoExecute(QObject* Sender);
    // Opens the framework's about box with this window as owner.
    virtual void acAcercaDeExecute(QObject* Sender);
    // Closes the window, which ends the program.
    virtual void acSalirExecute(QObject* Sender);

    // The application's exception event, decided afresh for each exception:
    // with "DiccioErrores.ini" beside the program, the constraint-message list
    // (MostrarMensajeRestriccion); without it, the error dictionary on
    // GetBaseDiccionario. Anything they do not take gets the standard error
    // box.
    void Excepciones(QObject* Sender, const std::exception& E);

protected:
    // Loads the constraint messages once (when the file exists now) and
    // installs Excepciones as the application's exception event.
    virtual void ConfigurarExcepciones();
    // Empty in the base; the program's main windows override it. Runs inside
    // FormCreate, before the base window's caption, placement and help steps.
    virtual void InicializarPrincipal();
    // The connection holding DICCIO_ERROR; none in the base.
    virtual TIBDatabase* GetBaseDiccionario();
    // "DiccioErrores.ini".
    virtual QString getNombreDiccionario() const;

    QString FVersion = QStringLiteral("Versión 1.0");

    QMenuBar* mm = nullptr;
    QToolBar* tob = nullptr;
    TZaqStatusBar* StatusBar = nullptr;
    QMenu* mmiAdministracion = nullptr; // "&Archivo"
    QMenu* Configuracin1 = nullptr;     // "&Configuración"
    QMenu* mmiAyuda = nullptr;          // "A&yuda"
    QAction* N1 = nullptr;              // the separator above "&Salir"
    QAction* acSalir = nullptr;
    QAction* acContenido = nullptr;
    QAction* acAcercaDe = nullptr;
    QAction* acConfiguracion = nullptr;
    TcxLocalizer cxLocalizer;
};
