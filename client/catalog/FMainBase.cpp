/*
 * The main-window base with a background picture. The constructor builds Panel1 and Image1 from
 * the generated form. FormCreate loads the picture after the framework's own creation. The help
 * action adds the table of contents after the base's help.
 */
#include "FMainBase.h"

#include "Clases.h"
#include "ui_FMainBase.h"

#include "Application.h"
#include "Exception.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

TfrmMainBase::TfrmMainBase(QWidget* AOwner)
    : TfrmZaqMainSinFondo(AOwner)
{
    Ui::TfrmMainBase ui;
    ui.setupUi(centralWidget());
    Panel1 = ui.Panel1;
    Image1 = ui.Image1;
    setObjectName(QStringLiteral("frmMainBase"));
    setWindowTitle(QStringLiteral("Principal"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
}

void TfrmMainBase::FormCreate(QObject* Sender)
{
    TfrmZaqMainSinFondo::FormCreate(Sender);
    // A broken picture must not cost the session its remaining start-up
    // steps (update panel, folders, update check): report it and go on.
    try {
        CargarImagenDeFondo();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        Application().HandleException(e);
    }
}

void TfrmMainBase::CargarImagenDeFondo()
{
    const QString archivo = configuracionLocal->FImagenDeFondo();
    if (!QFileInfo(archivo).isFile())
        return;
    QImageReader lector(archivo);
    // The format is taken from the file's content, so a picture whose extension does not match
    // still loads.
    lector.setDecideFormatFromContent(true);
    const QImage imagen = lector.read();
    // read gives a null image for any file it cannot decode.
    if (imagen.isNull())
        throw Exception(QStringLiteral("Error al cargar la imagen de fondo"));
    Image1->setPixmap(QPixmap::fromImage(imagen));
}

void TfrmMainBase::InicializarPrincipal()
{
    // Nothing is added to the base's initialization.
    TfrmZaqMainSinFondo::InicializarPrincipal();
}

void TfrmMainBase::acContenidoExecute(QObject* Sender)
{
    TfrmZaqMainSinFondo::acContenidoExecute(Sender);
    MostrarAyuda(-1);
}

void TfrmMainBase::acAcercaDeExecute(QObject*)
{
}
