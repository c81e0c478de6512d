/*
 * The client's about box. It keeps the framework base's labels and memo but replaces the base's
 * layout with the generated one, puts the base's texts at fixed places over a full-size picture,
 * and hides the base's remaining controls. Mouse events on the two picture labels are caught by
 * eventFilter, which turns them into the click and drag handlers.
 */
#include "Facercade.h"

#include "RecursosCliente.h"
#include "ZaqBitBtn.h"
#include "ZaqPlataforma.h"
#include "ui_Facercade.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QWindow>

TfrmAcercaDe::TfrmAcercaDe(QWidget* AOwner)
    : TfrmZaqAcercaDe(AOwner)
{
    // Resources are initialized before setupUi, which loads the pictures.
    ClienteInicializarRecursos();
    // The base's controls keep their place on the central widget; here they
    // are laid on the picture at fixed places instead of the base's column.
    QWidget* centro = centralWidget();
    // The old layout is deleted so setupUi can install its own. The base's widgets stay children
    // of centro and are placed by hand below.
    delete centro->layout();
    Ui::TfrmAcercaDe ui;
    ui.setupUi(centro);
    logoAcercade = ui.logoAcercade;
    imAceptar = ui.imAceptar;
    // The picture goes to the bottom of the stacking order, behind the base's texts.
    logoAcercade->lower();

    setObjectName(QStringLiteral("frmAcercaDe"));
    setWindowTitle(QStringLiteral("Acerca de..."));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(491, 371);
    // A one-pixel black border around the picture.
    centro->setAttribute(Qt::WA_StyledBackground);
    centro->setStyleSheet(QStringLiteral("QWidget#PanelAcercaDe { background: black; }"));
    // The box is 491 x 371 and the picture 489 x 369 at (1,1), which leaves one pixel of the black
    // background on each side.
    logoAcercade->setGeometry(1, 1, 489, 369);

    // The base's widgets differ in type, so each is cast to QWidget to form one list.
    for (QWidget* oculto : {static_cast<QWidget*>(LogoDistribuidor), static_cast<QWidget*>(Bevel1),
                            static_cast<QWidget*>(Bevel2), static_cast<QWidget*>(ZaqbAceptar1),
                            static_cast<QWidget*>(lDorvak), static_cast<QWidget*>(lDesarrollado)})
        oculto->hide();

    QFont titulo(QStringLiteral("Arial"));
    titulo.setPointSize(14);
    titulo.setBold(true);
    lProducto->setFont(titulo);
    lProducto->setStyleSheet(QStringLiteral("color: #0a2a6e; background: transparent;"));
    lProducto->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lProducto->setGeometry(212, 36, 262, 30);
    QFont negrita = Version->font();
    negrita.setBold(true);
    Version->setFont(negrita);
    Version->setStyleSheet(QStringLiteral("background: transparent;"));
    Version->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Version->setGeometry(212, 70, 262, 20);
    // Wide enough for the legal line on two lines of its own.
    Memo->setGeometry(212, 100, 262, 52);
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setStyleSheet(QStringLiteral("background: white;"));
    lDorvakMail->setGeometry(212, 160, 224, 20);
    lDorvakMail->setStyleSheet(QStringLiteral("color: navy; background: #e8eef8;"));
    // Raised above the picture, which was lowered and would otherwise cover them.
    for (QWidget* w : {static_cast<QWidget*>(lProducto), static_cast<QWidget*>(Version),
                       static_cast<QWidget*>(Memo), static_cast<QWidget*>(lDorvakMail),
                       static_cast<QWidget*>(imAceptar)})
        w->raise();

    // The labels have no click signals of their own, so their mouse events are caught here.
    logoAcercade->installEventFilter(this);
    imAceptar->installEventFilter(this);
}

void TfrmAcercaDe::FormCreate(QObject* Sender)
{
    // TfrmZaqForm's version is called directly, passing over any FormCreate of TfrmZaqAcercaDe.
    TfrmZaqForm::FormCreate(Sender);
}

void TfrmAcercaDe::imAceptarClick(QObject*)
{
    Close();
}

void TfrmAcercaDe::logoAcercadeMouseDown(QObject*, Qt::MouseButton)
{
    // windowHandle can be null before the box has a native window; then nothing moves.
    if (QWindow* ventana = windowHandle())
        ventana->startSystemMove();
}

bool TfrmAcercaDe::eventFilter(QObject* watched, QEvent* event)
{
    // Only the release of the left button closes the box. Returning true keeps the label from
    // handling the event as well.
    if (watched == imAceptar && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        zaq::Protegido(this, [this] { imAceptarClick(imAceptar); });
        return true;
    }
    if (watched == logoAcercade && event->type() == QEvent::MouseButtonPress) {
        const Qt::MouseButton boton = static_cast<QMouseEvent*>(event)->button();
        // The button is copied into the lambda because the event is not read again once the
        // handler runs.
        zaq::Protegido(this, [this, boton] { logoAcercadeMouseDown(logoAcercade, boton); });
        return true;
    }
    // Every other event, and every other watched object, goes to the base's filter.
    return TfrmZaqAcercaDe::eventFilter(watched, event);
}
