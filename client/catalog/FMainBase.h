#pragma once

#include "ZaqMainSinFondo.h"

class QFrame;
class QLabel;

// A main window with a background picture in the middle: the picture named by
// configuracion.ini ([MEDIA] PATH followed by FONDO).
class TfrmMainBase : public TfrmZaqMainSinFondo {
    Q_OBJECT
public:
    explicit TfrmMainBase(QWidget* AOwner = nullptr);

    // The main-window base's creation, then CargarImagenDeFondo. A picture
    // that cannot be loaded is reported through the application's exception
    // handling and the creation goes on.
    void FormCreate(QObject* Sender) override;

    // The base's help contents, then the table of contents (context -1).
    void acContenidoExecute(QObject* Sender) override;
    // Does nothing: it keeps the framework's own about box from opening; the
    // program's main window opens its own.
    void acAcercaDeExecute(QObject* Sender) override;

protected:
    void InicializarPrincipal() override;

    // Loads the background picture into Image1; nothing when no file exists
    // there. Throws "Error al cargar la imagen de fondo" when the file is
    // there but is no picture that can be read.
    void CargarImagenDeFondo();

    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
};
