#pragma once

#include <QDoubleSpinBox>

// The currency edit of a margin percentage: "% " before the number, the
// decimal comma (a point typed is taken as one), two decimals shown and up to
// four kept, within what a margin column holds (-99999,9999 to 99999,9999).
class TEditMargen : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TEditMargen(QWidget* parent = nullptr);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

private:
    QString numero(const QString& text) const;
};
