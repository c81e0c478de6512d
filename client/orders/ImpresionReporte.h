#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;
class TReporte;

// Shows a report that has run, and returns when the user is done with it.
using TVisorReporte = std::function<void(const TReporte& reporte, QWidget* parent, const QString& titulo)>;

// Replaces the viewer (tests render to PDF instead) and answers the previous
// one; an empty viewer puts back the program's: the modal print preview,
// from which the user prints or saves a PDF. Without a visible GUI the
// program's viewer shows nothing.
TVisorReporte SetVisorReporte(TVisorReporte visor);

// Runs a report template and shows it with the title, waiting for the viewer
// to close: loads `archivo`, sets the parameters by name, runs its queries on
// the principal connection. Throws EReportError for a missing or wrong
// template and an unknown parameter, and the engine's error for a query
// that fails; nothing is shown then.
void EjecutarReporte(const QString& archivo, const QList<QPair<QString, QVariant>>& parametros,
    QWidget* parent, const QString& titulo);
