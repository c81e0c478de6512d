#pragma once

#include "IniFile.h"

#include <QList>
#include <QString>

class QObject;
class QWidget;
class TfrmZaqForm;

// Reads the help-context file (the program's path with ".hid", an ini file
// written by whoever installs the program) for one window: its help file and
// the help context of the window and of every component it owns.
//
// Sections: the program name holds `fileAyuda` (help file of every window),
// `Default` (default context of the windows) and one key per window name; a
// window's section holds its own `fileAyuda`, its `Default` and one key per
// component name; components that own components (frames) get sections named
// "window.frame", and so on down.
//
// The components a window owns are its named widgets and actions, however
// deep in the widget tree, except those inside a frame (see
// MarcarComoPropietario), which belong to the frame, and other windows.
class TSetHelp {
public:
    // On the help-context file beside the program.
    explicit TSetHelp(TfrmZaqForm* AOwner);
    // On another help-context file, for a program of the name `exeName`.
    TSetHelp(TfrmZaqForm* AOwner, const QString& archivoHid, const QString& exeName);

    // The program's file name without folder and extension.
    const QString& ExeName() const { return FExeName; }

    // The window section's fileAyuda, else the program section's; empty when
    // neither is present.
    QString getFileAyuda() const;
    // The program section's Default; "0" when missing.
    QString getExeDefault() const;
    // Stores getFileAyuda in the window.
    void setFileAyuda();
    // Gives Compo the context of its key in section `linaje` (DefaultHC when
    // missing), then does the same for every component it owns, one section
    // further down. A value that is not a decimal integer throws
    // EConvertError; the components handled before keep their new contexts.
    void setHelpContext(QObject* Compo, const QString& linaje, const QString& DefaultHC);

private:
    TIniFile FIni;
    TfrmZaqForm* FAOwner;
    QString FExeName;
};

// Marks a widget as the owner of the named components inside it (a frame
// built from a layout of its own): the help-context file names them in a
// section of their own, "window.frame".
void MarcarComoPropietario(QWidget* frame);

// The components `propietario` owns, in creation order (see TSetHelp).
QList<QObject*> ComponentesPropios(QObject* propietario);
