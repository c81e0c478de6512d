#pragma once

#include "MessageRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

// A MessageRecorder whose boxes behave as the real ones do while they are
// up: each is a modal window of its own that takes the focus from the window
// that asked for it and runs a nested event loop, in which queued calls and
// deferred deletes happen, until it is answered (after a few turns of its
// loop, and after the step given to WhileShown, if any); then the window
// that was active is active again.
class ModalMessageRecorder : public MessageRecorder {
public:
    // Runs while each later box is up, inside its event loop (a window
    // closed, a key pressed elsewhere).
    void WhileShown(std::function<void()> step) { m_whileShown = std::move(step); }

    int Show(const MessageRequest& request) override
    {
        const int answer = MessageRecorder::Show(request);
        QDialog box;
        box.setWindowTitle(request.caption);
        box.setModal(true);
        int turns = 0;
        std::function<void()> turn = [&] {
            ++turns;
            if (turns == kTurns && m_whileShown) {
                const std::function<void()> step = m_whileShown;
                step();
            }
            if (turns < 2 * kTurns)
                QTimer::singleShot(0, &box, turn);
            else
                box.done(0);
        };
        QTimer::singleShot(0, &box, turn);
        // The window that was active gets the keyboard back afterwards, as
        // the window system gives it.
        const QPointer<QWidget> activa = QApplication::activeWindow();
        box.exec();
        if (activa && activa->isVisible())
            QApplication::setActiveWindow(activa);
        return answer;
    }

private:
    static constexpr int kTurns = 5;
    std::function<void()> m_whileShown;
};

// Types `text` into `widget` key by key, as a user does, letting what each
// key brings about (a box among them) happen before the next; the keys stop
// when the widget goes meanwhile.
inline void TypeKeyByKey(QWidget* widget, const QString& text)
{
    const QPointer<QWidget> vigente = widget;
    for (const QChar tecla : text) {
        if (vigente)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(tecla), Qt::NoModifier);
        QCoreApplication::processEvents();
    }
}
