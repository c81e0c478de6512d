#include "ProgressWindow.h"

#include "MessageDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

TAnimate::TAnimate(Kind kind, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_timer(new QTimer(this))
{
    setFixedSize(272, 94);
    m_timer->setInterval(FrameMs);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % FrameCount;
        update();
    });
}

void TAnimate::SetActive(bool active)
{
    if (active)
        m_timer->start();
    else
        m_timer->stop();
}

bool TAnimate::Active() const
{
    return m_timer->isActive();
}

void TAnimate::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    const QColor accent = palette().color(QPalette::Highlight);

    // The tray at the bottom centre.
    const int cx = width() / 2;
    const int trayTop = height() - 26;
    p.setPen(QPen(ink, 3));
    p.drawLine(cx - 40, trayTop, cx - 40, trayTop + 16);
    p.drawLine(cx - 40, trayTop + 16, cx + 40, trayTop + 16);
    p.drawLine(cx + 40, trayTop + 16, cx + 40, trayTop);

    // The arrow travels over the first 16 frames, then rests on the tray.
    const int travel = trayTop - 4;
    const int step = qMin(m_frame, 15);
    int tip;
    if (m_kind == Kind::Download)
        tip = 4 + travel * step / 15;
    else
        tip = trayTop - travel * step / 15;
    const int dir = m_kind == Kind::Download ? 1 : -1;
    QPainterPath arrow;
    arrow.moveTo(cx, tip);
    arrow.lineTo(cx - 12, tip - dir * 14);
    arrow.lineTo(cx - 5, tip - dir * 14);
    arrow.lineTo(cx - 5, tip - dir * 30);
    arrow.lineTo(cx + 5, tip - dir * 30);
    arrow.lineTo(cx + 5, tip - dir * 14);
    arrow.lineTo(cx + 12, tip - dir * 14);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawPath(arrow);
}

namespace {

// A progress window without an owner belongs to the window that started the
// work (the innermost modal one, else the active one), so that the window
// manager keeps it above that window.
QWidget* starter(QWidget* parent)
{
    if (parent)
        return parent;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

TProgressWindow::TProgressWindow(const QString& caption, TAnimate::Kind animation, QProgressBar* bar, QWidget* parent)
    : QWidget(starter(parent), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_animation(new TAnimate(animation, this)), m_label(new QLabel(this)), m_bar(bar)
{
    setWindowTitle(caption);
    setFixedSize(320, 170);
    m_animation->move(20, 0);
    // The line sits on the bar, as tall as the font needs.
    const int alto = qMax(15, m_label->fontMetrics().height());
    m_label->setGeometry(20, 110 - alto, 280, alto);
    // Its texts carry file names and answers of other machines.
    m_label->setTextFormat(Qt::PlainText);
    if (bar) {
        m_barParent = bar->parentWidget();
        bar->setParent(this);
        bar->setGeometry(20, 110, 280, 16);
        bar->show();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    m_animation->SetActive(true);
}

TProgressWindow::~TProgressWindow()
{
    if (m_bar) {
        m_bar->hide();
        m_bar->setParent(m_barParent);
    }
}

void TProgressWindow::SetText(const QString& text)
{
    m_label->setText(text);
    // A longer line widens the window instead of being cut; the window stays
    // centred where it was.
    const int needed = qMax(280, m_label->fontMetrics().horizontalAdvance(text) + 4);
    if (needed <= m_label->width())
        return;
    const int grow = needed + 40 - width();
    m_label->resize(needed, m_label->height());
    if (m_bar)
        m_bar->resize(needed, m_bar->height());
    m_animation->move((needed + 40 - m_animation->width()) / 2, 0);
    const QPoint where = pos();
    setFixedSize(needed + 40, height());
    move(where.x() - grow / 2, where.y());
    placeCancelButton();
}

void TProgressWindow::AllowCancel(std::function<void()> cancel)
{
    m_cancel = std::move(cancel);
    if (!m_cancelButton) {
        // The wording of every other way out of the program.
        m_cancelButton = new QPushButton(MessageDlgButtonText(mbCancel), this);
        m_cancelButton->setObjectName(QStringLiteral("bCancelar"));
        connect(m_cancelButton, &QPushButton::clicked, this, [this] {
            if (m_cancel)
                m_cancel();
        });
    }
    placeCancelButton();
    m_cancelButton->show();
    m_cancelButton->setFocus();
}

void TProgressWindow::placeCancelButton()
{
    if (!m_cancelButton)
        return;
    // Centred in the room below the bar.
    const QSize size(qMax(90, m_cancelButton->sizeHint().width()), qMin(m_cancelButton->sizeHint().height(), 30));
    const int top = 126 + (height() - 126 - size.height()) / 2;
    m_cancelButton->setGeometry((width() - size.width()) / 2, top, size.width(), size.height());
}

void TProgressWindow::keyPressEvent(QKeyEvent* event)
{
    if (m_cancel && event->key() == Qt::Key_Escape) {
        event->accept();
        m_cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TProgressWindow::closeEvent(QCloseEvent* event)
{
    // The close box is a cancellation: the window goes when the caller has
    // stopped its work and destroys it.
    if (m_cancel) {
        event->ignore();
        m_cancel();
        return;
    }
    QWidget::closeEvent(event);
}
