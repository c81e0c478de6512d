#pragma once

#include "ZaqBaseForm.h"
#include "ZaqFormStorage.h"
#include "ZaqPlataforma.h"

#include <QString>

#include <functional>
#include <typeinfo>
#include <type_traits>

class IAccesoVentana;
class QEventLoop;
class QKeyEvent;

// What closing a window does once its close handler has run.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// The base window of both programs' windows: one life cycle for all of them.
//
// Creation. Windows are created through Crear<F>() (the opening operations do
// it): the constructors build the layout (a class per window, its .ui in
// forms/), then FormCreate runs once, after the whole layout exists. An error
// raised in FormCreate goes to the application's exception handling; the rest
// of that handler is skipped and the window is created all the same.
//
// Layouts of descendants. The base layout is an empty main window. A class
// built directly on it sets up either a QMainWindow form on the window itself
// (its central widget, menu bar, tool bars and status bar replace the empty
// ones) or a QWidget form on centralWidget(). The window's object name is the
// window's name (the layout's top-level name, e.g. "frmListadoPedidos"): the
// placement file and the help-context file use it.
//
// Opening. ExecuteModal<F>(owner) creates the window, sets Modal, runs
// InicializarForm, shows the window modally and releases it in every case.
// Windows with their own opening parameters write a static operation in the
// same pattern on top of Crear and EjecutarModal.
//
// Closing: Close() called
// while the window runs modally takes effect after the running handler
// returns; FormClose (with FinalizarForm) then decides. An error raised while
// closing is reported through the application's exception handling and the
// window stays open. A window with Modal set is released when it closes,
// otherwise hidden; either way it is freed once, after its modal run ended.
//
// A window running modally is application-modal and a dialog of the window
// that opened it (its owner, or else the window active when it opened): the
// window manager keeps it above its opener.
//
// Keys. The window sees every key before the focused control (key preview):
// Esc closes it when ExitWithEscape is on (while a grid's cell is being
// edited, Esc is the cell editor's: it cancels that edit), Enter moves to the next control
// when EnterToTab is on (except from push buttons and combo boxes), Enter on
// a focused push button presses it, F1 shows help. Labels show their texts
// as plain text, never as rich text. Nothing raised in a handler of this
// class crosses Qt's event dispatch.
class TfrmZaqForm : public TfrmZaqBaseForm {
    Q_OBJECT
public:
    explicit TfrmZaqForm(QWidget* AOwner = nullptr);
    ~TfrmZaqForm() override;

    // Creates a window of class F owned by AOwner (its parent: a window of its
    // own, centred over the owner) and runs its FormCreate. Never throws for
    // a failing FormCreate (see above); a failing constructor does throw.
    template <class F>
    static F* Crear(QWidget* AOwner)
    {
        static_assert(std::is_base_of_v<TfrmZaqForm, F>);
        F* f = new F(AOwner);
        DispararFormCreate(f);
        return f;
    }

    // Opens a window of class F modally and releases it: create, Modal :=
    // True, InicializarForm, modal run, release (also when a step fails; the
    // failure then continues to the caller).
    template <class F>
    static void ExecuteModal(QWidget* AOwner)
    {
        EjecutarModal(Crear<F>(AOwner));
    }

    // The same with an access object attached while the window is open:
    // AsignarAcceso after InicializarForm, RestaurarIdFormPadre before the
    // release.
    template <class F>
    static void ExecuteModal(QWidget* AOwner, IAccesoVentana* pAcceso)
    {
        EjecutarModal(Crear<F>(AOwner), {}, pAcceso);
    }

    // Brings the first open window whose class is exactly F (a descendant
    // does not count) to the front; otherwise creates one, shows it at once
    // without a modal run and runs InicializarForm. Modal stays False. This
    // program has no multi-document frame, so the child is a window of its
    // own. Answers the window.
    template <class F>
    static F* ExecuteMDIChild(QWidget* AOwner)
    {
        static_assert(std::is_base_of_v<TfrmZaqForm, F>);
        if (TfrmZaqForm* abierta = BuscarVentanaDeClase(typeid(F))) {
            abierta->TraerAlFrente();
            return static_cast<F*>(abierta);
        }
        F* f = Crear<F>(AOwner);
        static_cast<TfrmZaqForm*>(f)->MostrarComoHija();
        return f;
    }

