#pragma once

#include <QString>

class QWidget;

// The name of an entry field as the user sees it, for messages about what was
// typed into it: the field's own caption when one was given (the property
// set by SetFieldCaption), else the text of the label whose buddy it is,
// without the "*" of a required field, a mnemonic's "&" or a closing ":",
// else its accessible name, else its object name.
QString FieldCaption(const QWidget* editor);
void SetFieldCaption(QWidget* editor, const QString& caption);
