// The configuration password prompt.

#include "ClientFixture.h"
#include "FAutorizacionConf.h"

#include "Application.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Prints QString values as quoted text when gtest reports a failed comparison.
inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

// Exact message texts the prompt shows; the cases compare against them verbatim.
const QString kIncorrecta = QStringLiteral("La contraseña es incorrecta.");
const QString kCompletar = QStringLiteral("Debe completar los campos que contienen *.");
const QString kIncompleta = QStringLiteral("Configuración de sistema incompleta.");

// Finds the prompt among the visible top-level widgets; answers null when none is shown, which
// makes the scheduled steps fail their assertion.
TfrmAutorizacionConf* promptAbierto()
{
    const auto ventanas = QApplication::topLevelWidgets();
    for (QWidget* w : ventanas)
        if (auto* f = dynamic_cast<TfrmAutorizacionConf*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// How the user ends one attempt.
enum Gesto { conBoton, conEnter };

class AutorizacionConfTest : public ::testing::Test {
protected:
    // Each test starts from a fresh fixture with known passwords: 'Secreta' for type C and 'Desc1'
    // for type D, as the cases use them.
    void SetUp() override
    {
        fx = std::make_unique<ClientFixture>();
        claves(QStringLiteral("'Secreta'"), QStringLiteral("'Desc1'"));
    }
    void TearDown() override
    {
        // Delivers pending deferred deletions so prompts closed during the test are destroyed
        // before the fixture is reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.reset();
    }

    void claves(const QString& clave, const QString& descuentos)
    {
        // The arguments are SQL literals spliced in as they are, so callers pass them quoted, or
        // null for a missing value.
        fx->catalog().exec(QStringLiteral("update configuracion set clave = %1, clave_acceso_descuentos = %2;")
                               .arg(clave, descuentos)
                               .toUtf8());
    }

    // Opens the prompt; types each attempt in turn (replacing the field's
    // text) and ends it as told. Answers the result and whether the prompt
    // was still open after each attempt; when open after the last, it is
    // cancelled.
    QVariant intentar(const QString& tipo, const std::vector<std::pair<QString, Gesto>>& intentos,
                      std::vector<bool>* abierto = nullptr)
    {
        // Scheduled at zero delay so it runs inside the modal loop that ExecuteModal starts below;
        // the by-reference capture holds because this call is still waiting in ExecuteModal while
        // the lambda runs.
        QTimer::singleShot(0, qApp, [&] {
            TfrmAutorizacionConf* d = promptAbierto();
            ASSERT_NE(d, nullptr);
            auto* campo = d->findChild<QLineEdit*>(QStringLiteral("dxeContasenia"));
            for (const auto& [texto, gesto] : intentos) {
                campo->setFocus();
                campo->clear();
                QTest::keyClicks(campo, texto);
                if (gesto == conEnter)
                    QTest::keyClick(campo, Qt::Key_Return);
                else
                    d->findChild<QPushButton*>(QStringLiteral("bAceptar"))->click();
                // Lets the prompt handle the click or key, and show any message, before its open
                // state is read.
                QCoreApplication::processEvents();
                if (abierto)
                    abierto->push_back(d->EnEjecucionModal());
            }
            // A prompt left open would keep ExecuteModal waiting; Cancel ends it.
            if (d->EnEjecucionModal())
                d->findChild<QPushButton*>(QStringLiteral("bCancelar"))->click();
        });
        return TfrmAutorizacionConf::ExecuteModal(nullptr, tipo);
    }

    std::unique_ptr<ClientFixture> fx;
};

} // namespace

TEST_F(AutorizacionConfTest, AnswersByTypeAndPassword)
{
    struct Caso {
        const char* que;
        QString tipo;
        std::vector<std::pair<QString, Gesto>> intentos;
        std::vector<bool> abierto;  // after each attempt
        // What ExecuteModal answers: 1 accepted, 0 after a wrong password, -1 when cancelled or
        // when the prompt closes without comparing.
        int resultado;
        QStringList mensajes;
    };
    // Two cases differ only in how the attempt ends: an empty field refused by the button shows
    // kCompletar, while Enter compares the empty text and shows kIncorrecta. Comparison is exact,
    // so letter case and a leading blank both fail.
    const std::vector<Caso> casos = {
        {"right password, button", "C", {{"Secreta", conBoton}}, {false}, 1, {}},
        {"right password, Enter", "C", {{"Secreta", conEnter}}, {false}, 1, {}},
        {"other letter case, then cancel", "C", {{"secreta", conBoton}}, {true}, 0, {kIncorrecta}},
        {"leading blank", "C", {{" Secreta", conBoton}}, {true}, 0, {kIncorrecta}},
        {"wrong, then right", "C", {{"x", conEnter}, {"Secreta", conBoton}}, {true, false}, 1, {kIncorrecta}},
        {"empty field and the button", "C", {{"", conBoton}}, {true}, -1, {kCompletar}},
        {"empty field and Enter is compared", "C", {{"", conEnter}}, {true}, 0, {kIncorrecta}},
        {"discount password", "D", {{"Desc1", conEnter}}, {false}, 1, {}},
        {"configuration password for the discounts", "D", {{"Secreta", conBoton}}, {true}, 0, {kIncorrecta}},
        {"an unknown type compares nothing", "X", {{"cualquiera", conBoton}}, {false}, -1, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        fx->messages().Clear();
        std::vector<bool> abierto;
        const QVariant r = intentar(c.tipo, c.intentos, &abierto);
        EXPECT_EQ(r, QVariant(c.resultado));
        EXPECT_EQ(abierto, c.abierto);
        EXPECT_EQ(fx->messages().Texts(), c.mensajes);
        // Every message shown during a case must be an error.
        for (const MessageRequest& m : fx->messages().Shown())
            EXPECT_EQ(m.kind, mtError);
    }
}

TEST_F(AutorizacionConfTest, AnEmptyStoredPasswordAcceptsEnterOnAnEmptyField)
{
    // With an empty stored password, Enter on an empty field matches it and no message is shown.
    claves(QStringLiteral("''"), QStringLiteral("'Desc1'"));
    EXPECT_EQ(intentar(QStringLiteral("C"), {{"", conEnter}}), QVariant(1));
    EXPECT_TRUE(fx->messages().Shown().empty());
}

TEST_F(AutorizacionConfTest, ANullStoredPasswordLeavesOnlyCancel)
{
    // null in both columns: whatever is typed, the prompt shows kIncompleta, stays open and ends
    // cancelled with -1.
    claves(QStringLiteral("null"), QStringLiteral("null"));
    for (const QString tipo : {QStringLiteral("C"), QStringLiteral("D")}) {
        fx->messages().Clear();
        std::vector<bool> abierto;
        EXPECT_EQ(intentar(tipo, {{"Secreta", conBoton}}, &abierto), QVariant(-1));
        EXPECT_EQ(abierto, std::vector<bool>{true});
        EXPECT_EQ(fx->messages().Texts(), QStringList{kIncompleta});
    }
}

TEST_F(AutorizacionConfTest, TheFieldsAreAsTheUserSeesThem)
{
    QString usuario;
    bool usuarioSoloLectura = false;
    int largo = 0;
    QLineEdit::EchoMode eco = QLineEdit::Normal;
    QString caption;
    QTimer::singleShot(0, qApp, [&] {
        TfrmAutorizacionConf* d = promptAbierto();
        ASSERT_NE(d, nullptr);
        auto* u = d->findChild<QLineEdit*>(QStringLiteral("dxeUsuario"));
        auto* c = d->findChild<QLineEdit*>(QStringLiteral("dxeContasenia"));
        usuario = u->text();
        // Read-only and out of the Tab chain, so the user name can be neither edited nor reached
        // by Tab.
        usuarioSoloLectura = u->isReadOnly() && !(u->focusPolicy() & Qt::TabFocus);
        largo = c->maxLength();
        eco = c->echoMode();
        caption = d->windowTitle();
        d->findChild<QPushButton*>(QStringLiteral("bCancelar"))->click();
    });
    // The caption is built from the application title when the prompt opens, so the title is set
    // before ExecuteModal and cleared afterwards.
    Application().SetTitle(QStringLiteral("Catálogo KVZ 4.1"));
    EXPECT_EQ(TfrmAutorizacionConf::ExecuteModal(nullptr, QStringLiteral("C")), QVariant(-1));
    Application().SetTitle(QString());
    EXPECT_EQ(usuario, QStringLiteral("Admin"));
    EXPECT_TRUE(usuarioSoloLectura);
    EXPECT_EQ(largo, 20);
    EXPECT_EQ(eco, QLineEdit::Password);
    EXPECT_EQ(caption, QStringLiteral("Catálogo KVZ 4.1 - Autorización"));
}

TEST_F(AutorizacionConfTest, APromptDestroyedWithItsOwnerAuthorisesNothing)
{
    // Owns the prompt; the step below deletes it from inside the modal loop, and ExecuteModal must
    // still return -1 rather than the 0 the wrong password left.
    auto* duenio = new QWidget;
    QTimer::singleShot(0, qApp, [duenio] {
        TfrmAutorizacionConf* d = promptAbierto();
        ASSERT_NE(d, nullptr);
        auto* campo = d->findChild<QLineEdit*>(QStringLiteral("dxeContasenia"));
        QTest::keyClicks(campo, QStringLiteral("x"));
        // A wrong password leaves 0 in the open prompt; then its owner goes.
        QTest::keyClick(campo, Qt::Key_Return);
        delete duenio;
    });
    EXPECT_EQ(TfrmAutorizacionConf::ExecuteModal(duenio, QStringLiteral("C")), QVariant(-1));
    // No visible prompt remains once its owner is gone.
    EXPECT_EQ(promptAbierto(), nullptr);
}
