/*
 * Exercises the form base class TfrmZaqForm through VentanaPrueba, a subclass that appends each
 * life-cycle step to the shared static list pasos and that the static ConfigPrueba can make throw
 * or switch Esc on. Most tests queue callbacks with Luego before a blocking ExecuteModal call.
 * Those callbacks reach the open window through the static pointer ultima, act on it, close it,
 * and may queue one more callback to record what happened. SetUp resets the configuration and the
 * step list, and table-driven tests reset them again for each case, because the statics outlive
 * any single window. Expected step lists are compared whole, so the order of the hooks is part of
 * what is checked.
 */
#include "FrameworkFixture.h"

#include "ZaqAyuda.h"
#include "ZaqBitBtn.h"
#include "ZaqForm.h"
#include "ZaqTraduccion.h"

#include "Exception.h"
#include "IniFile.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QWindow>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// Settings read by VentanaPrueba. A value-initialized instance means no failures and no Esc, which
// is what SetUp and each case restore with `= {}`.
struct ConfigPrueba {
    bool fallaInicializar = false;
    // Counts down once for each FinalizarForm call that throws, so 1 makes the first close fail
    // and the second one succeed.
    int fallasFinalizar = 0;
    bool escEnLayout = false;      // as if the layout stored ExitWithEscape
    bool escEnInicializar = false; // switched on by InicializarForm
};

// A window that writes down each step of its life cycle.
class VentanaPrueba : public TfrmZaqForm {
public:
    static inline ConfigPrueba config;
    static inline QStringList pasos;
    // Points to the most recently constructed window. The destructor clears it only if it still
    // points there, so destroying an older window does not lose a newer one. Callbacks use it to
    // reach a window that ExecuteModal creates internally.
    static inline VentanaPrueba* ultima = nullptr;

    explicit VentanaPrueba(QWidget* owner = nullptr)
        : TfrmZaqForm(owner)
    {
        setObjectName(QStringLiteral("frmPrueba"));
        setWindowTitle(QStringLiteral("Prueba"));
        // Applied in the constructor to stand for a value loaded with the layout. The Esc test
        // expects creation to reset it afterwards, so on its own it does not make Esc close the
        // window.
        SetExitWithEscape(config.escEnLayout);
        ultima = this;
    }
    ~VentanaPrueba() override
    {
        // Every modal case expects exactly one liberada, after retorno, so this checks that the
        // window is destroyed once and only after ExecuteModal returns.
        pasos << QStringLiteral("liberada");
        if (ultima == this)
            ultima = nullptr;
    }

    void FormCreate(QObject* sender) override
    {
        pasos << QStringLiteral("FormCreate");
        TfrmZaqForm::FormCreate(sender);
    }

protected:
    void InicializarForm() override
    {
        pasos << QStringLiteral("InicializarForm");
        // Esc is switched on only after the base initialization has run. The Esc test relies on
        // this order to see the switch take effect.
        TfrmZaqForm::InicializarForm();
        if (config.escEnInicializar)
            SetExitWithEscape(true);
        if (config.fallaInicializar)
            throw Exception(QStringLiteral("falla al inicializar"));
    }
    void FinalizarForm() override
    {
        pasos << QStringLiteral("FinalizarForm");
        // Throws while the counter is positive. The modal table expects the window to stay open
        // after such a throw and the next Close to call FinalizarForm again.
        if (config.fallasFinalizar > 0) {
            --config.fallasFinalizar;
            throw Exception(QStringLiteral("falla al finalizar"));
        }
    }
    // Only records the step. The expected steps show it runs instead of FinalizarForm when
    // InicializarForm threw.
    void DeshacerInicializacion() override { pasos << QStringLiteral("DeshacerInicializacion"); }
};

class ZaqForm : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        VentanaPrueba::config = {};
        VentanaPrueba::pasos.clear();
    }

    // The step the test itself writes: whether the window is still open.
    static void AnotarEstado()
    {
        // Records abierta only if a window still exists and is visible. A destroyed window and a
        // hidden one both count as cerrada.
        VentanaPrueba::pasos << (VentanaPrueba::ultima && VentanaPrueba::ultima->isVisible() ? QStringLiteral("abierta")
                                                                                            : QStringLiteral("cerrada"));
    }
};

