#pragma once

#include <QString>

#include <exception>
#include <functional>

// The application object of both programs: its title, the pump for pending
// events during long steps, and the application-wide exception hook that every
// guarded handler (see Guarded.h) hands its errors to.
class TApplication {
public:
    using ExceptionHook = std::function<void(const std::exception&)>;

    // Prefixes window captions and is the caption of the standard error box.
    QString Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }

    // Lets pending events (painting, input, timers) run; nothing without an
    // application instance.
    void ProcessMessages();

    // Ends the program once the steps under way have returned (the main
    // window closed): the message loop is asked to quit, and from then on
    // Terminated() tells long steps that process pending events to stop.
    void Terminate();
    bool Terminated() const { return m_terminated; }

    // The hook that gets every exception reaching a handler boundary, except
    // the silent abort. An empty hook puts back the default, ShowException.
    void SetOnException(ExceptionHook hook) { m_hook = std::move(hook); }
    bool HasOnException() const { return bool(m_hook); }

    // Routes an exception to the hook (or ShowException); EAbort is swallowed.
    // Never throws: an error of the hook itself is shown by ShowException.
    void HandleException(const std::exception& e) noexcept;
    // The same for the exception being handled in the enclosing catch block,
    // whatever its type.
    void HandleCurrentException() noexcept;
    // HandleCurrentException once control is back in the event loop (at
    // once without one): for an error inside a widget's own event handling
    // (a grid's cell being written), whose box could delete that widget
    // under the handler.
    void HandleCurrentExceptionLater() noexcept;

    // The standard error box: the message of the innermost cause, with a full
    // stop added when its last character sorts after '.', the title as
    // caption, the error icon and an OK button.
    void ShowException(const std::exception& e);

private:
    QString m_title;
    ExceptionHook m_hook;
    bool m_terminated = false;
};

// The one application object.
TApplication& Application();

// The message shown for an exception: Message() of our own exceptions, what()
// of others, taken from the innermost nested cause when there is one.
QString ExceptionMessage(const std::exception& e);

// True when message boxes and dialogs can be seen: a widget application runs
// on a real display (not the offscreen or minimal platforms of headless runs).
bool GuiAvailable();
