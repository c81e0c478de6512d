/*
 * A status bar whose panels are fixed-width sunken labels added on the right; index 0 maps to the
 * bar's temporary message, and indexes from 1 up map to the labels.
 */
#include "ZaqStatusBar.h"

#include <QLabel>

TZaqStatusBar::TZaqStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

void TZaqStatusBar::EstablecerPaneles(const QList<int>& anchos)
{
    // Old labels are removed and deleted, so repeated calls do not pile up panels.
    for (QLabel* panel : m_paneles) {
        removeWidget(panel);
        delete panel;
    }
    m_paneles.clear();
    if (anchos.isEmpty())
        return;
    // The loop starts at 1 because the first width stands for the message area: {350, 300, 100}
    // creates panel1 at 300 and panel2 at 100 pixels.
    for (int i = 1; i < anchos.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("panel%1").arg(i));
        panel->setTextFormat(Qt::PlainText);
        panel->setFixedWidth(anchos.at(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        addPermanentWidget(panel);
        m_paneles.append(panel);
    }
}

QString TZaqStatusBar::TextoPanel(int indice) const
{
    if (indice == 0)
        return currentMessage();
    if (indice < 1 || indice > m_paneles.size())
        return QString();
    return m_paneles.at(indice - 1)->text();
}

void TZaqStatusBar::SetTextoPanel(int indice, const QString& texto)
{
    if (indice == 0) {
        showMessage(texto);
        return;
    }
    if (indice < 1 || indice > m_paneles.size())
        return;
    m_paneles.at(indice - 1)->setText(texto);
}