TEST_F(ZaqForm, ModalLifeCycleRunsTheHooksInOrderAndReleasesOnce)
{
    struct Caso {
        const char* nombre;
        bool fallaInicializar;
        int fallasFinalizar;
        QStringList pasos;
        QString errorAlLlamador;
        QStringList informados;
    };
    // Each case lists the full step sequence, the message the caller must catch, and the messages
    // that must be reported through errores rather than thrown.
    const QList<Caso> casos = {
        {"normal", false, 0,
         {"FormCreate", "InicializarForm", "FinalizarForm", "retorno", "liberada"}, {}, {}},
        {"InicializarForm falla", true, 0,
         {"FormCreate", "InicializarForm", "DeshacerInicializacion", "retorno", "liberada"},
         "falla al inicializar", {}},
        // An error while closing is reported and keeps the window open; the
        // next close succeeds.
        {"FinalizarForm falla", false, 1,
         {"FormCreate", "InicializarForm", "FinalizarForm", "abierta", "FinalizarForm", "retorno", "liberada"}, {},
         {"falla al finalizar"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        VentanaPrueba::config = {};
        VentanaPrueba::config.fallaInicializar = caso.fallaInicializar;
        VentanaPrueba::config.fallasFinalizar = caso.fallasFinalizar;
        VentanaPrueba::pasos.clear();
        // Cleared per case, so only this case's reported messages are compared.
        errores.clear();

        // The first callback closes the window. In the FinalizarForm case that close throws and is
        // reported, so a nested callback sees the window still modal, records abierta and closes
        // it again. In the normal case the window has already left its modal run, and the nested
        // callback does nothing.
        Luego([] {
            // When InicializarForm threw, no modal run takes place. This callback then runs only
            // at the processEvents below, after the window is gone and ultima is null, so the
            // guard turns it into a no-op.
            if (!VentanaPrueba::ultima)
                return;
            VentanaPrueba::ultima->Close();
            Luego([] {
                if (VentanaPrueba::ultima && VentanaPrueba::ultima->EnEjecucionModal()) {
                    AnotarEstado();
                    VentanaPrueba::ultima->Close();
                }
            });
        });
        QString error;
        try {
            // Blocks until the window leaves its modal run. An exception from InicializarForm
            // reaches the caller here; one from FinalizarForm is expected in errores instead.
            TfrmZaqForm::ExecuteModal<VentanaPrueba>(nullptr);
        } catch (const Exception& e) {
            error = e.Message();
        }
        VentanaPrueba::pasos << QStringLiteral("retorno");
        LiberarPendientes();
        // Drain the steps posted for a window that never ran modally.
        QCoreApplication::processEvents();
        EXPECT_EQ(VentanaPrueba::pasos, caso.pasos);
        EXPECT_EQ(error, caso.errorAlLlamador);
        EXPECT_EQ(errores, caso.informados);
        // A null pointer proves the destructor ran for this case's window.
        EXPECT_EQ(VentanaPrueba::ultima, nullptr);
    }
}

TEST_F(ZaqForm, CloseFromAHandlerTakesEffectAfterTheHandlerReturns)
{
    // Close is asked for inside a handler, yet AnotarEstado right after it records abierta, and
    // FinalizarForm appears only after the handler has returned.
    Luego([] {
        VentanaPrueba::ultima->Close();
        AnotarEstado(); // still inside the handler that asked to close
    });
    TfrmZaqForm::ExecuteModal<VentanaPrueba>(nullptr);
    EXPECT_EQ(VentanaPrueba::pasos, (QStringList{"FormCreate", "InicializarForm", "abierta", "FinalizarForm"}));
}

TEST_F(ZaqForm, CaptionCarriesTheApplicationTitle)
{
    struct Caso {
        QString titulo;
        QString caption;
    };
    const QList<Caso> casos = {
        {QString(), "Prueba"},
        {QStringLiteral("Catálogo KVZ 4.1"), QStringLiteral("Catálogo KVZ 4.1 - Prueba")},
    };
    for (const Caso& caso : casos) {
        // An empty application title leaves the caption as the window's own. A set title gives
        // "title - caption".
        Application().SetTitle(caso.titulo);
        // Crear builds the window without running it. The unique_ptr owns it and destroys it at
        // the end of each iteration.
        std::unique_ptr<VentanaPrueba> ventana(TfrmZaqForm::Crear<VentanaPrueba>(nullptr));
        EXPECT_EQ(ventana->windowTitle(), caso.caption);
    }
}

TEST_F(ZaqForm, EscClosesOnlyWhenTheWindowSwitchesItOnAfterCreation)
{
    struct Caso {
        const char* nombre;
        bool escEnLayout;
        bool escEnInicializar;
        QString estadoTrasEsc;
    };
    // In the layout case the constructor switched Esc on, yet the window is expected to stay open.
    const QList<Caso> casos = {
        {"sin Esc", false, false, "abierta"},
        // Creation resets the switch a layout would store.
        {"Esc en el layout", true, false, "abierta"},
        {"Esc en InicializarForm", false, true, "cerrada"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        VentanaPrueba::config = {};
        VentanaPrueba::config.escEnLayout = caso.escEnLayout;
        VentanaPrueba::config.escEnInicializar = caso.escEnInicializar;
        VentanaPrueba::pasos.clear();
        // Tecla sends Esc to the modal window. The nested callback then records whether the window
        // closed and, if it is still modal, closes it so that ExecuteModal returns.
        Luego([] {
            Tecla(VentanaPrueba::ultima, Qt::Key_Escape);
            Luego([] {
                AnotarEstado();
                if (VentanaPrueba::ultima && VentanaPrueba::ultima->EnEjecucionModal())
                    VentanaPrueba::ultima->Close();
            });
        });
        TfrmZaqForm::ExecuteModal<VentanaPrueba>(nullptr);
        QCoreApplication::processEvents();
        // When Esc closes the window, FinalizarForm comes before the recorded state. Otherwise the
        // state is recorded first, and the fallback Close then triggers FinalizarForm.
        const QStringList esperados = caso.estadoTrasEsc == QLatin1String("cerrada")
            ? QStringList{"FormCreate", "InicializarForm", "FinalizarForm", "cerrada"}
            : QStringList{"FormCreate", "InicializarForm", "abierta", "FinalizarForm"};
        // Only the first four steps are compared, which leaves out any release step.
        EXPECT_EQ(VentanaPrueba::pasos.mid(0, 4), esperados);
        LiberarPendientes();
    }
}

TEST_F(ZaqForm, HelpGoesOnlyToChmFilesWithTheCommandOfTheContext)
{
    struct Caso {
        QString archivo;
        int contexto;
        int comando; // -1: nothing shown
        int dato;
    };
    // Negative contexts pick search (-3), index (-2) and table of contents (-1); 0 picks the
    // default topic; a positive context is sent as data with HH_HELP_CONTEXT. Only a lower-case
    // .chm name leads to a request: upper case, .hlp or an empty name asks for nothing.
    const QList<Caso> casos = {
        {"ayuda.chm", -3, TServicioAyuda::HH_DISPLAY_SEARCH, 0},
        {"ayuda.chm", -2, TServicioAyuda::HH_DISPLAY_INDEX, 0},
        {"ayuda.chm", -1, TServicioAyuda::HH_DISPLAY_TOC, 0},
        {"ayuda.chm", 0, TServicioAyuda::HH_DISPLAY_TOPIC, 0},
        {"ayuda.chm", 120, TServicioAyuda::HH_HELP_CONTEXT, 120},
        {"AYUDA.CHM", 120, -1, 0},
        {"ayuda.hlp", 120, -1, 0},
        {"ayuda.hlp", 0, -1, 0},
        {"", 0, -1, 0},
    };
    std::unique_ptr<VentanaPrueba> ventana(TfrmZaqForm::Crear<VentanaPrueba>(nullptr));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(qPrintable(caso.archivo + QStringLiteral(" ") + QString::number(caso.contexto)));
        // Created inside the loop, so each case starts with an empty pedidos.
        TServicioAyudaGrabador ayuda;
        ventana->SetHelpFile(caso.archivo);
        ventana->MostrarAyuda(caso.contexto);
        if (caso.comando < 0) {
            EXPECT_TRUE(ayuda.pedidos.empty());
        } else {
            ASSERT_EQ(ayuda.pedidos.size(), 1u);
            EXPECT_EQ(ayuda.pedidos[0].archivo, caso.archivo);
            EXPECT_EQ(ayuda.pedidos[0].comando, caso.comando);
            EXPECT_EQ(ayuda.pedidos[0].dato, caso.dato);
        }
    }
}

TEST_F(ZaqForm, F1AsksHelpForTheFocusedControlOrTheWindow)
{
    std::unique_ptr<VentanaPrueba> ventana(TfrmZaqForm::Crear<VentanaPrueba>(nullptr));
    auto* edit = new QLineEdit(ventana->centralWidget());
    TfrmZaqForm::AsignarHelpContext(edit, 120);
    // The window's context 7 and the edit's 120 differ, so each request shows which context was
    // chosen.
    TfrmZaqForm::AsignarHelpContext(ventana.get(), 7);
    ventana->SetHelpFile(QStringLiteral("ayuda.chm"));
    TServicioAyudaGrabador ayuda;

    // No control has the focus yet: the window's own context.
    QTest::keyClick(ventana.get(), Qt::Key_F1);
    // The window is shown and activated first so that setFocus really moves focus to the edit. The
    // ASSERT stops the test if it did not.
    ventana->show();
    QApplication::setActiveWindow(ventana.get());
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_F1);

    // The first request carries 7 for the window, sent while nothing had focus; the second carries
    // 120 for the focused edit.
    ASSERT_EQ(ayuda.pedidos.size(), 2u);
    EXPECT_EQ(ayuda.pedidos[0].dato, 7);
    EXPECT_EQ(ayuda.pedidos[1].dato, 120);
    EXPECT_EQ(ayuda.pedidos[1].comando, TServicioAyuda::HH_HELP_CONTEXT);
}

// Opening and closing a window again and again leaves it where the user put
// it: what is stored is the client area, and that is what is restored.
TEST_F(ZaqForm, PlacementRoundTripsExactlyOverManyOpenings)
{
    // A client rectangle set before the first close is stored. Ten later openings must each show
    // exactly that rectangle.
    const QRect puesta(37, 41, 420, 310);
    Luego([&] {
        VentanaPrueba::ultima->setGeometry(puesta);
        VentanaPrueba::ultima->Close();
    });
    TfrmZaqForm::ExecuteModal<VentanaPrueba>(nullptr);
    LiberarPendientes();

    // The first close must have written the positions file.
    const QString archivo = TfrmZaqForm::ArchivoPosiciones();
    ASSERT_TRUE(QFileInfo(archivo).isFile());
    QRect marcoInicial;
    for (int vez = 1; vez <= 10; ++vez) {
        SCOPED_TRACE(vez);
        QRect cliente, marco;
        Luego([&] {
            cliente = VentanaPrueba::ultima->geometry();
            marco = VentanaPrueba::ultima->frameGeometry();
            VentanaPrueba::ultima->Close();
        });
        TfrmZaqForm::ExecuteModal<VentanaPrueba>(nullptr);
        LiberarPendientes();
        EXPECT_EQ(cliente, puesta);
        // The frame from the first reopening is the reference. Later frames must match it, so
        // position does not drift by the frame margins with each opening.
        if (vez == 1)
            marcoInicial = marco;
        EXPECT_EQ(marco, marcoInicial);
        // Left, Top, Width and Height under the object name frmPrueba must hold the client
        // rectangle. The -1 defaults make a missing key fail the comparison.
        const TIniFile ini(archivo);
        EXPECT_EQ(QRect(ini.ReadInteger("frmPrueba", "Left", -1), ini.ReadInteger("frmPrueba", "Top", -1),
                        ini.ReadInteger("frmPrueba", "Width", -1), ini.ReadInteger("frmPrueba", "Height", -1)),
                  puesta);
    }
}

// A place stored on a monitor that is gone, or with the title bar above the
// screen, comes back onto the screen.
TEST_F(ZaqForm, PlacementOffTheScreenIsBroughtBack)
{
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* nombre;
        int left, top;
    } casos[] = {
        {"otro monitor", pantalla.right() + 2000, 40},
        {"barra de titulo arriba", 30, pantalla.top() - 15},
        {"a la izquierda", pantalla.left() - 300, 40},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        {
            // The block ends this TIniFile before the window opens and reads the file.
            TIniFile ini(TfrmZaqForm::ArchivoPosiciones());
            ini.WriteInteger("frmPrueba", "Left", caso.left);
            ini.WriteInteger("frmPrueba", "Top", caso.top);
            ini.WriteInteger("frmPrueba", "Width", 300);
            ini.WriteInteger("frmPrueba", "Height", 200);
        }
        QRect marco;
        QSize tamanio;
        Luego([&] {
            marco = VentanaPrueba::ultima->frameGeometry();
            tamanio = VentanaPrueba::ultima->size();
            VentanaPrueba::ultima->Close();
        });
        TfrmZaqForm::ExecuteModal<VentanaPrueba>(nullptr);
        LiberarPendientes();
        // The whole frame, title bar included, must lie inside the available area, and the stored
        // size must be kept.
        EXPECT_TRUE(pantalla.contains(marco)) << marco.x() << "," << marco.y();
        EXPECT_EQ(tamanio, QSize(300, 200));
    }
}

