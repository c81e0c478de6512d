#include "DateEdit.h"

#include "Clock.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// What may be on the way to a date: digits, or day, month and year split by
// one kind of separator.
const QRegularExpression& enCamino()
{
    static const QRegularExpression re(QStringLiteral(R"(^(\d{0,8}|\d{1,2}([/.-])(\d{1,2}(\2\d{0,4})?)?)$)"));
    return re;
}

bool esSeparador(const QString& texto)
{
    return texto == QLatin1String("/") || texto == QLatin1String("-") || texto == QLatin1String(".");
}

int anioDe(const QString& texto)
{
    const int anio = texto.toInt();
    if (texto.size() == 4)
        return anio;
    return anio < 50 ? 2000 + anio : 1900 + anio;
}

} // namespace

TDateEdit::TDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

QDate TDateEdit::InterpretarFecha(const QString& texto)
{
    const QString t = texto.trimmed();
    static const QRegularExpression digitos(QStringLiteral(R"(^\d+$)"));
    static const QRegularExpression partes(QStringLiteral(R"(^(\d{1,2})([/.-])(\d{1,2})(?:\2(\d{2}|\d{4}))?$)"));
    if (digitos.match(t).hasMatch()) {
        const int anio = t.size() == 8 ? anioDe(t.mid(4)) : t.size() == 6 ? anioDe(t.mid(4)) : Today().year();
        if (t.size() != 8 && t.size() != 6 && t.size() != 4)
            return QDate();
        return QDate(anio, t.mid(2, 2).toInt(), t.left(2).toInt());
    }
    const QRegularExpressionMatch m = partes.match(t);
    if (!m.hasMatch())
        return QDate();
    const int anio = m.captured(4).isEmpty() ? Today().year() : anioDe(m.captured(4));
    return QDate(anio, m.captured(3).toInt(), m.captured(1).toInt());
}

QValidator::State TDateEdit::validate(QString& input, int& pos) const
{
    const QString t = input.trimmed();
    if (!enCamino().match(t).hasMatch())
        return QDateEdit::validate(input, pos);
    // Complete only with the year written out; until then the user may still
    // be typing it.
    const bool completo = t.size() == 10 || (t.size() == 8 && !t.contains(QRegularExpression(QStringLiteral("\\D"))))
                          || QRegularExpression(QStringLiteral(R"(^\d{1,2}[/.-]\d{1,2}[/.-]\d{4}$)")).match(t).hasMatch();
    const QDate fecha = InterpretarFecha(t);
    if (completo && fecha.isValid() && fecha >= minimumDate() && fecha <= maximumDate())
        return QValidator::Acceptable;
    return QValidator::Intermediate;
}

void TDateEdit::fixup(QString& input) const
{
    const QDate fecha = InterpretarFecha(input);
    if (fecha.isValid() && fecha >= minimumDate() && fecha <= maximumDate())
        input = fecha.toString(displayFormat());
    else
        QDateEdit::fixup(input);
}

QDateTime TDateEdit::dateTimeFromText(const QString& text) const
{
    const QDate fecha = InterpretarFecha(text);
    if (fecha.isValid())
        return QDateTime(fecha, time());
    return QDateEdit::dateTimeFromText(text);
}

void TDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString texto = event->text();
    const bool digito = texto.size() == 1 && texto.at(0).isDigit();
    const bool borrar = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (!isReadOnly() && (digito || (m_tecleando && (esSeparador(texto) || borrar)))) {
        if (!m_tecleando) {
            m_tecleando = true;
            lineEdit()->selectAll();
        }
        // Straight to the text, past the editor's day / month / year
        // sections, which would take the digits one section at a time.
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tomarTecleado();
    } else if (texto.isEmpty()) {
        // Arrows, Home, End...: back to the editor's own sections.
        m_tecleando = false;
    }
    QDateEdit::keyPressEvent(event);
}

void TDateEdit::tomarTecleado()
{
    if (m_tecleando) {
        const QDate fecha = InterpretarFecha(text());
        setDate(fecha.isValid() && fecha >= minimumDate() && fecha <= maximumDate() ? fecha : date());
    }
    m_tecleando = false;
}

void TDateEdit::focusOutEvent(QFocusEvent* event)
{
    // Going on to the next field takes what was typed, as Enter does; the
    // window merely losing the focus (a message box, another program) keeps
    // the typing going.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        tomarTecleado();
    QDateEdit::focusOutEvent(event);
}

void TDateEdit::focusInEvent(QFocusEvent* event)
{
    m_tecleando = false;
    QDateEdit::focusInEvent(event);
}

void TDateEdit::mousePressEvent(QMouseEvent* event)
{
    m_tecleando = false;
    QDateEdit::mousePressEvent(event);
}
