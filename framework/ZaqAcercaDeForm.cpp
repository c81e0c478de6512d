/*
 * Builds the about box from its generated layout and keeps pointers to its controls. When
 * initialized it fills the title, version and legal texts, and it turns a left click on the mail
 * label into a mail request.
 */
#include "ZaqAcercaDeForm.h"

#include "ZaqBitBtn.h"
#include "ZaqPlataforma.h"
#include "ZaqVersion.h"
#include "ui_ZaqAcercaDeForm.h"

#include "ShowDocument.h"

#include <QMouseEvent>

TfrmZaqAcercaDe::TfrmZaqAcercaDe(QWidget* AOwner)
    : TfrmZaqForm(AOwner)
{
    // The layout object is needed only during setup: the widgets it creates belong to this window,
    // so the copied pointers outlive it.
    Ui::TfrmZaqAcercaDe ui;
    ui.setupUi(this);
    LogoDistribuidor = ui.LogoDistribuidor;
    lProducto = ui.lProducto;
    Version = ui.Version;
    Memo = ui.Memo;
    Bevel1 = ui.Bevel1;
    lDesarrollado = ui.lDesarrollado;
    lDorvak = ui.lDorvak;
    lDorvakMail = ui.lDorvakMail;
    Bevel2 = ui.Bevel2;
    ZaqbAceptar1 = ui.ZaqbAceptar1;
    // With custom hints only the title, system menu and close button remain, so the box has no
    // minimize or maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    EnlazarManejador(ZaqbAceptar1, &QPushButton::clicked, &TfrmZaqAcercaDe::bOkClick);
    lDorvakMail->installEventFilter(this);
}

QString TfrmZaqAcercaDe::LineaLegal(const QString& legalCopyright)
{
    QString linea = QStringLiteral("Copyright");
    if (!legalCopyright.isEmpty())
        linea += QLatin1Char(' ') + legalCopyright;
    return linea + QStringLiteral(" - DORVAK informática");
}

void TfrmZaqAcercaDe::InicializarForm()
{
    TfrmZaqForm::InicializarForm();
    const QString titulo = zaq::TituloAplicacion();
    lProducto->setText(titulo);
    Version->setText(QStringLiteral("Versión ") + ZaqFileVersion());
    Memo->setPlainText(QLatin1Char(' ') + titulo + QLatin1Char('\n') + LineaLegal(ZaqLegalCopyright()));
}

void TfrmZaqAcercaDe::bOkClick(QObject*)
{
    Close();
}

void TfrmZaqAcercaDe::lDorvakMailClick(QObject*)
{
    ShowDocument(QStringLiteral("mailto:") + lDorvakMail->text());
}

bool TfrmZaqAcercaDe::eventFilter(QObject* watched, QEvent* event)
{
    // A label has no click signal, so a left-button release on it counts as the click; returning
    // true keeps the release from the label.
    if (watched == lDorvakMail && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        zaq::Protegido(this, [this] { lDorvakMailClick(lDorvakMail); });
        return true;
    }
    return TfrmZaqForm::eventFilter(watched, event);
}