TEST(FitOnScreen, KeepsOrBringsTheWholeFrameOntoOneScreen)
{
    const QRect primaria(0, 0, 1366, 740); // a task bar below
    const QRect segunda(1366, 0, 1920, 1080);
    // Margins of left 1, top 21, right 1 and bottom 1 give a w×h client a (w+2)×(h+22) frame that
    // starts 1 pixel to the left of and 21 pixels above the client.
    const QMargins marco(1, 21, 1, 1);
    // Worked cases: a 400×300 client on a missing monitor has a 402×322 frame. Centred on
    // 1366×740, the frame sits at (482,209), so the client lands at (483,230). A client sticking
    // out to the right is shifted until the frame's right edge is at 1366: 1366−402=964, so client
    // x becomes 965. A client whose title bar is above the screen moves down until the frame top
    // is 0, giving client y 21.
    const struct {
        const char* nombre;
        QRect cliente;
        QList<QRect> pantallas;
        bool redimensionable;
        QRect esperado;
    } casos[] = {
        {"dentro", {100, 100, 400, 300}, {primaria}, true, {100, 100, 400, 300}},
        {"barra de titulo fuera por arriba", {186, 3, 990, 681}, {primaria}, true, {186, 21, 990, 681}},
        {"monitor que ya no esta", {3000, 200, 400, 300}, {primaria}, true, {483, 230, 400, 300}},
        {"se sale por la derecha", {1200, 100, 400, 300}, {primaria}, false, {965, 100, 400, 300}},
        {"mas grande que la pantalla", {0, 0, 1500, 900}, {primaria}, true, {1, 21, 1364, 718}},
        {"mas grande y de tamanio fijo: manda la barra de titulo", {0, 0, 1500, 900}, {primaria}, false,
         {1, 21, 1500, 900}},
        {"en la segunda pantalla", {1500, 100, 800, 600}, {primaria, segunda}, true, {1500, 100, 800, 600}},
        {"mayormente en la segunda", {1300, 100, 800, 600}, {primaria, segunda}, true, {1367, 100, 800, 600}},
        {"sin pantallas", {5, 5, 10, 10}, {}, true, {5, 5, 10, 10}},
    };
    // A resizable window larger than the screen shrinks to 1364×718, the screen minus the margins.
    // A fixed-size one keeps its size, with the frame corner at 0,0 so the title bar shows. A
    // window lying mostly on the second screen moves onto it with frame x 1366, so client x is
    // 1367. With no screens the rectangle comes back unchanged.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(TFormStorage::FitOnScreen(caso.cliente, marco, caso.pantallas, caso.redimensionable), caso.esperado);
    }
}

