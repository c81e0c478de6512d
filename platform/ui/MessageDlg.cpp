/*
 * Builds message requests, shows them through the installed MessageService, and maps the pressed
 * button to an mr result code. makeRequest fills in defaults: OK when no buttons are given, plus a
 * default and an escape button picked by fixed preference. The widget service shows the buttons in
 * kOrder sequence, whatever order the flags were combined in, and answers with the escape button
 * when there is no GUI or nothing listed was clicked. SetMessageService swaps in another service,
 * and MessageDlgLater defers a dialog to the event loop.
 */
#include "MessageDlg.h"

#include "Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace {

// Not owned; null selects the built-in widget service.
MessageService* g_installed = nullptr;

constexpr TMsgDlgBtn kOrder[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore,
                                 mbAll, mbNoToAll, mbYesToAll, mbHelp};

QMessageBox::ButtonRole roleOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
    case mbYesToAll:
    case mbAll:
        return QMessageBox::YesRole;
    case mbNo:
    case mbNoToAll:
        return QMessageBox::NoRole;
    case mbOK:
    case mbRetry:
    case mbIgnore:
        return QMessageBox::AcceptRole;
    case mbCancel:
    case mbAbort:
        return QMessageBox::RejectRole;
    case mbHelp:
        return QMessageBox::HelpRole;
    }
    // Reached only for values outside the enumerators.
    return QMessageBox::ActionRole;
}

QMessageBox::Icon iconOf(TMsgDlgType kind)
{
    switch (kind) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

MessageRequest makeRequest(const QString& text, const QString& caption, TMsgDlgType kind, TMsgDlgButtons buttons,
                           int helpContext)
{
    // With no buttons, the dialog gets OK.
    if (buttons == 0)
        buttons = mbOK;
    MessageRequest r;
    r.kind = kind;
    r.caption = caption;
    r.text = NormalizeLineBreaks(text);
    r.buttons = buttons;
    r.helpContext = helpContext;
    const auto list = MessageDlgButtonList(buttons);
    // The default is OK, else Yes, else the first button in kOrder. Escape is Cancel, else No,
    // else OK, else the last in kOrder. For example, Abort|Retry|Ignore defaults to Abort and
    // escapes with Ignore.
    r.defaultButton = (buttons & mbOK) ? mbOK : (buttons & mbYes) ? mbYes : list.front();
    r.escapeButton = (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : (buttons & mbOK) ? mbOK : list.back();
    return r;
}

} // namespace

QString NormalizeLineBreaks(QString text)
{
    // "\r\n" is replaced first so it becomes one break, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::vector<TMsgDlgBtn> MessageDlgButtonList(TMsgDlgButtons buttons)
{
    std::vector<TMsgDlgBtn> list;
    for (TMsgDlgBtn b : kOrder)
        if (buttons & b)
            list.push_back(b);
    return list;
}

QString MessageDlgCaption(TMsgDlgType kind)
{
    switch (kind) {
    case mtWarning:
        return QStringLiteral("Advertencia");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Información");
    case mtConfirmation:
        return QStringLiteral("Confirmación");
    case mtCustom:
        break;
    }
    return Application().Title();
}

QString MessageDlgButtonText(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return QStringLiteral("&Si");
    case mbNo:
        return QStringLiteral("&No");
    case mbOK:
        return QStringLiteral("Aceptar");
    case mbCancel:
        return QStringLiteral("Cancelar");
    case mbAbort:
        return QStringLiteral("&Abortar");
    case mbRetry:
        return QStringLiteral("&Reintentar");
    case mbIgnore:
        return QStringLiteral("&Ignorar");
    case mbAll:
        return QStringLiteral("&Todos");
    case mbNoToAll:
        return QStringLiteral("N&o a todos");
    case mbYesToAll:
        return QStringLiteral("Si a t&odos");
    case mbHelp:
        return QStringLiteral("A&yuda");
    }
    return QString();
}

int MessageDlgButtonResult(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        break;
    }
    // Help has no result code and gives mrNone.
    return mrNone;
}

int WidgetMessageService::Show(const MessageRequest& request)
{
    if (!GuiAvailable()) {
        qInfo("[%s] %s", qPrintable(request.caption), qPrintable(request.text));
        // Without a GUI, the request is logged and answered with the escape button's result.
        return MessageDlgButtonResult(request.escapeButton);
    }
    // Over the innermost modal window, even while it is still opening and
    // the window manager has not made it the active one yet.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    QMessageBox box(iconOf(request.kind), request.caption, request.text, QMessageBox::NoButton, owner);
    // Plain text keeps markup-like characters in the message from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    std::map<QAbstractButton*, TMsgDlgBtn> ids;
    for (TMsgDlgBtn b : MessageDlgButtonList(request.buttons)) {
        QPushButton* button = box.addButton(MessageDlgButtonText(b), roleOf(b));
        ids[button] = b;
        if (b == request.defaultButton)
            box.setDefaultButton(button);
        if (b == request.escapeButton)
            box.setEscapeButton(button);
    }
    box.exec();
    // Closing the box without a listed button, for example by its window button, counts as the
    // escape button.
    const auto chosen = ids.find(box.clickedButton());
    return MessageDlgButtonResult(chosen == ids.end() ? request.escapeButton : chosen->second);
}

MessageService& CurrentMessageService()
{
    // Built on first use and kept for the program's lifetime.
    static WidgetMessageService widgets;
    return g_installed ? *g_installed : widgets;
}

MessageService* SetMessageService(MessageService* service)
{
    MessageService* previous = g_installed;
    g_installed = service;
    return previous;
}

int MessageBox(const QString& text, const QString& caption, TMsgDlgType kind, TMsgDlgButtons buttons)
{
    return CurrentMessageService().Show(makeRequest(text, caption, kind, buttons, 0));
}

int MessageDlg(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext)
{
    return CurrentMessageService().Show(makeRequest(text, MessageDlgCaption(kind), kind, buttons, helpContext));
}

void MessageDlgLater(const QString& text, TMsgDlgType kind)
{
    // With no application object there is no event loop to queue to, so the dialog is shown at
    // once.
    if (!QCoreApplication::instance()) {
        MessageDlg(text, kind, mbOK);
        return;
    }
    // A queued call on the application object runs the dialog from the event loop after the
    // current event finishes; text and kind are captured by value.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [text, kind] { MessageDlg(text, kind, mbOK); }, Qt::QueuedConnection);
}

void ShowMessage(const QString& text)
{
    MessageBox(text, Application().Title(), mtCustom, mbOK);
}
