#pragma once

#include <QCheckBox>
#include <QString>

// A check box that shows and sets whether this program starts when the user
// logs in to the desktop. The setting is the desktop's autostart entry named
// after the program file (FDescripcion): the entry exists, the program starts.
//
// The box reads the entry in Loaded (the window calls it once its layout is
// built) and writes it only in AceptarCambio, so a window closed without
// accepting leaves the setting as it was. A folder that cannot be read or
// written is skipped without a message.
class TCheckRunOnStart : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckRunOnStart(QWidget* parent = nullptr);

    // Ticks the box exactly when the entry exists; that state becomes the
    // initial one.
    void Loaded();
    // Takes the current state as the setting: writes the entry, starting the
    // running program file by its full path, when ticked (rewriting one left
    // by an older installation), removes it when not.
    void AceptarCambio();
    // Puts the box back to the initial state; writes nothing.
    void DescartarCambio();

    bool ValorInicial() const { return FValorInicial; }
    // The entry's name: the program file's name without folder and extension.
    const QString& Descripcion() const { return FDescripcion; }

private:
    QString FDescripcion;
    bool FValorInicial = false;
};
