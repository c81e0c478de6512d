/*
 * Checks that RunGuarded, Guard and GuardedApplication stop exceptions from leaving a callback, a
 * Qt signal or a Qt event. A call to Abort() ends quietly. Any other exception's message goes to
 * the handler set with Application().SetOnException. When no handler is set, or the handler itself
 * throws, a standard error box is shown, which MessageRecorder captures.
 */
#include "Application.h"
#include "Exception.h"
#include "Guarded.h"
#include "GuardedApplication.h"
#include "MessageRecorder.h"

#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Installs a hook that records the messages it gets.
class HookRecorder {
public:
    HookRecorder()
    {
        // The lambda captures this, so the destructor must clear the handler before messages is
        // destroyed; clearing it also leaves no handler behind for later tests.
        Application().SetOnException([this](const std::exception& e) { messages << ExceptionMessage(e); });
    }
    ~HookRecorder() { Application().SetOnException({}); }
    QStringList messages;
};

TEST(Guarded, AbortIsSilentAndEverythingElseReachesTheHook)
{
    MessageRecorder boxes;
    HookRecorder hook;

    RunGuarded([] { Abort(); });
    RunGuarded([] { throw Exception(QStringLiteral("No se puede establecer la conexión")); });
    RunGuarded([] { throw std::runtime_error("division by zero"); });
    RunGuarded([] { throw 42; });
    RunGuarded([] {
        try {
            throw Exception(QStringLiteral("causa"));
        } catch (...) {
            std::throw_with_nested(Exception(QStringLiteral("envoltorio")));
        }
    });
    RunGuarded([] {});
    // Abort and the empty callback add nothing. A thrown int arrives as Error desconocido, and for
    // the nested pair the hook gets the inner message, causa, not envoltorio.
    EXPECT_EQ(hook.messages, (QStringList{"No se puede establecer la conexión", "division by zero", "Error desconocido",
                                          "causa"}));
    EXPECT_TRUE(boxes.Shown().empty());

    // A hook that fails itself: its error gets the standard box, nothing escapes.
    Application().SetOnException([](const std::exception&) { throw std::runtime_error("hook failed"); });
    RunGuarded([] { throw Exception(QStringLiteral("x")); });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The box adds a final period that the handler's message lacked, by the same rule the next
    // test checks case by case.
    EXPECT_EQ(boxes.Last().text, QStringLiteral("hook failed."));
    // A hook that aborts ends quietly.
    Application().SetOnException([](const std::exception&) { Abort(); });
    RunGuarded([] { throw Exception(QStringLiteral("y")); });
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST(Guarded, DefaultHookShowsTheStandardErrorBox)
{
    MessageRecorder boxes;
    // The title is shared application state used as every error box caption, so the test clears it
    // at the end.
    Application().SetTitle(QStringLiteral("Catálogo KVZ 4.1"));
    struct Case { const char* message; const char* shown; };
    const Case cases[] = {
        {"Fallo de conexión", "Fallo de conexión."},
        {"Fallo.", "Fallo."},
        {"Error (1)", "Error (1)"}, // ')' sorts before '.'
        {"¿Seguro?", "¿Seguro?."},  // '?' sorts after '.'
        {"código 7", "código 7."},
        {"", ""},
    };
    for (const Case& c : cases)
        RunGuarded([&] { throw Exception(QString::fromUtf8(c.message)); });
    ASSERT_EQ(boxes.Shown().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(boxes.Shown()[i].text, QString::fromUtf8(cases[i].shown));
        // Every box is an error box with only an OK button, whatever the message.
        EXPECT_EQ(boxes.Shown()[i].kind, mtError);
        EXPECT_EQ(boxes.Shown()[i].caption, QStringLiteral("Catálogo KVZ 4.1"));
        EXPECT_EQ(boxes.Shown()[i].buttons, TMsgDlgButtons(mbOK));
    }
    Application().SetTitle(QString());
}

class Thrower : public QObject {
public:
    // Throws from inside Qt's event handling for the User type only; other events go to QObject as
    // usual.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw Exception(QStringLiteral("desde un evento"));
        return QObject::event(e);
    }
};

TEST(Guarded, NothingCrossesQtDispatch)
{
    HookRecorder hook;
    QObject source;
    // Both guarded slots run on one name change: the first throws and its message reaches the
    // hook, the second aborts and leaves no message, and nothing escapes setObjectName.
    QObject::connect(&source, &QObject::objectNameChanged,
                     Guard([](const QString& name) { throw Exception(QStringLiteral("señal ") + name); }));
    QObject::connect(&source, &QObject::objectNameChanged, Guard([] { Abort(); }));
    source.setObjectName(QStringLiteral("uno"));
    EXPECT_EQ(hook.messages, QStringList{"señal uno"});

    // The offscreen platform must be set before the application object exists, so no display is
    // needed. argc and argv are locals that outlive app, as Qt requires.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    GuardedApplication app(argc, argv);
    Thrower thrower;
    QEvent event(QEvent::User);
    // sendEvent returns false because GuardedApplication caught the exception and passed its
    // message to the hook instead of letting it unwind through Qt.
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
    EXPECT_EQ(hook.messages, (QStringList{"señal uno", "desde un evento"}));
}

} // namespace
