/*
 * Stores a caption on an editor as a dynamic property, and works out the name messages use for an
 * editor: that property first, then the text of its buddy label cleaned of marks, then its
 * accessible name, then its object name.
 */
#include "FieldCaption.h"

#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace {

const char* const kCaption = "fieldCaption";

// Example: "* &Name:" loses the "&" to become "* Name:", then the leading "*", then the ":",
// leaving "Name".
QString withoutMarks(QString text)
{
    // "&&" is a literal ampersand, a lone "&" marks the mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // The "\x01" placeholder keeps each "&&" through this removal, so it comes back as one literal
    // "&".
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text = text.trimmed();
    while (text.startsWith(QLatin1Char('*')))
        text = text.mid(1).trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

void SetFieldCaption(QWidget* editor, const QString& caption)
{
    editor->setProperty(kCaption, caption);
}

QString FieldCaption(const QWidget* editor)
{
    if (!editor)
        return {};
    const QString own = editor->property(kCaption).toString();
    if (!own.isEmpty())
        return own;
    // Every label in the editor's top-level window is searched; the first buddy label with
    // non-empty cleaned text wins.
    const auto labels = editor->window()->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->buddy() == editor) {
            const QString text = withoutMarks(label->text());
            if (!text.isEmpty())
                return text;
        }
    }
    if (!editor->accessibleName().isEmpty())
        return editor->accessibleName();
    return editor->objectName();
}
