#include "TextLimit.h"

#include <QPlainTextEdit>
#include <QTextCursor>

void LimitarLongitud(QPlainTextEdit* editor, int maxLength)
{
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [editor, maxLength] {
        const QString texto = editor->toPlainText();
        if (texto.size() <= maxLength)
            return;
        QTextCursor cursor = editor->textCursor();
        const int posicion = qMin(cursor.position(), maxLength);
        editor->setPlainText(texto.left(maxLength));
        cursor = editor->textCursor();
        cursor.setPosition(posicion);
        editor->setTextCursor(cursor);
    });
}
