/*
 * Keeps the single application object and routes exceptions to either the installed hook or a
 * standard error box. Messages are taken from the innermost nested cause. Queued handling defers
 * the box to the event loop so that it does not run inside a widget's own event code.
 */
#include "Application.h"

#include "Exception.h"
#include "MessageDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

TApplication& Application()
{
    // Built on first call and kept for the rest of the program, so lambdas that capture it stay
    // valid.
    static TApplication application;
    return application;
}

bool GuiAvailable()
{
    // A plain QCoreApplication or QGuiApplication counts as no GUI, since message boxes need
    // widgets.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QString ExceptionMessage(const std::exception& e)
{
    // Unwraps std::nested_exception recursively; when the inner cause is not a std::exception, the
    // outer message is used instead.
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e); nested && nested->nested_ptr()) {
        try {
            std::rethrow_exception(nested->nested_ptr());
        } catch (const std::exception& inner) {
            return ExceptionMessage(inner);
        } catch (...) {
        }
    }
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

void TApplication::ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void TApplication::Terminate()
{
    m_terminated = true;
    QCoreApplication::quit();
}

void TApplication::ShowException(const std::exception& e)
{
    QString text = ExceptionMessage(e);
    // For example "Error de red" becomes "Error de red."; text already ending in '.' is left as
    // is.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    QString caption = m_title;
    if (caption.isEmpty())
        caption = QCoreApplication::instance() ? QCoreApplication::applicationName()
                                               : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section('/', -1);
    MessageBox(text, caption, mtError, mbOK);
}

void TApplication::HandleException(const std::exception& e) noexcept
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    try {
        if (m_hook)
            m_hook(e);
        else
            ShowException(e);
    } catch (const EAbort&) {
    } catch (const std::exception& failure) {
        // A failing hook is reported by the standard box; when even that throws, the original
        // error is at least logged.
        try {
            ShowException(failure);
        } catch (...) {
            qCritical("%s", qPrintable(ExceptionMessage(e)));
        }
    } catch (...) {
        qCritical("%s", qPrintable(ExceptionMessage(e)));
    }
}

void TApplication::HandleCurrentException() noexcept
{
    if (!std::current_exception())
        return;
    try {
        throw;
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        // Exceptions not derived from std::exception get a generic message so the hook still
        // receives a std::exception.
        HandleException(Exception(QStringLiteral("Error desconocido")));
    }
}

void TApplication::HandleCurrentExceptionLater() noexcept
{
    const std::exception_ptr error = std::current_exception();
    if (!error)
        return;
    if (!QCoreApplication::instance()) {
        HandleCurrentException();
        return;
    }
    // The exception_ptr keeps the error alive until the queued call; rethrowing it inside the
    // lambda makes it current again for HandleCurrentException.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, error] {
            try {
                std::rethrow_exception(error);
            } catch (...) {
                HandleCurrentException();
            }
        },
        Qt::QueuedConnection);
}
