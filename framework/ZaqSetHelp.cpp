/*
 * Reads a window's help file and the help contexts of the window and its components from an ini
 * file by walking the window's object tree. recoger gathers the components a window or frame owns,
 * stopping at nested windows and at frames marked as owners. setHelpContext gives each component
 * the value of its key, then recurses into owners with a deeper section name.
 */
#include "ZaqSetHelp.h"

#include "ZaqForm.h"

#include "Exception.h"
#include "ProgramFolder.h"

#include <QAction>
#include <QFileInfo>
#include <QVariant>
#include <QWidget>

namespace {

const char* const kPropietario = "ZaqPropietario";

bool esPropietario(const QObject* o)
{
    return o->property(kPropietario).toBool();
}

// Widgets and actions carry a help context; layouts, timers and the like do
// not. Qt's own internal children are not components of the window.
bool tieneHelpContext(const QObject* o)
{
    if (!qobject_cast<const QWidget*>(o) && !qobject_cast<const QAction*>(o))
        return false;
    const QString nombre = o->objectName();
    return !nombre.isEmpty() && !nombre.startsWith(QLatin1String("qt_"));
}

// Nested windows are neither collected nor entered; a marked frame is collected, but its children
// are left for its own section.
void recoger(QObject* padre, QList<QObject*>& componentes)
{
    for (QObject* hijo : padre->children()) {
        if (qobject_cast<TfrmZaqForm*>(hijo))
            continue; // another window, owned but with help of its own
        if (tieneHelpContext(hijo))
            componentes.append(hijo);
        if (!esPropietario(hijo))
            recoger(hijo, componentes);
    }
}

int comoEntero(const QString& texto)
{
    bool ok = false;
    const int valor = texto.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(texto));
    return valor;
}

} // namespace

void MarcarComoPropietario(QWidget* frame)
{
    frame->setProperty(kPropietario, true);
}

QList<QObject*> ComponentesPropios(QObject* propietario)
{
    QList<QObject*> componentes;
    recoger(propietario, componentes);
    return componentes;
}

TSetHelp::TSetHelp(TfrmZaqForm* AOwner)
    : TSetHelp(AOwner,
               [] {
                   // completeBaseName drops only the last suffix: "ventas.exe" gives "ventas.hid",
                   // and "app.v2.exe" gives "app.v2.hid".
                   const QFileInfo programa(os::ProgramFile());
                   return os::ProgramFolder() + programa.completeBaseName() + QStringLiteral(".hid");
               }(),
               QFileInfo(os::ProgramFile()).completeBaseName())
{
}

TSetHelp::TSetHelp(TfrmZaqForm* AOwner, const QString& archivoHid, const QString& exeName)
    : FIni(archivoHid), FAOwner(AOwner), FExeName(exeName)
{
}

QString TSetHelp::getFileAyuda() const
{
    const QString propio = FIni.ReadString(FAOwner->objectName(), QStringLiteral("fileAyuda"), QString());
    if (!propio.isEmpty())
        return propio;
    return FIni.ReadString(FExeName, QStringLiteral("fileAyuda"), QString());
}

QString TSetHelp::getExeDefault() const
{
    return FIni.ReadString(FExeName, QStringLiteral("Default"), QStringLiteral("0"));
}

void TSetHelp::setFileAyuda()
{
    FAOwner->SetHelpFile(getFileAyuda());
}

void TSetHelp::setHelpContext(QObject* Compo, const QString& linaje, const QString& DefaultHC)
{
    const QString valor = FIni.ReadString(linaje, Compo->objectName(), DefaultHC);
    // The window itself is accepted even without a name. The value is read first because it also
    // serves as the default for the owned components.
    if (tieneHelpContext(Compo) || Compo == FAOwner)
        TfrmZaqForm::AsignarHelpContext(Compo, comoEntero(valor));
    // Only windows and frames own components; a panel's controls belong to
    // the window.
    const bool propietario = qobject_cast<TfrmZaqForm*>(Compo) || esPropietario(Compo);
    const QList<QObject*> propios = propietario ? ComponentesPropios(Compo) : QList<QObject*>();
    if (propios.isEmpty())
        return;
    // Example: for program "Ventas", window "frmClientes" and frame "fraDatos", the window's key
    // sits in section "Ventas", its components in "frmClientes", and the frame's components in
    // "frmClientes.fraDatos".
    const QString seccion = linaje == FExeName ? Compo->objectName()
                                               : linaje + QLatin1Char('.') + Compo->objectName();
    // A section without a Default key hands down the owner's own context.
    const QString defecto = FIni.ReadString(seccion, QStringLiteral("Default"), valor);
    for (QObject* hijo : propios)
        setHelpContext(hijo, seccion, defecto);
}