    // Shows a window the caller created and keeps: Modal := True,
    // InicializarForm, then a modal run when pModal is True (a plain show
    // otherwise).
    void MostrarModal(bool pModal);

    // Closes the window (see the class comment for the modal rules). Outside a
    // modal run it closes at once: FormClose, then hide, free or minimise; an
    // error of FormClose then reaches the caller and the window stays.
    void Close();

    // True while the window runs modally and has not closed yet.
    bool EnEjecucionModal() const { return m_loop != nullptr && !m_terminando; }

    // Set by the opening operations: closing frees the window (True) or only
    // hides it (False).
    bool Modal = false;

    // Menu text under which the window would add itself to a menu (stored
    // trimmed). FormCreate resets it and the two switches below, so a
    // descendant sets them in its InicializarForm.
    QString AddToMenu() const { return FAddToMenu; }
    void SetAddToMenu(const QString& value) { FAddToMenu = value.trimmed(); }
    // Enter moves the focus to the next control.
    bool EnterToTab() const { return FEnterToTab; }
    void SetEnterToTab(bool value) { FEnterToTab = value; }
    // Esc closes the window.
    bool ExitWithEscape() const { return FExitWithEscape; }
    void SetExitWithEscape(bool value) { FExitWithEscape = value; }

    // The window's help file, filled by the help-context pass; empty when the
    // help-context file or the help file it names is missing.
    const QString& HelpFile() const { return FHelpFile; }
    void SetHelpFile(const QString& value) { FHelpFile = value; }

    // The help context of a control, an action or a window (0 when none).
    static int HelpContextDe(const QObject* componente);
    static void AsignarHelpContext(QObject* componente, int contexto);
    int HelpContext() const { return HelpContextDe(this); }

    // Shows help for a context: -3 search page, -2 index, -1 contents,
    // 0 default topic, any other value that topic. Only help files whose name
    // ends in lower-case "chm" show anything; those go to the help service.
    void MostrarAyuda(int contexto);
    // Gives the attached access object back the form id it had before
    // AsignarAcceso; nothing without one.
    void RestaurarIdFormPadre();
    // The help-context pass over the ".hid" file beside the program.
    void CargarAyuda();

    // The placement file of every window: the program's path with ".pos".
    static QString ArchivoPosiciones();

    // Event handlers bound by the layout. A descendant that declares one
    // replaces the base's and calls it as the inherited one where it must.
    // Runs once after the layout is complete (see Crear): caption prefixed
    // with the application title and " - ", the three switches reset, the
    // placement file named, the help-context pass.
    virtual void FormCreate(QObject* Sender);
    // Character keys before the focused control gets them; setting Key to the
    // null character swallows the key. Enter arrives as '\r'.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    // Every key before the focused control gets it (Qt key codes); setting
    // Key to 0 swallows the key. Base: Esc closes when ExitWithEscape is on
    // and no cell editor of a grid has the focus,
    // F1 shows the help of the focused control (or of the window).
    virtual void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    // Base: FinalizarForm, then Action := caFree when Modal, else caHide.
    // caNone keeps the window open.
    virtual void FormClose(QObject* Sender, TCloseAction& Action);
    // Help requests of the application's own help system: the base declines
    // them (CallHelp := False, answers False), so only ".chm" help shows.
    virtual bool FormHelp(quint16 Command, qintptr Data, bool& CallHelp);

protected:
    // ---- hooks, in the order the opening operations run them ----

    // Prepares the window before it is shown; runs after Modal (and, in the
    // dialogs, the preset result) and before the modal run. Base: AgregarAMenu
    // when AddToMenu is not empty, then detaches any access object.
    // Descendants override it and call the inherited one. May throw: the
    // opening operation then releases the window (running
    // DeshacerInicializacion first) and the failure reaches its caller.
    virtual void InicializarForm();
    // Clean-up when the window closes, run by FormClose. Empty in the base.
    // An error raised here keeps the window open and is reported.
    virtual void FinalizarForm();
    // Empty; never overridden.
    virtual void AgregarAMenu();
    // Attaches an access object (not owned) and switches its form id to this
    // window's (the class name less its first letter). Runs after
    // InicializarForm in the opening operations with an access object.
    virtual void AsignarAcceso(IAccesoVentana* pAcceso);
    // Runs when an opening operation releases the window because
    // InicializarForm or the modal run failed, before the release: undo what
    // InicializarForm started (a transaction, a record being edited). Empty
    // in the base. Errors raised here are dropped so that the original
    // failure reaches the caller.
    virtual void DeshacerInicializacion();

