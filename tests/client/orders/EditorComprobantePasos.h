#pragma once

// What a user does in the order and quote editors, for their tests.

#include "SeleccionarArticuloXCodigo.h"
#include "VentanasTest.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

template <class T>
T* Hijo(QWidget* w, const char* nombre)
{
    return w->findChild<T*>(QString::fromLatin1(nombre));
}

inline void Aceptar(QWidget* editor)
{
    Hijo<QPushButton>(editor, "bAceptar")->click();
}

// Adds a line through the editor's action and the code picker.
inline void AgregarPorCodigo(QWidget* editor, const char* codigo)
{
    CuandoSeAbra<TfrmSeleccionarArticuloXCodigo>([codigo](TfrmSeleccionarArticuloXCodigo* f) {
        f->UbicarArticulo(QString::fromLatin1(codigo));
        f->Close();
    });
    Hijo<QAction>(editor, "AcInsertarArticulo")->trigger();
}

// Keys typed into the focused control, one character each, as the
// keyboard sends them (also characters no key of QTest names, "—").
inline void Teclas(QWidget* w, const QString& texto)
{
    for (const QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types into a field as a user does: the field takes the focus, what it
// shows is selected and replaced by the keys (or deleted). The focus stays
// in the field.
inline void Teclear(QWidget* campo, const QString& texto)
{
    QApplication::setActiveWindow(campo->window());
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    if (texto.isEmpty())
        QTest::keyClick(campo, Qt::Key_Delete);
    else
        Teclas(campo, texto);
}
