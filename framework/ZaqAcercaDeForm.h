#pragma once

#include "ZaqForm.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class TZaqbAceptar;

// The framework's about box: product title, file version, the legal line and
// the maker's mail link. Opened with ExecuteModal<F> (the base window's), on
// this class or on a descendant; InicializarForm fills the texts.
//
// A descendant keeps the controls of this layout (it may hide, move or
// restyle them) and adds its own to the central widget.
class TfrmZaqAcercaDe : public TfrmZaqForm {
    Q_OBJECT
public:
    explicit TfrmZaqAcercaDe(QWidget* AOwner = nullptr);

    // Bound to ZaqbAceptar1: closes the box.
    virtual void bOkClick(QObject* Sender);
    // Bound to a click on lDorvakMail: asks the desktop to open "mailto:" and
    // the label's text. What the desktop answers is ignored.
    virtual void lDorvakMailClick(QObject* Sender);

    // The second line of Memo: the copyright word, the legal-copyright text
    // when there is one, " - " and the maker's name.
    static QString LineaLegal(const QString& legalCopyright);

protected:
    // The inherited steps; then lProducto := the application title, Version
    // := "Versión " + the file version, Memo := a blank and the title, then
    // the legal line.
    void InicializarForm() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QLabel* LogoDistribuidor = nullptr;
    QLabel* lProducto = nullptr;
    QLabel* Version = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* lDesarrollado = nullptr;
    QLabel* lDorvak = nullptr;
    QLabel* lDorvakMail = nullptr;
    QFrame* Bevel2 = nullptr;
    TZaqbAceptar* ZaqbAceptar1 = nullptr;
};
