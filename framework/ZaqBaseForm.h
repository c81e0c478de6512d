#pragma once

#include <QMainWindow>

// The plain window every framework window stands on. A main window rather than
// a dialog, because list windows, dialogs and the main window alike may carry a
// menu, tool bars and a status bar; the modal run is the framework's own.
class TfrmZaqBaseForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmZaqBaseForm(QWidget* AOwner = nullptr) : QMainWindow(AOwner) {}
};
