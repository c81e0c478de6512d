#include "FrameworkFixture.h"

#include "ZaqAcercaDeForm.h"
#include "ZaqBitBtn.h"
#include "ZaqVersion.h"

#include "MessageRecorder.h"
#include "Shell.h"
#include "ZaqAyuda.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Reads the texts the about box shows while it is open.
class SondaAcercaDe : public TfrmZaqAcercaDe {
public:
    // Set by each probe's constructor and never cleared, so it points at the most recently built
    // probe and is meaningful only while, or just after, that dialog runs.
    static inline SondaAcercaDe* ultima = nullptr;
    explicit SondaAcercaDe(QWidget* owner = nullptr)
        : TfrmZaqAcercaDe(owner)
    {
        ultima = this;
    }
    QStringList Textos() const
    {
        // The order matters: the expectation compares the window title, product label, version
        // label and memo text, in that order.
        return {windowTitle(), lProducto->text(), Version->text(), Memo->toPlainText()};
    }
    QLabel* Mail() const { return lDorvakMail; }
    TZaqbAceptar* Aceptar() const { return ZaqbAceptar1; }
};

using ZaqAcercaDe = FrameworkTest;

// Help and the mail link go to the desktop; when it cannot open them the user
// is told, instead of nothing happening.
TEST_F(ZaqAcercaDe, HelpAndMailTheDesktopCannotOpenSaySo)
{
    MessageRecorder mensajes;
    os::RecordingShell shell;
    // With answer false the shell reports that it could not open the request, which makes each
    // opener show the "no se pudo abrir" message.
    shell.answer = false;
    programa.write(QStringLiteral("ayuda.chm"), "chm");
    const QString ayuda = programa.file(QStringLiteral("ayuda.chm"));
    // First request, the help file opened through the desktop help service: it must add exactly
    // one shell request and one message naming the file's full path.
    TServicioAyudaEscritorio().HtmlHelp(ayuda, TServicioAyuda::HH_DISPLAY_TOC, 0);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(mensajes.Texts(), QStringList{QStringLiteral("No se pudo abrir \"") + ayuda
                                            + QStringLiteral("\": el escritorio no tiene un programa para abrirlo.")});

    // Drops the help message so that the next expectation sees only the message for the mail link.
    mensajes.Clear();
    Luego([&] {
        // Clicking the mail label makes the second shell request; its target is read back from the
        // recording instead of being repeated here.
        QTest::mouseClick(SondaAcercaDe::ultima->Mail(), Qt::LeftButton);
        QTest::mouseClick(SondaAcercaDe::ultima->Aceptar(), Qt::LeftButton);
    });
    // Blocks until the queued clicks accept the dialog; the shell and message checks that follow
    // rely on that.
    TfrmZaqForm::ExecuteModal<SondaAcercaDe>(nullptr);
    ASSERT_EQ(shell.requests.size(), 2u);
    EXPECT_EQ(mensajes.Texts(), QStringList{QStringLiteral("No se pudo abrir \"") + shell.requests[1].target
                                            + QStringLiteral("\": el escritorio no tiene un programa para abrirlo.")});
    EXPECT_TRUE(errores.isEmpty());
}

TEST_F(ZaqAcercaDe, ShowsTitleVersionAndLegalLine)
{
    // This title appears three times in the expectation: with " - Acerca de ..." in the caption,
    // alone in the product label, and after a leading space in the memo.
    Application().SetTitle(QStringLiteral("Catálogo KVZ 4.1"));
    os::RecordingShell shell;
    QStringList textos;
    Luego([&] {
        textos = SondaAcercaDe::ultima->Textos();
        QTest::mouseClick(SondaAcercaDe::ultima->Mail(), Qt::LeftButton);
        QTest::mouseClick(SondaAcercaDe::ultima->Aceptar(), Qt::LeftButton);
    });
    TfrmZaqForm::ExecuteModal<SondaAcercaDe>(nullptr);

    // The version label is "Versión " followed by this file version, so both are checked against
    // the same value.
    EXPECT_EQ(ZaqFileVersion(), QStringLiteral("4.1.2.0"));
    EXPECT_EQ(textos, (QStringList{
                          QStringLiteral("Catálogo KVZ 4.1 - Acerca de ..."),
                          QStringLiteral("Catálogo KVZ 4.1"),
                          QStringLiteral("Versión 4.1.2.0"),
                          QStringLiteral(" Catálogo KVZ 4.1\nCopyright ") + ZaqLegalCopyright()
                              + QStringLiteral(" - DORVAK informática"),
                      }));
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].target, QStringLiteral("mailto:soporte@dorvak.com.ar"));
    EXPECT_TRUE(errores.isEmpty());
}

TEST_F(ZaqAcercaDe, LegalLineWithoutCopyrightTextKeepsWordAndMaker)
{
    EXPECT_EQ(TfrmZaqAcercaDe::LineaLegal(QString()), QStringLiteral("Copyright - DORVAK informática"));
}

} // namespace
