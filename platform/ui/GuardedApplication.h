#pragma once

#include <QApplication>

// The programs' QApplication: an exception that escapes an event handler
// anyway is handed to Application().HandleException instead of unwinding
// through Qt's event dispatch.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;
};
