#pragma once

#include <QList>
#include <QStatusBar>
#include <QString>

class QLabel;

// A status bar of panels. Panel 0 is the bar's message area, where the hints
// of the control under the mouse appear (automatic hints); panels 1 and up are
// labels of fixed widths on its right.
class TZaqStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TZaqStatusBar(QWidget* parent = nullptr);

    // Replaces the panels by as many as `anchos` gives, with those widths in
    // pixels (the first one is the message area's minimum width).
    void EstablecerPaneles(const QList<int>& anchos);
    int CantidadPaneles() const { return int(m_paneles.size()) + 1; }

    // Text of a panel; an index beyond the panels reads empty and is not
    // written.
    QString TextoPanel(int indice) const;
    void SetTextoPanel(int indice, const QString& texto);

private:
    QList<QLabel*> m_paneles;
};
