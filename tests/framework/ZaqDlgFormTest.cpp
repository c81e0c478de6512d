/*
 * Tests the base dialog and the OK-only dialog through ExecuteModal. TfrmDialogoPrueba reads
 * static switches that must be set before it is constructed: whether Escape closes it, and what
 * its accept button does. It records itself in ultimo until it is destroyed, so callbacks queued
 * with Luego can reach the running dialog. The cases check that the result is -1 unless a handler
 * stores one, that an access object holds a form id only during the run and that the result is
 * converted to an integer, that the OK dialog's descendant step runs after the inherited one, that
 * a dialog whose owner is destroyed mid-run answers -1, and the default look of the accept and
 * cancel buttons.
 */
#include "FrameworkFixture.h"

#include "ZaqAccesoVentana.h"
#include "ZaqBitBtn.h"
#include "ZaqDlgForm.h"
#include "ZaqDlgOKForm.h"

#include "Exception.h"

#include <QApplication>
#include <QTest>

#include <functional>

// A dialog whose steps the test chooses: what InicializarForm switches on and
// what the accept button does (nothing is bound to it unless `aceptar` is set).
class TfrmDialogoPrueba : public TfrmZaqDlgForm {
    Q_OBJECT
public:
    // Cleared by the destructor, so a null value after a run proves the dialog was destroyed.
    static inline TfrmDialogoPrueba* ultimo = nullptr;
    static inline bool escEnInicializar = false;
    // Read only in the constructor, so it must be set before ExecuteModal creates the dialog. When
    // it is null, the accept button is left unconnected.
    static inline std::function<void(TfrmDialogoPrueba&)> aceptar;

    explicit TfrmDialogoPrueba(QWidget* owner = nullptr)
        : TfrmZaqDlgForm(owner)
    {
        // The access test expects ObtenerIdForm to be asked for "frmDialogoPrueba", which differs
        // from this object name.
        setObjectName(QStringLiteral("frmTfrmDialogoPrueba"));
        ultimo = this;
        if (aceptar)
            connect(bAceptar, &QPushButton::clicked, this, [this] { aceptar(*this); });
    }
    ~TfrmDialogoPrueba() override
    {
        if (ultimo == this)
            ultimo = nullptr;
    }

    // Stores the value that ExecuteModal hands back once the dialog closes.
    void Guardar(const QVariant& valor) { FValorRetorno = valor; }
    TZaqbAceptar* Aceptar() const { return bAceptar; }
    TZaqbCancelar* Cancelar() const { return bCancelar; }

protected:
    void InicializarForm() override
    {
        TfrmZaqDlgForm::InicializarForm();
        // Runs after the base initialisation, so the test's choice overrides whatever the base set
        // for Escape.
        SetExitWithEscape(escEnInicializar);
    }
};

class TfrmDialogoOKPrueba : public TfrmZaqDlgOKForm {
public:
    static inline TfrmDialogoOKPrueba* ultimo = nullptr;

    explicit TfrmDialogoOKPrueba(QWidget* owner = nullptr)
        : TfrmZaqDlgOKForm(owner)
    {
        ultimo = this;
    }
    ~TfrmDialogoOKPrueba() override
    {
        if (ultimo == this)
            ultimo = nullptr;
    }
    TZaqbAceptar* Aceptar() const { return bAceptar; }

    // The descendant's accept step runs after the inherited one closed.
    void bAceptarClick(QObject* sender) override
    {
        // The expected result of 30 fixes the order: the inherited step runs AlAceptar, which
        // stores 3, and then this step multiplies it by ten.
        TfrmZaqDlgOKForm::bAceptarClick(sender);
        FValorRetorno = FValorRetorno * 10;
    }

protected:
    void AlAceptar() override { FValorRetorno = 3; }
};

namespace {

class ZaqDlgForm : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // Static switches outlive a test, so each test starts with Escape off and no accept
        // handler.
        TfrmDialogoPrueba::escEnInicializar = false;
        TfrmDialogoPrueba::aceptar = nullptr;
    }
    void TearDown() override
    {
        TfrmDialogoPrueba::aceptar = nullptr;
        FrameworkTest::TearDown();
    }

    // Enter on a focused button of a dialog in its modal run; a dialog that is
    // still open afterwards is closed with a result that shows the key did nothing.
    static void EnterEn(TfrmDialogoPrueba& d, QPushButton* boton)
    {
        // The dialog must be the active window and the button must have focus, or Return would not
        // reach the button.
        QApplication::setActiveWindow(&d);
        boton->setFocus();
        Tecla(&d, Qt::Key_Return);
        // Marks a dialog that is still open with "sigue abierto" and closes it, so a Return that
        // did nothing fails on the result instead of hanging the run.
        Luego([] {
            if (TfrmDialogoPrueba::ultimo && TfrmDialogoPrueba::ultimo->EnEjecucionModal()) {
                TfrmDialogoPrueba::ultimo->Guardar(QStringLiteral("sigue abierto"));
                TfrmDialogoPrueba::ultimo->Close();
            }
        });
    }
};