// A window run modally is application-modal, a dialog of its owner (so the
// window manager keeps it above), keeps the border icons it asked for, and is
// the modal window a message raised while it opens is shown over.
class VentanaQueAvisaAlMostrarse : public VentanaPrueba {
public:
    using VentanaPrueba::VentanaPrueba;
    static inline bool visibleAlAvisar = false;
    static inline QWidget* modalAlAvisar = nullptr;

protected:
    // Records, from the hook run while the window opens, whether it is already visible and which
    // widget Qt reports as the active modal one. The test expects that to be the same modal window
    // the later callback sees.
    void AlMostrarse() override
    {
        visibleAlAvisar = isVisible();
        modalAlAvisar = QApplication::activeModalWidget();
    }
};

TEST_F(ZaqForm, ModalWindowIsAnApplicationModalDialogOfItsOpener)
{
    // The owner is shown so that it has a window handle to compare against the dialog's transient
    // parent.
    std::unique_ptr<VentanaPrueba> duenio(TfrmZaqForm::Crear<VentanaPrueba>(nullptr));
    duenio->show();
    Qt::WindowType tipo = Qt::Widget;
    Qt::WindowModality modalidad = Qt::NonModal;
    QWindow* transitoria = nullptr;
    bool minimizar = false, maximizar = false;
    QWidget* modalActiva = nullptr;
    Luego([&] {
        auto* v = VentanaPrueba::ultima;
        tipo = v->windowType();
        modalidad = v->windowModality();
        // windowHandle can be null, hence the guard before reading the transient parent.
        transitoria = v->windowHandle() ? v->windowHandle()->transientParent() : nullptr;
        minimizar = v->windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
        maximizar = v->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
        modalActiva = QApplication::activeModalWidget();
        v->Close();
    });
    VentanaQueAvisaAlMostrarse::visibleAlAvisar = false;
    VentanaQueAvisaAlMostrarse::modalAlAvisar = nullptr;
    TfrmZaqForm::ExecuteModal<VentanaQueAvisaAlMostrarse>(duenio.get());
    EXPECT_EQ(tipo, Qt::Dialog);
    EXPECT_EQ(modalidad, Qt::ApplicationModal);
    EXPECT_EQ(transitoria, duenio->windowHandle());
    EXPECT_TRUE(minimizar);
    EXPECT_TRUE(maximizar);
    EXPECT_NE(modalActiva, nullptr);
    EXPECT_NE(modalActiva, duenio.get());
    EXPECT_TRUE(VentanaQueAvisaAlMostrarse::visibleAlAvisar);
    EXPECT_EQ(VentanaQueAvisaAlMostrarse::modalAlAvisar, modalActiva);
    LiberarPendientes();
}

