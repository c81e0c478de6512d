#pragma once

#include "ZaqAcercaDeForm.h"

class QLabel;

// The client's about box: borderless, a picture covering the whole box (the
// user drags the box by it) and a picture of an accept button that closes it.
// The framework's texts (title, version, legal line, the maker's mail) are
// placed on the picture; the base's other controls are hidden.
class TfrmAcercaDe : public TfrmZaqAcercaDe {
    Q_OBJECT
public:
    explicit TfrmAcercaDe(QWidget* AOwner = nullptr);

    // Only the base window's creation.
    void FormCreate(QObject* Sender) override;
    // Closes the box.
    virtual void imAceptarClick(QObject* Sender);
    // Any mouse button: the window system moves the box with the mouse.
    virtual void logoAcercadeMouseDown(QObject* Sender, Qt::MouseButton Button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLabel* logoAcercade = nullptr;
    QLabel* imAceptar = nullptr;
};
