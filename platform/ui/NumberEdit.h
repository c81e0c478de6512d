#pragma once

#include <QLineEdit>

#include <functional>

// A number as an Argentine shop types it into any numeric field of the
// programs: an optional sign, then digits where ',' is the decimal mark and
// '.' groups thousands after a first group of one to three digits (not a
// lone 0) when every group after it has three digits ("1.000" is one
// thousand, "12.345.678,5"); a '.' anywhere else is the decimal mark ("1.5",
// "12.25", "0.125"), for keyboards without ','. Blanks around it are ignored.
// Letters, exponents ("1e9"), mixed or ill-formed forms ("1,000.5",
// "1.00.0"), or a second decimal mark make no number: false then, and for an
// empty text.
bool ReadTypedNumber(const QString& text, double& value);

// The entry field of every number of the programs (quantities, discounts,
// margins, minutes, ports, and the numeric cells of the grids).
//
// Away from the focus it shows its value by its display format ("% ,0.00");
// with the focus, the plain number to type over ("12,5"). What is typed is
// shown as typed (the numeric keypad's decimal key types ','), and read as
// ReadTypedNumber reads it. It is taken on Enter, when the focus leaves the
// field, and when a window accepts (InterpretAll): an empty field is 0; the
// value is rounded to the decimals the field keeps (halves to even, as a
// column does), within the field's range, then through the window's own
// check. A text that is no number ("El valor ingresado no es un número
// válido."), a value out of range or one the check refuses is told in an
// error box, and the field goes back to its previous value; nothing is
// taken. So the value a window reads is always the one the field shows.
class TNumberEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(double value READ value WRITE setValue)
public:
    // The window's check of a value entered, after rounding and range: it
    // may change the value (round it as its column keeps it) and refuses it
    // by throwing Exception with the message to show (the silent abort
    // refuses it without one).
    using Check = std::function<void(double& value)>;

    explicit TNumberEdit(QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Shows a value of the program's (no check, no signal).
    void setValue(double value);

    // Decimals kept; -1 keeps what is typed. 2 by default.
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setRange(double minimum, double maximum);
    // A FormatFloat pattern; empty shows the kept decimals ("0.00").
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& format);
    void SetCheck(Check check) { m_check = std::move(check); }

    // Takes what was typed, if anything: false, after the message, when it
    // was refused (the previous value is back). The field may be gone when
    // it returns false (its window closed while the box was up): the caller
    // holds a QPointer when it goes on with the field.
    bool interpretText();
    // Takes what was typed as interpretText does, without a box: when it is
    // refused, false with the message to tell (empty for the silent abort).
    bool TakeTyped(QString& refusal);
    // interpretText on every number field of `window` that may be edited (a
    // grid's open cell editor too), stopping at the first refusal (false).
    static bool InterpretAll(QWidget* window);

    // The editor of a grid's cell: the grid takes what was typed (TakeTyped)
    // when the cell is left, and tells a refusal once the view is done with
    // the editor; so neither Enter nor the focus leaving takes anything
    // here, and no box comes from the field's own handlers.
    void SetCellEditor(bool on) { m_cellEditor = on; }

signals:
    // A value typed by the user was taken and differs from the previous one.
    void valueChanged(double value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString editText() const;
    QString displayText() const;
    // The edit text (editing) or the display text, as the shown value.
    void present(bool editing);

    double m_value = 0;
    int m_decimals = 2;
    double m_minimum;
    double m_maximum;
    QString m_format;
    Check m_check;
    // The text the field shows for its value: anything else was typed.
    QString m_shown;
    // True while the box of a refusal is up.
    bool m_refusing = false;
    bool m_cellEditor = false;
};
