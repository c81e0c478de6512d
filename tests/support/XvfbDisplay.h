#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

struct _XDisplay;

// A virtual X display (Xvfb) that the test starts on a free display number,
// for a program run on it as the user runs it: the test finds the windows the
// program shows and types into them. There is no window manager: a window
// gets the keyboard when the test gives it (as a click on it would). Xvfb is
// killed when the object goes.
class XvfbDisplay {
public:
    // Throws std::runtime_error when Xvfb does not come up.
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", for DISPLAY.
    QString Name() const;

    struct Window {
        unsigned long id = 0;
        QString title;
    };
    // The windows shown now, from the bottom one to the top one.
    std::vector<Window> Windows() const;
    // The titles of the windows shown now, bottom to top, joined by " | "
    // (for failure messages).
    std::string Titles() const;
    // Waits, `limit` at most, for a shown window that `matches` (the top one
    // of them) and stays shown; its id, or 0 when none came.
    unsigned long WaitForWindow(const std::function<bool(const Window&)>& matches,
                                std::chrono::milliseconds limit) const;
    // Waits, `limit` at most, until `window` is no longer shown.
    bool WaitUntilGone(unsigned long window, std::chrono::milliseconds limit) const;
    bool Shown(unsigned long window) const;
    // The top windows mapped since the last call, in order; the first call
    // starts the count and answers none. A window put on the screen twice
    // (made again after it showed) counts twice. Pop-ups that bypass a window
    // manager, such as menus, are left out.
    std::vector<unsigned long> Mapped();

    // Brings `window` to the top and makes it the active one, with the
    // keyboard, as a click on it would.
    void Activate(unsigned long window);
    // Activates `window` and presses each key of `keys` in turn:
    // X key names ("Escape", "Return", "Down", "a") with modifiers in front
    // ("alt+a", "ctrl+shift+s").
    void Type(unsigned long window, const QStringList& keys);
    // The same without activating it first (a menu it opened keeps the
    // keyboard).
    void Press(unsigned long window, const QStringList& keys);

private:
    pid_t m_pid = -1;
    int m_number = -1;
    _XDisplay* m_display = nullptr;
    bool m_countingMaps = false;
};
