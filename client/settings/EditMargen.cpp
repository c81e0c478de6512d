#include "EditMargen.h"

#include "FormatSettings.h"

TEditMargen::TEditMargen(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(4);
    setRange(-99999.9999, 99999.9999);
    setPrefix(QStringLiteral("% "));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

QString TEditMargen::numero(const QString& text) const
{
    QString s = text;
    if (s.startsWith(prefix()))
        s = s.mid(prefix().size());
    s = s.trimmed();
    s.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return s;
}

QString TEditMargen::textFromValue(double value) const
{
    return FormatFloat(QStringLiteral("0.00##"), value);
}

double TEditMargen::valueFromText(const QString& text) const
{
    double v = 0;
    TryStrToFloat(numero(text), v);
    return v;
}

QValidator::State TEditMargen::validate(QString& text, int&) const
{
    const QString s = numero(text);
    if (s.isEmpty() || s == QLatin1String("-"))
        return QValidator::Intermediate;
    for (QChar c : s)
        if (!c.isDigit() && c != QLatin1Char('-') && c != FormatSettings().DecimalSeparator)
            return QValidator::Invalid;
    const qsizetype coma = s.indexOf(FormatSettings().DecimalSeparator);
    if (coma >= 0 && s.size() - coma - 1 > decimals())
        return QValidator::Invalid;
    double v = 0;
    if (!TryStrToFloat(s, v))
        return s.endsWith(FormatSettings().DecimalSeparator) ? QValidator::Intermediate : QValidator::Invalid;
    if (v < minimum() || v > maximum())
        return QValidator::Invalid;
    return QValidator::Acceptable;
}

void TEditMargen::fixup(QString& text) const
{
    text = prefix() + textFromValue(valueFromText(text));
}
