#pragma once

#include <QString>

class QWidget;

// Keeps window placements in one ini file shared by every window of the
// program (the ".pos" file beside it): one section per window name with the
// keys Left, Top, Width, Height and Maximized. The window restores its
// placement when it is first shown and stores it when it closes.
class TFormStorage {
public:
    // The placement file; empty switches the component off.
    QString IniFileName;

    // Moves `window` to the stored placement. Without one, or when the stored
    // rectangle lies on no screen any more, the window is centred on its
    // screen. The size is restored only for windows the user can resize.
    void RestorePlacement(QWidget* window) const;
    // Stores the placement of `window`. Placement is a convenience: a file that
    // cannot be written (a read-only program folder) is left as it is.
    void SavePlacement(const QWidget* window) const;

    // A window's own setting kept with its placement (a choice the user made
    // that the next opening shows again); `defaultValue` without one.
    int ReadInteger(const QWidget* window, const QString& key, int defaultValue) const;
    // Stored like the placement: a file that cannot be written is left alone.
    void WriteInteger(const QWidget* window, const QString& key, int value) const;
};