// A descendant class: a window of its own for ExecuteMDIChild.
class VentanaPruebaHija : public VentanaPrueba {
public:
    using VentanaPrueba::VentanaPrueba;
};

TEST_F(ZaqForm, MdiChildIsOpenedOncePerExactClass)
{
    // Asking twice for the same class returns the same window. A derived class counts as different
    // and gets its own window. The InicializarForm count of 2 shows that the repeated request did
    // not initialize again.
    VentanaPrueba* primera = TfrmZaqForm::ExecuteMDIChild<VentanaPrueba>(nullptr);
    VentanaPrueba* otra = TfrmZaqForm::ExecuteMDIChild<VentanaPrueba>(nullptr);
    VentanaPruebaHija* hija = TfrmZaqForm::ExecuteMDIChild<VentanaPruebaHija>(nullptr);
    EXPECT_EQ(primera, otra);
    EXPECT_NE(static_cast<VentanaPrueba*>(hija), primera);
    EXPECT_TRUE(primera->isVisible());
    EXPECT_FALSE(primera->Modal);
    EXPECT_EQ(VentanaPrueba::pasos.count(QStringLiteral("InicializarForm")), 2);
    // ExecuteMDIChild hands back raw pointers that nothing else here frees, so the test deletes
    // both windows.
    delete hija;
    delete primera;
}

