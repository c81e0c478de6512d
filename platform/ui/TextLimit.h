#pragma once

#include "TextCodec.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;

// A plain-text editor that takes at most `maxLength` characters, as a line
// editor's maxLength does: typed or pasted text beyond the limit is cut, so
// nothing is accepted that the column behind it cannot hold.
void LimitarLongitud(QPlainTextEdit* editor, int maxLength);

// A text editor whose text is stored through a connection of the encoding
// `encoding` answers (asked each time: the catalog's ISO8859_1): characters
// that it cannot carry ("—", "“", "€") are taken out as soon as they are typed
// or pasted, and an error box names them and the field as the user sees it
// (FieldCaption), so the text shown is the text that will be stored. The box
// comes once the editor's handler has returned (MessageDlgLater): a grid's
// cell editor may be deleted while a box is up.
void LimitarCaracteres(QLineEdit* editor, std::function<TextEncoding()> encoding);
void LimitarCaracteres(QPlainTextEdit* editor, std::function<TextEncoding()> encoding);

// A one-line editor takes no line break: one that is pasted or dropped into
// it (or set as its text afterwards) becomes a blank, so what it shows on one line is
// what is stored. Nothing is done to an editor with a validator or an input
// mask of its own (a spin box's, a date editor's).
void UnaLinea(QLineEdit* editor);
