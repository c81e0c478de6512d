/*
 * Saves and restores window placements and per-window integers in the ini file named by
 * IniFileName, using the window's objectName as the section. Restoring reads Left and Top, and
 * Width and Height for resizable windows. It estimates the frame with expectedFrame and hands
 * client plus frame to FitOnScreen, which picks the available screen area the frame overlaps most
 * and clamps into it. Without a stored placement, Centre does the same against the window's own
 * screen only. Writers swallow Exception, so a file that cannot be written never stops a window
 * from closing.
 */
#include "ZaqFormStorage.h"

#include "Exception.h"
#include "IniFile.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

// Equal minimum and maximum sizes mean a fixed size; any other pair counts as resizable. This
// decides whether Width and Height are restored and whether FitOnScreen may shrink the window.
bool isResizable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

QMargins marginsOf(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // QRect right and bottom are inclusive on both rectangles, so these subtractions give true
    // border widths just as left and top do. Before the window manager frames the window, both
    // rectangles coincide and all four margins are zero, which expectedFrame treats as unknown.
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// The frame the window manager will put around `window`. Before a window is
// first on screen its own frame is unknown: another framed window's frame
// stands in for it, or else a title bar of the style's height.
QMargins expectedFrame(const QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return QMargins();
    const QMargins own = marginsOf(window);
    if (!own.isNull())
        return own;
    // Visible framed top-level windows are tried in list order, and the first non-zero frame is
    // taken as representative of the window manager's decorations.
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* other : windows) {
        if (other != window && other->isVisible() && !(other->windowFlags() & Qt::FramelessWindowHint)) {
            const QMargins m = marginsOf(other);
            if (!m.isNull())
                return m;
        }
    }
    // Last resort: a top margin of the style's title-bar height, with no side or bottom borders.
    return QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
}

QList<QRect> screenAreas()
{
    // The primary screen goes first because FitOnScreen falls back to areas.first() when the
    // window overlaps nothing. availableGeometry leaves out task bars and docks.
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        // Skips the primary so it is not listed twice.
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    }
    return areas;
}

} // namespace

