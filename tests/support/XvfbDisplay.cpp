/*
 * Starts a private Xvfb server as a child process, learns its display number through a pipe, and
 * connects to it with Xlib. The destructor closes the connection and kills and reaps the child.
 * The other methods use that connection to list viewable top-level windows with their titles and
 * to poll that list until a window appears stably or vanishes. They also collect map events from
 * the root window and send activation and synthetic key events to a window.
 */
#include "XvfbDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

// A window's title as the program set it (UTF-8), or its plain name.
QString titleOf(Display* d, ::Window w)
{
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Up to 1024 32-bit units are asked for. A property of another type is freed, and the plain
    // window name is tried instead.
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success
        && data) {
        const QString title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
        if (type == utf8)
            return title;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const QString title = QString::fromLatin1(name);
        XFree(name);
        return title;
    }
    return QString();
}

// A window may go between listing it and asking about it: Xlib's own
// handler would end the test process there.
int ignoreErrors(Display*, XErrorEvent*)
{
    // Returning zero lets Xlib carry on after any error, such as one about a window that has
    // already gone.
    return 0;
}

unsigned modifierOf(const QString& name)
{
    if (name == QLatin1String("alt"))
        return Mod1Mask;
    if (name == QLatin1String("ctrl"))
        return ControlMask;
    if (name == QLatin1String("shift"))
        return ShiftMask;
    // Only alt, ctrl and shift are known, matched exactly in lower case.
    throw std::runtime_error("unknown modifier " + name.toStdString());
}

} // namespace

