#include "FrameworkFixture.h"

#include "ZaqAyuda.h"
#include "ZaqBitBtn.h"
#include "ZaqForm.h"
#include "ZaqTraduccion.h"

#include "Exception.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

struct ConfigPrueba {
    bool fallaInicializar = false;
    int fallasFinalizar = 0;
    bool escEnLayout = false;      // as if the layout stored ExitWithEscape
    bool escEnInicializar = false; // switched on by InicializarForm
};

// A window that writes down each step of its life cycle.
class VentanaPrueba : public TfrmZaqForm {
public:
    static inline ConfigPrueba config;
    static inline QStringList pasos;
    static inline VentanaPrueba* ultima = nullptr;

    explicit VentanaPrueba(QWidget* owner = nullptr)
        : TfrmZaqForm(owner)
    {
        setObjectName(QStringLiteral("frmPrueba"));
        setWindowTitle(QStringLiteral("Prueba"));
        SetExitWithEscape(config.escEnLayout);
        ultima = this;
    }
    ~VentanaPrueba() override
    {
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
        TfrmZaqForm::InicializarForm();
        if (config.escEnInicializar)
            SetExitWithEscape(true);
        if (config.fallaInicializar)
            throw Exception(QStringLiteral("falla al inicializar"));
    }
    void FinalizarForm() override
    {
        pasos << QStringLiteral("FinalizarForm");
        if (config.fallasFinalizar > 0) {
            --config.fallasFinalizar;
            throw Exception(QStringLiteral("falla al finalizar"));
        }
    }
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
        errores.clear();

        Luego([] {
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
        EXPECT_EQ(VentanaPrueba::ultima, nullptr);
    }
}

TEST_F(ZaqForm, CloseFromAHandlerTakesEffectAfterTheHandlerReturns)
{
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
        Application().SetTitle(caso.titulo);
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
        const QStringList esperados = caso.estadoTrasEsc == QLatin1String("cerrada")
            ? QStringList{"FormCreate", "InicializarForm", "FinalizarForm", "cerrada"}
            : QStringList{"FormCreate", "InicializarForm", "abierta", "FinalizarForm"};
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
    TfrmZaqForm::AsignarHelpContext(ventana.get(), 7);
    ventana->SetHelpFile(QStringLiteral("ayuda.chm"));
    TServicioAyudaGrabador ayuda;

    // No control has the focus yet: the window's own context.
    QTest::keyClick(ventana.get(), Qt::Key_F1);
    ventana->show();
    QApplication::setActiveWindow(ventana.get());
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_F1);

    ASSERT_EQ(ayuda.pedidos.size(), 2u);
    EXPECT_EQ(ayuda.pedidos[0].dato, 7);
    EXPECT_EQ(ayuda.pedidos[1].dato, 120);
    EXPECT_EQ(ayuda.pedidos[1].comando, TServicioAyuda::HH_HELP_CONTEXT);
}

TEST_F(ZaqForm, PlacementIsStoredOnCloseAndRestoredForTheNextWindow)
{
    Luego([] {
        VentanaPrueba::ultima->resize(420, 310);
        VentanaPrueba::ultima->move(37, 41);
        VentanaPrueba::ultima->Close();
    });
    TfrmZaqForm::ExecuteModal<VentanaPrueba>(nullptr);
    LiberarPendientes();

    QPoint posicion;
    QSize tamanio;
    Luego([&] {
        posicion = VentanaPrueba::ultima->pos();
        tamanio = VentanaPrueba::ultima->size();
        VentanaPrueba::ultima->Close();
    });
    TfrmZaqForm::ExecuteModal<VentanaPrueba>(nullptr);
    EXPECT_EQ(posicion, QPoint(37, 41));
    EXPECT_TRUE(QFileInfo(programa.path() + QStringLiteral("/")
                          + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                          + QStringLiteral(".pos"))
                    .isFile());
    EXPECT_EQ(tamanio, QSize(420, 310));
}

// A descendant class: a window of its own for ExecuteMDIChild.
class VentanaPruebaHija : public VentanaPrueba {
public:
    using VentanaPrueba::VentanaPrueba;
};

TEST_F(ZaqForm, MdiChildIsOpenedOncePerExactClass)
{
    VentanaPrueba* primera = TfrmZaqForm::ExecuteMDIChild<VentanaPrueba>(nullptr);
    VentanaPrueba* otra = TfrmZaqForm::ExecuteMDIChild<VentanaPrueba>(nullptr);
    VentanaPruebaHija* hija = TfrmZaqForm::ExecuteMDIChild<VentanaPruebaHija>(nullptr);
    EXPECT_EQ(primera, otra);
    EXPECT_NE(static_cast<VentanaPrueba*>(hija), primera);
    EXPECT_TRUE(primera->isVisible());
    EXPECT_FALSE(primera->Modal);
    EXPECT_EQ(VentanaPrueba::pasos.count(QStringLiteral("InicializarForm")), 2);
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
    QTest::keyClick(primero, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), primero);
    EXPECT_EQ(entregados, 1);

    ventana->SetEnterToTab(true);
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
    const QString ajeno = QStringLiteral("<b>12</b><img src=\"/etc/passwd\">");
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

TEST_F(ZaqForm, QtTextsAreLoadedInSpanish)
{
    ASSERT_TRUE(CargarTraduccionQt(*qApp));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
}

} // namespace