QScreen* TFormStorage::ScreenOf(const QWidget* window)
{
    QScreen* screen = nullptr;
    // A parented window opens over its owner's top-level window, so the owner's screen wins over
    // the one the window reports itself.
    if (const QWidget* owner = window->parentWidget())
        screen = owner->window()->screen();
    if (!screen)
        screen = window->screen();
    // This can still be null when the application has no screen, so callers check.
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Centred on the window's screen and, when the window is larger than the
// screen (a big layout on a laptop), shrunk to it when it can be resized.
void TFormStorage::Centre(QWidget* window)
{
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = expectedFrame(window);
    // The outer rectangle, client plus frame, is what gets centred, so the title bar counts. For
    // example, a 400x300 client with a 30-pixel title bar is centred as 400x330.
    QRect outer = QRect(QPoint(0, 0), window->size()).marginsAdded(frame);
    outer.moveCenter(area.center());
    // Only this screen's area is passed, so the window is clamped here and never moved to another
    // monitor.
    window->setGeometry(FitOnScreen(outer.marginsRemoved(frame), frame, {area}, isResizable(window)));
}

QRect TFormStorage::FitOnScreen(QRect client, const QMargins& frame, const QList<QRect>& areas, bool resizable)
{
    if (areas.isEmpty())
        return client;
    // Every test uses the outer rectangle, so the whole frame, not just the client, must lie
    // inside the area.
    QRect outer = client.marginsAdded(frame);
    QRect area;
    qint64 best = 0;
    for (const QRect& candidate : areas) {
        const QRect common = candidate.intersected(outer);
        // The product is computed in qint64 because width times height of large rectangles can
        // exceed int. The strict > keeps the earliest area on a tie.
        const qint64 size = qint64(common.width()) * common.height();
        if (size > best) {
            best = size;
            area = candidate;
        }
    }
    // Zero overlap, such as a placement saved on a monitor no longer attached, means lost. The
    // primary area is used and the window is centred on it below.
    const bool lost = best == 0;
    if (lost)
        area = areas.first();
    if (area.contains(outer))
        return client;
    // Shrinking keeps the top-left corner. A fixed-size window larger than the area keeps its size
    // and is only moved.
    if (resizable) {
        outer.setWidth(qMin(outer.width(), area.width()));
        outer.setHeight(qMin(outer.height(), area.height()));
    }
    if (lost) {
        outer.moveCenter(area.center());
    }
    // Right is clamped before left and bottom before top, so for an oversize window the left and
    // top moves win and the title bar stays reachable. For example, with area x 0..999 and an
    // outer width of 1200, moveRight(999) puts left at -200, then moveLeft(0) brings it back to 0.
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    // The frame is removed again because callers set client geometry.
    return outer.marginsRemoved(frame);
}

void TFormStorage::RestorePlacement(QWidget* window) const
{
    const QString section = window->objectName();
    // An unnamed window or an empty file name is centred without touching any file.
    if (IniFileName.isEmpty() || section.isEmpty()) {
        Centre(window);
        return;
    }
    const TIniFile ini(IniFileName);
    // Both coordinates must be present; a partial section counts as no placement.
    if (!ini.ValueExists(section, QStringLiteral("Left")) || !ini.ValueExists(section, QStringLiteral("Top"))) {
        Centre(window);
        return;
    }
    const bool resizable = isResizable(window);
    // A fixed-size window keeps its current size; only its position comes from the file.
    QRect client(ini.ReadInteger(section, QStringLiteral("Left"), window->x()),
                 ini.ReadInteger(section, QStringLiteral("Top"), window->y()), window->width(), window->height());
    if (resizable) {
        // A missing Width or Height falls back to the current size.
        client.setWidth(ini.ReadInteger(section, QStringLiteral("Width"), client.width()));
        client.setHeight(ini.ReadInteger(section, QStringLiteral("Height"), client.height()));
        // A size the window cannot take is not restored.
        if (client.width() < window->minimumWidth() || client.height() < window->minimumHeight()
            || client.width() > window->maximumWidth() || client.height() > window->maximumHeight())
            client.setSize(window->size());
    }
    // A non-positive size, for example from a hand-edited file or a fixed window not yet sized,
    // falls back to centring.
    if (client.width() <= 0 || client.height() <= 0) {
        Centre(window);
        return;
    }
    // The frame is estimated because the window is usually not shown yet. All screens are offered,
    // so a placement on a secondary monitor survives.
    window->setGeometry(FitOnScreen(client, expectedFrame(window), screenAreas(), resizable));
    // Maximised is applied after setGeometry, so the geometry underneath the maximised state is
    // the restored one.
    if (resizable && ini.ReadBool(section, QStringLiteral("Maximized"), false))
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void TFormStorage::SavePlacement(const QWidget* window) const
{
    const QString section = window->objectName();
    if (IniFileName.isEmpty() || section.isEmpty())
        return;
    const bool maximized = window->isMaximized();
    // A maximised window keeps the placement it will get back when restored.
    const QRect client = maximized ? window->normalGeometry() : window->geometry();
    // Only Exception is caught; any other exception type leaves this method.
    try {
        TIniFile ini(IniFileName);
        ini.WriteInteger(section, QStringLiteral("Left"), client.x());
        ini.WriteInteger(section, QStringLiteral("Top"), client.y());
        ini.WriteInteger(section, QStringLiteral("Width"), client.width());
        ini.WriteInteger(section, QStringLiteral("Height"), client.height());
        ini.WriteBool(section, QStringLiteral("Maximized"), maximized);
    } catch (const Exception&) {
    }
}

int TFormStorage::ReadInteger(const QWidget* window, const QString& key, int defaultValue) const
{
    const QString section = window->objectName();
    // Follows the same section rule as placement: with no file or no objectName, defaultValue
    // comes back without reading.
    if (IniFileName.isEmpty() || section.isEmpty())
        return defaultValue;
    // A fresh TIniFile is opened on each call. Unlike the writers, there is no catch here.
    return TIniFile(IniFileName).ReadInteger(section, key, defaultValue);
}

void TFormStorage::WriteInteger(const QWidget* window, const QString& key, int value) const
{
    const QString section = window->objectName();
    // Silently does nothing without a file name or section, mirroring SavePlacement.
    if (IniFileName.isEmpty() || section.isEmpty())
        return;
    try {
        TIniFile ini(IniFileName);
        ini.WriteInteger(section, key, value);
    } catch (const Exception&) {
    }
}