XvfbDisplay::XvfbDisplay()
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Everything the child needs is made before fork.
    // Xvfb writes its display number to descriptor 3 once it takes clients.
    std::string program = "/usr/bin/Xvfb", displayfd = "-displayfd", fd = "3", screen = "-screen",
                screenNumber = "0", size = "1280x1024x24", nolisten = "-nolisten", tcp = "tcp";
    // The strings live in the parent and are copied into the child by fork, so nothing is
    // allocated between fork and exec.
    char* argv[] = {program.data(), displayfd.data(), fd.data(), screen.data(), screenNumber.data(),
                    size.data(), nolisten.data(), tcp.data(), nullptr};
    const pid_t pid = fork();
    if (pid < 0) {
        close(ready[0]);
        close(ready[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        // The child clears its blocked signals, since the parent's mask would otherwise carry over
        // to Xvfb through exec.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The write end of the pipe goes to Xvfb as descriptor 3; everything
        // else of the test's stays behind.
        if (ready[1] == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(ready[1], 3);
        // Xvfb's standard streams go to /dev/null so its output does not mix with the test's.
        const int out = open("/dev/null", O_RDWR);
        if (out >= 0) {
            dup2(out, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        // Descriptors from 4 upwards are closed with close_range or, when that call fails, one by
        // one up to 4095.
        if (syscall(SYS_close_range, 4u, ~0u, 0u) != 0)
            for (int f = 4; f < 4096; ++f)
                close(f);
        execv(argv[0], argv);
        // Reached only when Xvfb cannot be run; the parent then reads no number and throws.
        _exit(127);
    }
    m_pid = pid;
    close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    // The number arrives as digits ended by a newline, read one byte at a time within 20 seconds
    // in all. A time-out, end of pipe or read error stops reading; "99\n" gives display :99.
    const auto until = steady_clock::now() + seconds(20);
    while (steady_clock::now() < until) {
        const int left = int(duration_cast<milliseconds>(until - steady_clock::now()).count());
        if (poll(&p, 1, left > 0 ? left : 0) <= 0)
            break;
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(ready[0]);
    if (!number.empty()) {
        m_number = std::stoi(number);
        // The error handler is in place before the first request to the new server.
        XSetErrorHandler(ignoreErrors);
        m_display = XOpenDisplay(Name().toLocal8Bit().constData());
    }
    if (!m_display) {
        // When no connection was made, the child is killed and reaped before throwing, so no Xvfb
        // is left running.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        throw std::runtime_error("Xvfb did not come up");
    }
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_display)
        XCloseDisplay(m_display);
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

QString XvfbDisplay::Name() const { return QStringLiteral(":%1").arg(m_number); }

std::vector<XvfbDisplay::Window> XvfbDisplay::Windows() const
{
    std::vector<Window> shown;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // Only direct children of the root that are viewable count; a failed query answers an empty
    // list.
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
        return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable)
            shown.push_back({children[i], titleOf(m_display, children[i])});
    }
    if (children)
        XFree(children);
    return shown;
}

std::string XvfbDisplay::Titles() const
{
    QStringList titles;
    for (const Window& w : Windows())
        titles << w.title;
    return titles.join(QStringLiteral(" | ")).toStdString();
}

bool XvfbDisplay::Shown(unsigned long window) const
{
    for (const Window& w : Windows())
        if (w.id == window)
            return true;
    return false;
}

unsigned long XvfbDisplay::WaitForWindow(const std::function<bool(const Window&)>& matches,
                                         milliseconds limit) const
{
    // A window that Qt makes again (a window turned into a dialog gets a
    // new native window) shows for a moment under its first id: the one
    // answered is the one still shown half a second later.
    const auto until = steady_clock::now() + limit;
    unsigned long seen = 0;
    steady_clock::time_point since;
    do {
        unsigned long found = 0;
        // When several windows match, the last one in the list is taken.
        for (const Window& w : Windows())
            if (matches(w))
                found = w.id;
        // A new id, or none, restarts the 500 ms clock. If A shows at 0 ms and B replaces it at
        // 100 ms, B is answered at about 600 ms; 0 is answered when the limit passes first.
        if (found != seen) {
            seen = found;
            since = steady_clock::now();
        } else if (seen && steady_clock::now() - since >= milliseconds(500)) {
            return seen;
        }
        std::this_thread::sleep_for(milliseconds(50));
    } while (steady_clock::now() < until);
    return 0;
}

bool XvfbDisplay::WaitUntilGone(unsigned long window, milliseconds limit) const
{
    const auto until = steady_clock::now() + limit;
    // Checked every 50 ms: true as soon as the window is no longer viewable, false once the limit
    // passes.
    while (Shown(window)) {
        if (steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return true;
}

std::vector<unsigned long> XvfbDisplay::Mapped()
{
    std::vector<unsigned long> mapped;
    // The first call only starts listening for map events on the root and answers nothing. Later
    // calls answer the windows mapped since the call before.
    if (!m_countingMaps) {
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
        m_countingMaps = true;
        return mapped;
    }
    XSync(m_display, False);
    while (XPending(m_display) > 0) {
        XEvent e;
        XNextEvent(m_display, &e);
        // Every pending event is consumed, but only map notices for top-level windows that are not
        // override-redirect are kept.
        if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(m_display) && !e.xmap.override_redirect)
            mapped.push_back(e.xmap.window);
    }
    return mapped;
}

void XvfbDisplay::Activate(unsigned long window)
{
    XRaiseWindow(m_display, window);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    // What a window manager sends to the window it activates: Qt takes the
    // window for the active one (its short cuts work) only then.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // from an application
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &e);
    // Delivered before anything typed next: in the same batch, Qt may read
    // the keys before it takes the window for the active one.
    XSync(m_display, False);
}

void XvfbDisplay::Type(unsigned long window, const QStringList& keys)
{
    Activate(window);
    Press(window, keys);
}

void XvfbDisplay::Press(unsigned long window, const QStringList& keys)
{
    for (const QString& key : keys) {
        // A key such as ctrl+shift+Return splits at '+'. The last part is the keysym name, and the
        // others are modifiers whose masks are or-ed into the event state.
        QStringList parts = key.split(QLatin1Char('+'));
        const QString name = parts.takeLast();
        unsigned state = 0;
        for (const QString& m : std::as_const(parts))
            state |= modifierOf(m);
        const KeySym sym = XStringToKeysym(name.toLatin1().constData());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(m_display, sym);
        // A name with no keysym, or a keysym with no key on this server's keyboard, throws.
        if (!code)
            throw std::runtime_error("no key " + key.toStdString());
        XEvent e{};
        e.xkey.display = m_display;
        e.xkey.window = window;
        e.xkey.root = DefaultRootWindow(m_display);
        e.xkey.subwindow = None;
        e.xkey.time = CurrentTime;
        e.xkey.x = e.xkey.y = e.xkey.x_root = e.xkey.y_root = 1;
        e.xkey.same_screen = True;
        e.xkey.keycode = code;
        e.xkey.state = state;
        e.xkey.type = KeyPress;
        // Each key is a press followed by a release, sent straight to the window. Nothing is
        // flushed until all keys are queued.
        XSendEvent(m_display, window, True, KeyPressMask, &e);
        e.xkey.type = KeyRelease;
        XSendEvent(m_display, window, True, KeyReleaseMask, &e);
    }
    XSync(m_display, False);
}
