#include "Application.h"
#include "Clock.h"
#include "FileChooser.h"
#include "MessageDlg.h"
#include "MessageRecorder.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(MessageDlg, RecorderSeesSpanishBoxesAndAnswersFromItsScript)
{
    Application().SetTitle(QStringLiteral("Catálogo KVZ 4.1"));
    MessageRecorder boxes;

    struct Case {
        TMsgDlgType kind;
        TMsgDlgButtons buttons;
        const char* caption;
        TMsgDlgBtn defaultButton;
        TMsgDlgBtn escapeButton;
        int unattended;
    };
    // The caption follows the kind, and mtCustom uses the application title. The default is OK or
    // Yes, whichever is present. Esc maps to Cancel, else No, else OK, which is also what the
    // recorder answers when nothing is queued.
    const Case cases[] = {
        {mtInformation, mbOK, "Información", mbOK, mbOK, mrOk},
        {mtError, mbOK, "Error", mbOK, mbOK, mrOk},
        {mtWarning, mbOK | mbCancel, "Advertencia", mbOK, mbCancel, mrCancel},
        {mtConfirmation, mbYes | mbNo, "Confirmación", mbYes, mbNo, mrNo},
        {mtInformation, mbYes | mbNo | mbCancel, "Información", mbYes, mbCancel, mrCancel},
        {mtCustom, mbOK, "Catálogo KVZ 4.1", mbOK, mbOK, mrOk},
    };
    for (const Case& c : cases) {
        // Clearing before each box makes Last() the request from this iteration.
        boxes.Clear();
        EXPECT_EQ(MessageDlg(QStringLiteral("¿Desea continuar?"), c.kind, c.buttons), c.unattended) << c.caption;
        const MessageRequest& r = boxes.Last();
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.defaultButton, c.defaultButton) << c.caption;
        EXPECT_EQ(r.escapeButton, c.escapeButton) << c.caption;
    }

    boxes.Clear();
    // Two answers for two boxes, taken in call order, so the queue is empty by the time
    // ShowMessage runs.
    boxes.Answer(mrYes);
    boxes.Answer(mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("uno\rdos"), mtInformation, mbYes | mbNo), mrYes);
    EXPECT_EQ(MessageDlg(QStringLiteral("tres\r\ncuatro"), mtInformation, mbYes | mbNo), mrNo);
    ShowMessage(QStringLiteral("listo"));
    // Carriage returns, alone or before a line feed, become line feeds in the recorded text.
    EXPECT_EQ(boxes.Texts(), (QStringList{"uno\ndos", "tres\ncuatro", "listo"}));
    // ShowMessage shows a custom box, so its caption is the application title.
    EXPECT_EQ(boxes.Last().kind, mtCustom);
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("Catálogo KVZ 4.1"));
    EXPECT_EQ(boxes.PendingAnswers(), 0);

    EXPECT_EQ(MessageDlgButtonText(mbOK), QStringLiteral("Aceptar"));
    EXPECT_EQ(MessageDlgButtonText(mbCancel), QStringLiteral("Cancelar"));
    // The & marks the letter used as the keyboard shortcut.
    EXPECT_EQ(MessageDlgButtonText(mbYes), QStringLiteral("&Si"));
    EXPECT_EQ(MessageDlgButtonText(mbNo), QStringLiteral("&No"));
    Application().SetTitle(QString());
}

TEST(MessageDlg, WithoutAVisibleScreenNothingBlocks)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // With the offscreen platform set before the application is built, GuiAvailable() reports
    // false.
    QApplication app(argc, argv);
    ASSERT_FALSE(GuiAvailable());

    // The real services, not a recorder: they log and answer as if Esc was pressed.
    EXPECT_EQ(MessageDlg(QStringLiteral("¿Borrar?"), mtConfirmation, mbYes | mbNo), mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("Hecho"), mtInformation, mbOK), mrOk);
    // With no screen, the open-file chooser returns an empty path, the same as a cancelled dialog.
    EXPECT_TRUE(ChooseOpenFile(QStringLiteral("Abrir"), QString(), QStringLiteral("*.jpg")).isEmpty());
}

TEST(ReplaceableServices, ClockAndFileChooserAnswerFromTheTest)
{
    {
        // While in scope, the fixed clock drives both Today() and Now(); Set moves it across
        // midnight.
        FixedClock clock(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
        EXPECT_EQ(Today(), QDate(2024, 2, 29));
        clock.Set(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        EXPECT_EQ(Now(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    }
    // Once the FixedClock is destroyed, Today() comes from the system clock again and no longer
    // gives the fixed date.
    EXPECT_NE(Today(), QDate(2024, 3, 1)); // the system clock is back

    ScriptedFileChooser chooser;
    // One queued answer: the first request takes it, and any later one gets an empty path.
    chooser.Answer(QStringLiteral("/tmp/lista.xls"));
    EXPECT_EQ(ChooseSaveFile(QStringLiteral("Exportar"), QStringLiteral("/tmp"), QStringLiteral("Excel (*.xls)"),
                             QStringLiteral("xls")),
              QStringLiteral("/tmp/lista.xls"));
    EXPECT_TRUE(ChooseFolder(QStringLiteral("Imágenes"), QString()).isEmpty()); // no answer left: cancelled
    ASSERT_EQ(chooser.requests.size(), 2u);
    EXPECT_EQ(chooser.requests[0].kind, FileRequest::SaveFile);
    EXPECT_EQ(chooser.requests[0].defaultSuffix, QStringLiteral("xls"));
    EXPECT_EQ(chooser.requests[1].kind, FileRequest::Folder);
}

} // namespace