TEST_F(ZaqDlgForm, ResultIsMinusOneUnlessAHandlerStoresOne)
{
    struct Caso {
        const char* nombre;
        bool escEnInicializar;
        std::function<void(TfrmDialogoPrueba&)> aceptar;
        std::function<void(TfrmDialogoPrueba&)> cerrar;
        QVariant resultado;
    };
    const QList<Caso> casos = {
        {"botón Cancelar", false, nullptr, [](TfrmDialogoPrueba& d) { QTest::mouseClick(d.Cancelar(), Qt::LeftButton); },
         -1},
        {"cuadro de cierre", false, nullptr, [](TfrmDialogoPrueba& d) { d.close(); }, -1},
        {"Esc habilitado", true, nullptr, [](TfrmDialogoPrueba& d) { Tecla(&d, Qt::Key_Escape); }, -1},
        {"manejador que guarda y cierra", false,
         [](TfrmDialogoPrueba& d) {
             d.Guardar(5);
             d.Close();
         },
         [](TfrmDialogoPrueba& d) { QTest::mouseClick(d.Aceptar(), Qt::LeftButton); }, 5},
        {"Enter en Aceptar", false,
         [](TfrmDialogoPrueba& d) {
             d.Guardar(7);
             d.Close();
         },
         [](TfrmDialogoPrueba& d) { EnterEn(d, d.Aceptar()); }, 7},
        {"Enter en Cancelar", false, nullptr, [](TfrmDialogoPrueba& d) { EnterEn(d, d.Cancelar()); }, -1},
        // Nothing is bound to the accept button: the click does nothing and the
        // dialog is still open for the cancel that follows.
        {"Aceptar sin manejador", false, nullptr,
         [](TfrmDialogoPrueba& d) {
             QTest::mouseClick(d.Aceptar(), Qt::LeftButton);
             Luego([] {
                 if (TfrmDialogoPrueba::ultimo && TfrmDialogoPrueba::ultimo->EnEjecucionModal())
                     QTest::mouseClick(TfrmDialogoPrueba::ultimo->Cancelar(), Qt::LeftButton);
             });
         },
         -1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TfrmDialogoPrueba::escEnInicializar = caso.escEnInicializar;
        TfrmDialogoPrueba::aceptar = caso.aceptar;
        auto cerrar = caso.cerrar;
        // Queued before ExecuteModal blocks. It reads ultimo when it runs, because the dialog does
        // not exist yet at this point.
        Luego([cerrar] { cerrar(*TfrmDialogoPrueba::ultimo); });
        const QVariant resultado = TfrmZaqDlgForm::ExecuteModal<TfrmDialogoPrueba>(nullptr);
        EXPECT_EQ(resultado, caso.resultado);
        // After pending deletions are processed, the dialog of every case must be gone.
        LiberarPendientes();
        EXPECT_EQ(TfrmDialogoPrueba::ultimo, nullptr);
    }
}

TEST_F(ZaqDlgForm, AccessFormAnswersTheResultAsAnInteger)
{
    struct AccesoPrueba : IAccesoVentana {
        int id = 4;
        QStringList pedidos;
        int Id_Form() const override { return id; }
        void SetId_Form(int value) override { id = value; }
        int ObtenerIdForm(const QString& pForm) override
        {
            pedidos << pForm;
            return 40;
        }
    };
    // "12" converts to 12; "doce" makes ExecuteModal throw EConvertError with the Spanish message.
    for (const QVariant& guardado : {QVariant(QStringLiteral("12")), QVariant(QStringLiteral("doce"))}) {
        AccesoPrueba acceso;
        int idDurante = 0;
        TfrmDialogoPrueba::aceptar = nullptr;
        Luego([&] {
            // Captures the form id during the run. The checks below expect 40 here, taken from
            // ObtenerIdForm, and the original 4 afterwards, even when the conversion throws.
            idDurante = acceso.id;
            TfrmDialogoPrueba::ultimo->Guardar(guardado);
            TfrmDialogoPrueba::ultimo->Close();
        });
        QString error;
        int resultado = 0;
        try {
            resultado = TfrmZaqDlgForm::ExecuteModal<TfrmDialogoPrueba>(nullptr, &acceso);
        } catch (const EConvertError& e) {
            error = e.Message();
        }
        EXPECT_EQ(idDurante, 40);
        EXPECT_EQ(acceso.id, 4);
        EXPECT_EQ(acceso.pedidos, QStringList{"frmDialogoPrueba"});
        if (guardado == QStringLiteral("12"))
            EXPECT_EQ(resultado, 12);
        else
            EXPECT_EQ(error, QStringLiteral("'doce' no es un valor entero válido"));
    }
}

TEST_F(ZaqDlgForm, OkDialogRunsItsAcceptStepAndThenTheDescendantsOne)
{
    Luego([] { QTest::mouseClick(TfrmDialogoOKPrueba::ultimo->Aceptar(), Qt::LeftButton); });
    // Accept runs AlAceptar, which stores 3, and then the descendant's step, which multiplies it
    // by ten: 30.
    EXPECT_EQ(TfrmZaqDlgOKForm::ExecuteModal<TfrmDialogoOKPrueba>(nullptr), 30);

    // The OK dialog has no cancel button. If Escape leaves it open, the second callback closes it,
    // and in either case the result must be -1.
    Luego([] { Tecla(TfrmDialogoOKPrueba::ultimo, Qt::Key_Escape); });
    Luego([] {
        if (TfrmDialogoOKPrueba::ultimo && TfrmDialogoOKPrueba::ultimo->EnEjecucionModal())
            TfrmDialogoOKPrueba::ultimo->Close();
    });
    EXPECT_EQ(TfrmZaqDlgOKForm::ExecuteModal<TfrmDialogoOKPrueba>(nullptr), -1);
}

// An owner that goes away while its dialog runs takes the dialog with it:
// nothing was chosen, and nothing reads the destroyed dialog afterwards.
TEST_F(ZaqDlgForm, ADialogDestroyedWithItsOwnerDuringItsRunAnswersNothingChosen)
{
    struct Caso {
        const char* nombre;
        std::function<void()> guardar;
        std::function<QVariant(QWidget*)> abrir;
    };
    struct AccesoPrueba : IAccesoVentana {
        int id = 4;
        int Id_Form() const override { return id; }
        void SetId_Form(int value) override { id = value; }
        int ObtenerIdForm(const QString&) override { return 40; }
    } acceso;
    const QList<Caso> casos = {
        {"aceptar / cancelar", [] { TfrmDialogoPrueba::ultimo->Guardar(7); },
         [](QWidget* o) { return TfrmZaqDlgForm::ExecuteModal<TfrmDialogoPrueba>(o); }},
        {"aceptar / cancelar con acceso", [] { TfrmDialogoPrueba::ultimo->Guardar(7); },
         [&acceso](QWidget* o) { return QVariant(TfrmZaqDlgForm::ExecuteModal<TfrmDialogoPrueba>(o, &acceso)); }},
        {"solo aceptar", [] { QTest::mouseClick(TfrmDialogoOKPrueba::ultimo->Aceptar(), Qt::LeftButton); },
         [](QWidget* o) { return QVariant(TfrmZaqDlgOKForm::ExecuteModal<TfrmDialogoOKPrueba>(o)); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Allocated on the heap, because the queued callback deletes it in the middle of the
        // dialog's run.
        auto* duenio = new QWidget;
        auto guardar = caso.guardar;
        // The dialog stores a result, then its owner is destroyed before the
        // dialog's run ends.
        Luego([guardar, duenio] {
            guardar();
            delete duenio;
        });
        // The result is -1 even though 7 was stored or accept was clicked, and the probes'
        // destructors have cleared both ultimo pointers.
        EXPECT_EQ(caso.abrir(duenio), QVariant(-1));
        EXPECT_EQ(TfrmDialogoPrueba::ultimo, nullptr);
        EXPECT_EQ(TfrmDialogoOKPrueba::ultimo, nullptr);
    }
}

TEST_F(ZaqDlgForm, ButtonsCarryTheirDefaultsUnlessTheLayoutSaysOtherwise)
{
    TZaqbAceptar aceptar;
    TZaqbCancelar cancelar;
    EXPECT_EQ(aceptar.text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(cancelar.text(), QStringLiteral("&Cancelar"));
    for (TZaqBitBtn* boton : {static_cast<TZaqBitBtn*>(&aceptar), static_cast<TZaqBitBtn*>(&cancelar)}) {
        // Both buttons are 85 by 25 and have a 36 by 18 glyph strip split into two 18 by 18
        // glyphs.
        EXPECT_EQ(boton->size(), QSize(85, 25));
        EXPECT_EQ(boton->NumGlyphs(), 2);
        EXPECT_EQ(boton->Glyph().size(), QSize(36, 18));
        EXPECT_FALSE(boton->icon().pixmap(QSize(18, 18), QIcon::Normal).isNull());
        // The disabled glyph is the grey half of the strip, not Qt's own.
        const QImage gris = boton->icon().pixmap(QSize(18, 18), QIcon::Disabled).toImage();
        // The pixel at (9, 4) of the disabled glyph must be grey, with red, green and blue all
        // equal.
        const QColor centro = gris.pixelColor(9, 4);
        EXPECT_EQ(centro.red(), centro.green());
        EXPECT_EQ(centro.green(), centro.blue());
    }
    // A layout's caption replaces the default after construction.
    aceptar.setText(QStringLiteral("&Aceptar"));
    EXPECT_EQ(aceptar.text(), QStringLiteral("&Aceptar"));
    // DefaultCaption keeps the constructor's caption after setText has replaced the visible text.
    EXPECT_EQ(aceptar.DefaultCaption(), QStringLiteral("Aceptar"));
}

} // namespace

#include "ZaqDlgFormTest.moc"