TEST_F(ZaqForm, EnterMovesToTheNextFieldOnlyWhenSwitchedOn)
{
    std::unique_ptr<VentanaPrueba> ventana(TfrmZaqForm::Crear<VentanaPrueba>(nullptr));
    auto* primero = new QLineEdit(ventana->centralWidget());
    auto* segundo = new QLineEdit(ventana->centralWidget());
    segundo->move(0, 30);
    int entregados = 0;
    QObject::connect(primero, &QLineEdit::returnPressed, [&] { ++entregados; });
    ventana->show();
    QApplication::setActiveWindow(ventana.get());

    primero->setFocus();
    // With EnterToTab off, Return stays in the edit and emits returnPressed.
    QTest::keyClick(primero, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), primero);
    EXPECT_EQ(entregados, 1);

    ventana->SetEnterToTab(true);
    // With EnterToTab on, Return moves focus to the next field and is not delivered to the edit,
    // so the count stays at 1.
    QTest::keyClick(primero, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), segundo);
    EXPECT_EQ(entregados, 1); // swallowed
}

TEST_F(ZaqForm, EnterPressesTheFocusedPushButton)
{
    struct Caso {
        const char* nombre;
        std::function<QPushButton*(QWidget*)> crear;
        bool enterToTab;
        Qt::Key tecla;
    };
    const auto qt = [](QWidget* padre) { return new QPushButton(QStringLiteral("Qt"), padre); };
    const auto marco = [](QWidget* padre) -> QPushButton* { return new TZaqBitBtn(padre); };
    const auto aceptar = [](QWidget* padre) -> QPushButton* { return new TZaqbAceptar(padre); };
    // Return and Enter, with EnterToTab on or off, must each click a focused Qt button, a
    // framework button or an Aceptar button exactly once, and focus must stay on the button.
    const QList<Caso> casos = {
        {"boton de Qt", qt, false, Qt::Key_Return},
        {"boton de Qt, Enter a Tab", qt, true, Qt::Key_Return},
        {"boton del marco", marco, false, Qt::Key_Enter},
        {"boton del marco, Enter a Tab", marco, true, Qt::Key_Return},
        {"Aceptar, Enter a Tab", aceptar, true, Qt::Key_Enter},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::unique_ptr<VentanaPrueba> ventana(TfrmZaqForm::Crear<VentanaPrueba>(nullptr));
        QPushButton* boton = caso.crear(ventana->centralWidget());
        auto* siguiente = new QLineEdit(ventana->centralWidget());
        siguiente->move(0, 30);
        int pulsado = 0;
        QObject::connect(boton, &QPushButton::clicked, [&] { ++pulsado; });
        ventana->SetEnterToTab(caso.enterToTab);
        ventana->show();
        QApplication::setActiveWindow(ventana.get());
        boton->setFocus();
        QTest::keyClick(boton, caso.tecla);
        EXPECT_EQ(pulsado, 1);
        EXPECT_EQ(QApplication::focusWidget(), boton);
        // Holding the key down does not press it again and again.
        QKeyEvent repetida(QEvent::KeyPress, caso.tecla, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(boton, &repetida);
        EXPECT_EQ(pulsado, 1);
    }
}

TEST_F(ZaqForm, LabelsShowTheirTextsAsPlainText)
{
    std::unique_ptr<VentanaPrueba> ventana(TfrmZaqForm::Crear<VentanaPrueba>(nullptr));
    // Markup that a rich-text label would render instead of showing its characters.
    const QString ajeno = QStringLiteral("<b>12</b><img src=\"/etc/passwd\">");
    // One label is created before the window is shown, and the other after, with its text set
    // later. This covers both labels present at showing and labels added afterwards.
    auto* antes = new QLabel(ajeno, ventana->centralWidget());
    ventana->show();
    auto* despues = new QLabel(ventana->centralWidget());
    despues->move(0, 30);
    despues->show();
    despues->setText(ajeno);
    for (QLabel* etiqueta : {antes, despues}) {
        EXPECT_EQ(etiqueta->textFormat(), Qt::PlainText);
        // The tags are shown as the characters they are.
        EXPECT_GE(etiqueta->sizeHint().width(), etiqueta->fontMetrics().horizontalAdvance(ajeno));
    }
}

// Whatever LANG says, the program speaks Spanish (Argentina): numbers,
// calendar pop-ups and Qt's own dialogs.
TEST_F(ZaqForm, ProgramSetsItsOwnSpanishLocale)
{
    // The previous default is saved and restored at the end, so other tests keep their locale.
    const QLocale antes;
    // An English default stands in for whatever the environment sets, so the checks below show
    // that CargarTraduccionQt replaces it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(CargarTraduccionQt(*qApp));
    const QLocale local;
    EXPECT_EQ(local.language(), QLocale::Spanish);
    EXPECT_EQ(local.territory(), QLocale::Argentina);
    // This locale groups thousands with a period and separates decimals with a comma.
    EXPECT_EQ(local.toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(local.toString(QDate(2026, 12, 10), QStringLiteral("dd/MM/yyyy")), QStringLiteral("10/12/2026"));
    QCalendarWidget calendario;
    EXPECT_EQ(calendario.locale().monthName(12), QStringLiteral("diciembre"));
    // The spin box picks up the default locale and shows its two default decimals with a comma.
    QDoubleSpinBox numero;
    numero.setValue(2.5);
    EXPECT_EQ(numero.text(), QStringLiteral("2,50"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Ver en:"));
    // The kind column of the file choosers: "Carpeta", not "Folder".
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
              QStringLiteral("Carpeta"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "%1 File"), QStringLiteral("Archivo %1"));
    QLocale::setDefault(antes);
}

} // namespace
