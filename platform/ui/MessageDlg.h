#pragma once

#include "ModalResult.h"

#include <QString>

#include <vector>

// Message boxes: the platform's standard dialog with Spanish texts. Every box
// goes through one replaceable service, so tests answer boxes from a script and
// read what the user would have seen (MessageRecorder.h); without a visible
// GUI the service logs the box and answers its escape button instead of
// blocking.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
using TMsgDlgButtons = unsigned; // mbYes | mbNo

struct MessageRequest {
    TMsgDlgType kind = mtInformation;
    QString caption;
    QString text; // line breaks are "\n" whatever the caller wrote
    TMsgDlgButtons buttons = mbOK;
    TMsgDlgBtn defaultButton = mbOK; // Enter
    TMsgDlgBtn escapeButton = mbOK;  // Esc, closing the box, and the unattended answer
    int helpContext = 0;
};

// Shows a box and returns the modal result of the button chosen.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int Show(const MessageRequest& request) = 0;
};

// QMessageBox on a visible GUI; a log line and the escape button's result
// otherwise.
class WidgetMessageService : public MessageService {
public:
    int Show(const MessageRequest& request) override;
};

MessageService& CurrentMessageService();
// Installs a replacement (not owned; nullptr puts the widget boxes back) and
// returns the previous one.
MessageService* SetMessageService(MessageService* service);

// A box with the kind's caption ("Advertencia", "Error", "Información",
// "Confirmación"; the application title for mtCustom), the kind's icon and the
// buttons in the platform's order. Returns mrYes, mrNo, mrOk, mrCancel, ...
int MessageDlg(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext = 0);

// A box with an OK button shown once control is back in the event loop (at
// once without one): for what a widget finds inside its own key, text or
// focus handling (a text cleaned as it is typed, a grid's cell refused), where
// a box's event loop could delete the widget under that handler.
void MessageDlgLater(const QString& text, TMsgDlgType kind);

// A box with a caption of the caller's choice (the application title for the
// standard error box and the plain message box).
int MessageBox(const QString& text, const QString& caption, TMsgDlgType kind, TMsgDlgButtons buttons);

// A plain box: the application title as caption, no icon, an OK button.
void ShowMessage(const QString& text);

// The Spanish texts of the boxes.
QString MessageDlgCaption(TMsgDlgType kind);
QString MessageDlgButtonText(TMsgDlgBtn button);
int MessageDlgButtonResult(TMsgDlgBtn button);
// The buttons of a set in display order.
std::vector<TMsgDlgBtn> MessageDlgButtonList(TMsgDlgButtons buttons);

// "\r\n" and a lone "\r" become "\n".
QString NormalizeLineBreaks(QString text);
