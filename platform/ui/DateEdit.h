#pragma once

#include <QDate>
#include <QDateEdit>

// A date editor in which a date can be typed over the one shown, as people
// type dates: "10122026", "101226", "1012" (this year), "10/12/2026",
// "10-12-26" or "1/2". The first digit typed after the editor gets the focus
// (or after a click or a move with the arrow keys) replaces the whole date;
// what is typed is taken when it is a date, on Enter or when the focus goes
// on to another control; else the previous date comes back. The arrow keys
// and the calendar pop-up work as in any date editor. Dates show as
// dd/MM/yyyy unless the layout says otherwise.
class TDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

    // The date a typed text means, or an invalid date when it means none.
    // Digits only: ddMMyyyy, ddMMyy or ddMM; with '/', '-' or '.' between
    // day, month and year: the year may be left out (this year) or have two
    // digits (2000 to 2049, 1950 to 1999).
    static QDate InterpretarFecha(const QString& texto);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Ends the typing: the date typed when it is one, else the previous one.
    void tomarTecleado();

    // True while the user types a date of their own over the one shown.
    bool m_tecleando = false;
};
