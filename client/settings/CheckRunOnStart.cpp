#include "CheckRunOnStart.h"

#include "Autostart.h"

#include <QCoreApplication>
#include <QFileInfo>

TCheckRunOnStart::TCheckRunOnStart(QWidget* parent)
    : QCheckBox(parent)
{
    setText(QStringLiteral("Iniciar al inicio de Windows"));
    resize(150, height());
    FDescripcion = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void TCheckRunOnStart::Loaded()
{
    setChecked(os::AutostartEntryExists(FDescripcion));
    FValorInicial = isChecked();
}

void TCheckRunOnStart::AceptarCambio()
{
    FValorInicial = isChecked();
    // Failures are not the user's business here: the box keeps its state and
    // the next opening shows what the desktop really has.
    if (FValorInicial)
        os::CreateAutostartEntry(FDescripcion, QCoreApplication::applicationFilePath());
    else
        os::RemoveAutostartEntry(FDescripcion);
}

void TCheckRunOnStart::DescartarCambio()
{
    setChecked(FValorInicial);
}
