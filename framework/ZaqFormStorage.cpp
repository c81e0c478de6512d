#include "ZaqFormStorage.h"

#include "Exception.h"
#include "IniFile.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

bool isResizable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

bool onSomeScreen(const QRect& rect)
{
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        if (screen->availableGeometry().intersects(rect))
            return true;
    }
    return false;
}

void centre(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

void TFormStorage::RestorePlacement(QWidget* window) const
{
    const QString section = window->objectName();
    if (IniFileName.isEmpty() || section.isEmpty()) {
        centre(window);
        return;
    }
    const TIniFile ini(IniFileName);
    if (!ini.ValueExists(section, QStringLiteral("Left")) || !ini.ValueExists(section, QStringLiteral("Top"))) {
        centre(window);
        return;
    }
    const int left = ini.ReadInteger(section, QStringLiteral("Left"), window->x());
    const int top = ini.ReadInteger(section, QStringLiteral("Top"), window->y());
    int width = window->width();
    int height = window->height();
    if (isResizable(window)) {
        width = ini.ReadInteger(section, QStringLiteral("Width"), width);
        height = ini.ReadInteger(section, QStringLiteral("Height"), height);
    }
    if (width <= 0 || height <= 0 || !onSomeScreen(QRect(left, top, width, height))) {
        centre(window);
        return;
    }
    if (isResizable(window))
        window->resize(width, height);
    window->move(left, top);
    if (isResizable(window) && ini.ReadBool(section, QStringLiteral("Maximized"), false))
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void TFormStorage::SavePlacement(const QWidget* window) const
{
    const QString section = window->objectName();
    if (IniFileName.isEmpty() || section.isEmpty())
        return;
    const bool maximized = window->isMaximized();
    // A maximised window keeps the placement it will get back when restored.
    const QRect rect = maximized ? window->normalGeometry() : window->geometry();
    const QPoint topLeft = maximized ? rect.topLeft() : window->pos();
    try {
        TIniFile ini(IniFileName);
        ini.WriteInteger(section, QStringLiteral("Left"), topLeft.x());
        ini.WriteInteger(section, QStringLiteral("Top"), topLeft.y());
        ini.WriteInteger(section, QStringLiteral("Width"), rect.width());
        ini.WriteInteger(section, QStringLiteral("Height"), rect.height());
        ini.WriteBool(section, QStringLiteral("Maximized"), maximized);
    } catch (const Exception&) {
    }
}

int TFormStorage::ReadInteger(const QWidget* window, const QString& key, int defaultValue) const
{
    const QString section = window->objectName();
    if (IniFileName.isEmpty() || section.isEmpty())
        return defaultValue;
    return TIniFile(IniFileName).ReadInteger(section, key, defaultValue);
}

void TFormStorage::WriteInteger(const QWidget* window, const QString& key, int value) const
{
    const QString section = window->objectName();
    if (IniFileName.isEmpty() || section.isEmpty())
        return;
    try {
        TIniFile ini(IniFileName);
        ini.WriteInteger(section, key, value);
    } catch (const Exception&) {
    }
}
