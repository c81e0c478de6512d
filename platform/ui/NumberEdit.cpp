#include "NumberEdit.h"

#include "Exception.h"
#include "Field.h"
#include "FieldCaption.h"
#include "FormatSettings.h"
#include "Guarded.h"
#include "MessageDlg.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace {

constexpr double kSinMinimo = std::numeric_limits<double>::lowest();
constexpr double kSinMaximo = std::numeric_limits<double>::max();

// A limit in a message, with the decimals the field keeps.
QString limite(double valor, int decimales)
{
    return FormatFloat(QStringLiteral(",0.") + QString(decimales < 0 ? 4 : decimales, QLatin1Char('#')), valor);
}

bool soloDigitos(QStringView texto)
{
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Thousands grouped by '.': a first group of one to three digits that is not
// a lone 0, then groups of exactly three.
bool agrupaMiles(QStringView entera)
{
    const QList<QStringView> grupos = entera.split(QLatin1Char('.'));
    if (grupos.size() < 2 || grupos.front().isEmpty() || grupos.front().size() > 3 || grupos.front() == u"0")
        return false;
    for (qsizetype i = 0; i < grupos.size(); ++i)
        if (!soloDigitos(grupos[i]) || (i > 0 && grupos[i].size() != 3))
            return false;
    return true;
}

} // namespace

bool ReadTypedNumber(const QString& text, double& value)
{
    QStringView t = QStringView(text).trimmed();
    std::string ascii;
    if (!t.isEmpty() && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+'))) {
        if (t.front() == QLatin1Char('-'))
            ascii += '-';
        t = t.mid(1);
    }
    const qsizetype coma = t.indexOf(QLatin1Char(','));
    if (coma >= 0 && t.indexOf(QLatin1Char(','), coma + 1) >= 0)
        return false;
    QString entera = (coma >= 0 ? t.left(coma) : t).toString();
    QStringView decimales = coma >= 0 ? t.mid(coma + 1) : QStringView();
    bool marca = coma >= 0;
    if (agrupaMiles(entera)) {
        entera.remove(QLatin1Char('.'));
    } else if (!marca && entera.count(QLatin1Char('.')) == 1) {
        // A '.' that groups nothing is the decimal mark.
        const qsizetype punto = entera.indexOf(QLatin1Char('.'));
        decimales = t.mid(punto + 1);
        entera.truncate(punto);
        marca = true;
    }
    if (!soloDigitos(entera) || !soloDigitos(decimales) || (entera.isEmpty() && decimales.isEmpty()))
        return false;
    ascii += entera.isEmpty() ? std::string("0") : entera.toStdString();
    if (marca && !decimales.isEmpty())
        ascii += '.' + decimales.toString().toStdString();
    double leido = 0;
    const char* fin = ascii.data() + ascii.size();
    const auto r = std::from_chars(ascii.data(), fin, leido, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != fin || !std::isfinite(leido))
        return false;
    value = leido;
    return true;
}

TNumberEdit::TNumberEdit(QWidget* parent)
    : QLineEdit(parent), m_minimum(kSinMinimo), m_maximum(kSinMaximo)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    present(false);
}

void TNumberEdit::setValue(double value)
{
    m_value = value;
    present(hasFocus());
}

void TNumberEdit::setDecimals(int decimals)
{
    m_decimals = decimals < 0 ? -1 : decimals;
    present(hasFocus());
}

void TNumberEdit::setMinimum(double minimum)
{
    m_minimum = minimum;
}

void TNumberEdit::setMaximum(double maximum)
{
    m_maximum = maximum;
}

void TNumberEdit::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void TNumberEdit::setDisplayFormat(const QString& format)
{
    m_format = format;
    present(hasFocus());
}

QString TNumberEdit::editText() const
{
    if (m_decimals < 0)
        return FloatToStr(m_value);
    return FormatFloat(QStringLiteral("0.") + QString(m_decimals, QLatin1Char('#')), m_value);
}

QString TNumberEdit::displayText() const
{
    if (!m_format.isEmpty())
        return FormatFloat(m_format, m_value);
    if (m_decimals < 0)
        return FloatToStr(m_value);
    return FormatFloat(QStringLiteral("0.") + QString(m_decimals, QLatin1Char('0')), m_value);
}

void TNumberEdit::present(bool editing)
{
    m_shown = editing ? editText() : displayText();
    if (text() != m_shown)
        setText(m_shown);
}

