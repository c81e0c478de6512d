#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// A short looping animation for a transfer: an arrow that runs down into a
// tray (download) or up out of it (upload), 272 x 94 pixels, 22 frames of
// 125 ms.
class TAnimate : public QWidget {
public:
    enum class Kind { Download, Upload };

    explicit TAnimate(Kind kind, QWidget* parent = nullptr);

    void SetActive(bool active);
    bool Active() const;
    int Frame() const { return m_frame; }

    static constexpr int FrameCount = 22;
    static constexpr int FrameMs = 125;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    int m_frame = 0;
    QTimer* m_timer;
};

// The small window shown while a file travels or a batch is sent: a caption,
// an animation at the top, one line of text and a progress bar, 320 x 170,
// centred on the screen, with only the system menu among its border icons.
// It is built hidden; the caller shows it (not modal) and destroys it.
// Work that can be stopped offers a "Cancelar" button below the bar
// (AllowCancel).
class TProgressWindow : public QWidget {
public:
    // The bar belongs to the caller: it is moved onto this window (left 20,
    // top 110, 280 x 16) and handed back to its former parent, or to none,
    // when the window goes, so the caller frees it as usual. The animation
    // starts at once.
    TProgressWindow(const QString& caption, TAnimate::Kind animation, QProgressBar* bar, QWidget* parent = nullptr);
    ~TProgressWindow() override;

    QLabel* Label() const { return m_label; }
    TAnimate* Animation() const { return m_animation; }
    QProgressBar* Bar() const { return m_bar; }
    void SetText(const QString& text);

    // Shows the "Cancelar" button; from then on the button, Esc and the close
    // box (any close()) call `cancel` and leave the window as it is: the
    // caller stops its work and destroys the window, also when the work is
    // done. `cancel` must not throw.
    void AllowCancel(std::function<void()> cancel);
    // The button, once AllowCancel made it.
    QPushButton* CancelButton() const { return m_cancelButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeCancelButton();

    std::function<void()> m_cancel;
    QPushButton* m_cancelButton = nullptr;
    TAnimate* m_animation;
    QLabel* m_label;
    QPointer<QProgressBar> m_bar;
    QPointer<QWidget> m_barParent;
};
