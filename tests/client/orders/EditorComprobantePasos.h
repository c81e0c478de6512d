#pragma once

// What a user does in the order and quote editors, for their tests.

#include "SeleccionarArticuloXCodigo.h"
#include "VentanasTest.h"

#include <QAction>
#include <QPushButton>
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
