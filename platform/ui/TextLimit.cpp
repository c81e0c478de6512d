/*
 * Attaches limits to text fields while the user types: a length cap on plain-text editors, removal
 * of characters the chosen encoding cannot carry, and a validator turning line breaks into blanks
 * in one-line edits. Each limiter is a lambda connected to a change signal of the editor, so it
 * lives as long as the editor does. It rewrites the text and puts the cursor back where it was
 * relative to the text that remains. Removed characters are reported through MessageDlgLater
 * because the cleanup runs inside the editor's own change handling.
 */
#include "TextLimit.h"

#include "FieldCaption.h"
#include "MessageDlg.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextCursor>
#include <QValidator>

void LimitarLongitud(QPlainTextEdit* editor, int maxLength)
{
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [editor, maxLength] {
        const QString texto = editor->toPlainText();
        if (texto.size() <= maxLength)
            return;
        QTextCursor cursor = editor->textCursor();
        // setPlainText moves the cursor, so its position is kept first and clamped to the cap:
        // with maxLength 5 and a paste ending at 8, it goes back to 5.
        const int posicion = qMin(cursor.position(), maxLength);
        // This fires textChanged again; that run finds the text within the cap and returns at
        // once.
        editor->setPlainText(texto.left(maxLength));
        cursor = editor->textCursor();
        cursor.setPosition(posicion);
        editor->setTextCursor(cursor);
    });
}

namespace {

// The text without the characters `encoding` cannot carry (a character
// outside the basic plane goes whole), the cursor moved back by what was
// taken before it, and those characters, each once.
struct Limpieza {
    QString texto;
    int cursor = 0;
    QStringList quitados;
};

Limpieza limpiar(const QString& texto, int cursor, TextEncoding encoding)
{
    Limpieza l;
    l.cursor = cursor;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (CanEncode(c, encoding)) {
            l.texto += c;
            continue;
        }
        // A character outside the basic plane goes as a pair: with "ab" before it, the cursor at 4
        // just after it, i is 2, largo 2 and the cursor drops to 2.
        const qsizetype largo = c.isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QString caracter = texto.mid(i, largo);
        if (!l.quitados.contains(caracter))
            l.quitados << caracter;
        if (i < cursor)
            l.cursor -= int(std::min<qsizetype>(largo, cursor - i));
        // Skips the low surrogate already counted.
        i += largo - 1;
    }
    return l;
}

// Line breaks, each a blank ("\r\n" one), the cursor moved back by what
// was taken before it.
class SinSaltos : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (!esSalto(input.at(i)))
                continue;
            // A "\r\n" becomes a single blank: the '\n' is removed and pos moves back only if it
            // lay after it.
            if (input.at(i) == QLatin1Char('\r') && i + 1 < input.size() && input.at(i + 1) == QLatin1Char('\n')) {
                input.remove(i + 1, 1);
                if (pos > i + 1)
                    --pos;
            }
            input[i] = QLatin1Char(' ');
        }
        return Acceptable;
    }

private:
    static bool esSalto(QChar c)
    {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
        }
    }
};

void avisar(const QWidget* editor, const QStringList& quitados)
{
    QStringList citados;
    for (const QString& c : quitados)
        citados << QStringLiteral("'%1'").arg(c);
    // Both callers return before calling avisar when nothing was removed, so the list has at least
    // one entry; three entries read as "'a', 'b' y 'c'".
    QString lista = citados.last();
    if (citados.size() > 1)
        lista = QStringList(citados.mid(0, citados.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" y ")
            + citados.last();
    const QString campo = FieldCaption(editor);
    MessageDlgLater(citados.size() == 1
                        ? QStringLiteral("El campo \"%1\" no admite el carácter %2; se quitó del texto.").arg(campo, lista)
                        : QStringLiteral("El campo \"%1\" no admite los caracteres %2; se quitaron del texto.")
                              .arg(campo, lista),
                    mtError);
}

} // namespace

void LimitarCaracteres(QLineEdit* editor, std::function<TextEncoding()> encoding)
{
    // textEdited fires only for the user's edits, so the setText below does not run this handler
    // again. The encoding is asked for on each edit.
    QObject::connect(editor, &QLineEdit::textEdited, editor, [editor, encoding] {
        const Limpieza l = limpiar(editor->text(), editor->cursorPosition(), encoding());
        if (l.quitados.isEmpty())
            return;
        editor->setText(l.texto);
        editor->setCursorPosition(l.cursor);
        avisar(editor, l.quitados);
    });
}

void LimitarCaracteres(QPlainTextEdit* editor, std::function<TextEncoding()> encoding)
{
    // setPlainText fires textChanged again, but that run finds nothing to remove and returns.
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [editor, encoding] {
        const Limpieza l = limpiar(editor->toPlainText(), editor->textCursor().position(), encoding());
        if (l.quitados.isEmpty())
            return;
        editor->setPlainText(l.texto);
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(l.cursor);
        editor->setTextCursor(cursor);
        avisar(editor, l.quitados);
    });
}

void UnaLinea(QLineEdit* editor)
{
    // An editor that already has a validator or an input mask keeps it, and its line breaks are
    // not replaced.
    if (editor->validator() || !editor->inputMask().isEmpty())
        return;
    editor->setValidator(new SinSaltos(editor));
}
