#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

class QScreen;
class QWidget;

// Keeps window placements in one ini file shared by every window of the
// program (the ".pos" file beside it): one section per window name with the
// keys Left, Top, Width, Height and Maximized. Left, Top, Width and Height
// are the window's client area (its frame is the window manager's and is not
// known before the window is on screen), so what is stored is exactly what is
// restored. The window restores its placement when it is first shown and
// stores it when it closes.
class TFormStorage {
public:
    // The placement file; empty switches the component off.
    QString IniFileName;

    // Gives `window` the stored placement, brought onto the screen when it
    // no longer fits there (another monitor, a smaller screen). Without one
    // the window is centred on its screen. The size is restored only for
    // windows the user can resize.
    void RestorePlacement(QWidget* window) const;
    // Stores the placement of `window`. Placement is a convenience: a file that
    // cannot be written (a read-only program folder) is left as it is.
    void SavePlacement(const QWidget* window) const;

    // A window's own setting kept with its placement (a choice the user made
    // that the next opening shows again); `defaultValue` without one.
    int ReadInteger(const QWidget* window, const QString& key, int defaultValue) const;
    // Stored like the placement: a file that cannot be written is left alone.
    void WriteInteger(const QWidget* window, const QString& key, int value) const;

    // Where a window whose client area is `client` and whose frame adds
    // `frame` goes so that its whole frame lies in one of the screen areas
    // `areas` (the first one is the primary screen): unchanged when it does
    // already; otherwise moved onto the area it overlaps most (shrunk to it
    // when `resizable` and too big); centred on the primary area when it
    // overlaps none. The title bar wins when the window is taller than the
    // area. Answers the client area; `client` itself when `areas` is empty.
    static QRect FitOnScreen(QRect client, const QMargins& frame, const QList<QRect>& areas, bool resizable);
    // Centres `window` on its screen, brought within it as above.
    static void Centre(QWidget* window);
    // The screen a window opens on: its owner's when it has one, else its
    // own (or the primary screen).
    static QScreen* ScreenOf(const QWidget* window);
};
