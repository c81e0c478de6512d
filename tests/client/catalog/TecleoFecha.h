#pragma once

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QString>
#include <QTest>

// Types a date into a date field as a user does: a click at the start of
// the field, the keys, then the focus goes elsewhere, which settles what
// was typed (and runs the field's exit checks).
inline void TeclearFecha(QDateEdit* fecha, const QString& texto)
{
    QApplication::setActiveWindow(fecha->window());
    QLineEdit* linea = fecha->findChild<QLineEdit*>();
    QTest::mouseClick(linea, Qt::LeftButton, Qt::NoModifier, QPoint(3, linea->height() / 2));
    QTest::keyClicks(fecha, texto);
    fecha->clearFocus();
}