bool TNumberEdit::interpretText()
{
    // While its box is up the field shows its previous value again.
    if (m_refusing)
        return true;
    QString motivo;
    if (TakeTyped(motivo))
        return true;
    if (!motivo.isEmpty()) {
        // The box's event loop may close the field's window: nothing of the
        // field is touched after it unless it is still there.
        QPointer<TNumberEdit> campo(this);
        m_refusing = true;
        MessageDlg(motivo, mtError, mbOK);
        if (campo)
            m_refusing = false;
    }
    return false;
}

bool TNumberEdit::TakeTyped(QString& refusal)
{
    if (text() == m_shown)
        return true;
    auto rechazar = [&](const QString& mensaje) {
        present(hasFocus());
        refusal = mensaje;
        return false;
    };
    const QString tecleado = text();
    double valor = 0;
    if (!tecleado.trimmed().isEmpty() && !ReadTypedNumber(tecleado, valor))
        return rechazar(QStringLiteral("El valor ingresado no es un número válido."));
    const QString campo = FieldCaption(this);
    auto controlar = [this](double& v) -> std::optional<QString> {
        if (!m_check)
            return std::nullopt;
        try {
            m_check(v);
        } catch (const EAbort&) {
            return QString();
        } catch (const Exception& e) {
            return e.Message();
        }
        return std::nullopt;
    };
    if (m_decimals >= 0) {
        const std::optional<qint64> escalado = TryScaledFromDouble(valor, m_decimals);
        if (!escalado) {
            // Beyond any column: the window's check says so in its words.
            const std::optional<QString> motivo = controlar(valor);
            return rechazar(motivo ? *motivo
                                   : QStringLiteral("El valor de \"%1\" supera el máximo que se puede guardar.")
                                         .arg(campo));
        }
        valor = DoubleFromScaled(*escalado, m_decimals);
    }
    if (valor < m_minimum || valor > m_maximum) {
        const bool conMinimo = m_minimum != kSinMinimo;
        const bool conMaximo = m_maximum != kSinMaximo;
        QString mensaje;
        if (conMinimo && conMaximo)
            mensaje = QStringLiteral("El valor de \"%1\" debe estar entre %2 y %3.")
                          .arg(campo, limite(m_minimum, m_decimals), limite(m_maximum, m_decimals));
        else if (conMaximo)
            mensaje = QStringLiteral("El valor de \"%1\" no puede superar %2.").arg(campo, limite(m_maximum, m_decimals));
        else
            mensaje = QStringLiteral("El valor de \"%1\" no puede ser menor a %2.")
                          .arg(campo, limite(m_minimum, m_decimals));
        return rechazar(mensaje);
    }
    if (const std::optional<QString> motivo = controlar(valor))
        return rechazar(*motivo);
    const bool cambio = valor != m_value;
    m_value = valor;
    present(hasFocus());
    if (cambio)
        emit valueChanged(valor);
    return true;
}

bool TNumberEdit::InterpretAll(QWidget* window)
{
    // A box may close fields (or the window) while it is up.
    const auto hallados = window->findChildren<TNumberEdit*>();
    const QList<QPointer<TNumberEdit>> campos(hallados.begin(), hallados.end());
    for (const QPointer<TNumberEdit>& campo : campos) {
        if (campo && campo->isEnabled() && !campo->isReadOnly() && !campo->interpretText())
            return false;
    }
    return true;
}

void TNumberEdit::focusInEvent(QFocusEvent* event)
{
    // The plain number to type over, selected, so that what is typed
    // replaces it (a click puts the cursor where it points instead); what
    // was typed and not yet taken stays.
    const bool mostrado = text() == m_shown;
    if (mostrado)
        present(true);
    QLineEdit::focusInEvent(event);
    if (mostrado && event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void TNumberEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Taken when the user moves on; not when another window (a message box,
    // a pop-up) takes the focus for a while, nor from a field being hidden,
    // nor in a grid's cell (its grid takes it).
    if (m_refusing || m_cellEditor || !isVisible() || event->reason() == Qt::PopupFocusReason
        || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    RunGuarded([this] {
        if (interpretText())
            present(false);
    });
}

void TNumberEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!m_cellEditor) {
            QPointer<TNumberEdit> campo(this);
            RunGuarded([this] { interpretText(); });
            if (!campo)
                return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The keypad's decimal key is the decimal comma, whatever the keyboard's
    // layout puts on it; a '.' typed elsewhere stays what it is.
    if (!isReadOnly() && (event->modifiers() & Qt::KeypadModifier)
        && (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)) {
        insert(QStringLiteral(","));
        return;
    }
    QLineEdit::keyPressEvent(event);
}
