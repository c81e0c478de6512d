#pragma once

class QPlainTextEdit;

// A plain-text editor that takes at most `maxLength` characters, as a line
// editor's maxLength does: typed or pasted text beyond the limit is cut, so
// nothing is accepted that the column behind it cannot hold.
void LimitarLongitud(QPlainTextEdit* editor, int maxLength);