    // The opening life cycle on a window made by Crear: Modal := True; then,
    // with the release guaranteed: `antes` (the opener's own settings; may be
    // empty), InicializarForm, AsignarAcceso when pAcceso is given, the modal
    // run; RestaurarIdFormPadre (with pAcceso) and the release come last, also
    // when a step failed, and the failure then continues. Answers true when
    // the window outlived its run: it then stays valid until control returns
    // to the event loop, so the caller may read its result. Answers false
    // when the window was destroyed while running (its owner went first):
    // there is no result to read.
    static bool EjecutarModal(TfrmZaqForm* f, const std::function<void()>& antes = {},
                              IAccesoVentana* pAcceso = nullptr);

    // The unwinding every opening operation shares: runs `pasos` (from the
    // opener's settings up to and including the modal run) on a window made
    // by Crear. When a step fails: DeshacerInicializacion (its errors
    // dropped), RestaurarIdFormPadre (with pAcceso) and the release, then the
    // failure continues. Otherwise RestaurarIdFormPadre (with pAcceso) and the
    // release. Answers false, releasing nothing, when the window was destroyed
    // while running; the caller then has no result to read.
    static bool EjecutarYLiberar(TfrmZaqForm* f, IAccesoVentana* pAcceso, const std::function<void()>& pasos);

    // Binds `senal` of `emisor` to the handler `manejador` of this window
    // (W, the class that declares it), called with `emisor` as Sender through
    // the guard, so that nothing it throws crosses Qt's event dispatch.
    template <class W, class E, class Senal>
    void EnlazarManejador(E* emisor, Senal senal, void (W::*manejador)(QObject*))
    {
        static_assert(std::is_base_of_v<TfrmZaqForm, W>);
        connect(emisor, senal, this, [this, emisor, manejador] {
            zaq::Protegido(this, [&] { (static_cast<W*>(this)->*manejador)(emisor); });
        });
    }

    // Shows the window modally and waits until it closes.
    void ShowModal();
    // Schedules the deferred free (once).
    void Liberar();

    // The placement component: restores when first shown, saves on close.
    TFormStorage FSavePosition;
    IAccesoVentana* FAccesoUsr = nullptr;
    int FIdFormPadre = 0;

    // Runs each time the window has become visible through show() (not when
    // it comes back from being minimised), once it is on screen: a message
    // raised here appears over the window. Empty in the base.
    virtual void AlMostrarse();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

public:
    void setVisible(bool visible) override;

protected:

private:
    static void DispararFormCreate(TfrmZaqForm* f);
    static TfrmZaqForm* BuscarVentanaDeClase(const std::type_info& clase);
    void TraerAlFrente();
    void MostrarComoHija();
    bool ProcesarTecla(QObject* receptor, QKeyEvent* event);
    // Enter that the window's handlers let through, on a push button: the
    // button is pressed and the key goes no further. False for any other
    // receiver.
    bool PulsarBotonConFoco(QObject* receptor, const QKeyEvent* event);
    void CerrarAhora();
    void ProcesarCierrePendiente();
    void AplicarAccionDeCierre(TCloseAction accion);
    void PrepararComoDialogo();
    // Before its first placement a window widens, within its screen, so that
    // its title bar shows the whole caption and, when it may be resized, its
    // grids show their columns.
    void AjustarAnchoInicial();
    int AnchoParaTitulo() const;

    QString FAddToMenu;
    bool FEnterToTab = false;
    bool FExitWithEscape = false;
    QString FHelpFile;

    QEventLoop* m_loop = nullptr;
    bool m_cierrePendiente = false;
    bool m_terminando = false;
    bool m_liberarAlTerminar = false;
    bool m_liberada = false;
    bool m_colocacionRestaurada = false;
};
