/*
 * Holds the constraint-message list loaded from an ini file. For an exact Firebird engine error it
 * shows the list's message for the constraint name, or the error's own text when the list has
 * none.
 */
#include "ZaqMensajesError.h"

#include "IBError.h"
#include "IniFile.h"
#include "MessageDlg.h"

#include "Application.h"

#include <typeinfo>

QStringList& ListaRestricciones()
{
    // A function-local static: created on the first call and shared by loading and lookup.
    static QStringList lista;
    return lista;
}

void CargarRestricciones(const QString& archivo)
{
    const TIniFile ini(archivo);
    ListaRestricciones() = ini.ReadSectionValues(QStringLiteral("Constraints"));
}

bool EsErrorFirebird(const std::exception& E)
{
    return typeid(E) == typeid(EIBInterBaseError);
}

QString NombreRestriccion(const std::exception& E)
{
    if (const auto* error = dynamic_cast<const EIBInterBaseError*>(&E))
        return error->ConstraintName();
    return QString();
}

namespace {

QString mensajeDeLista(const QString& nombre)
{
    if (nombre.isEmpty())
        return QString();
    for (const QString& linea : ListaRestricciones()) {
        const int igual = linea.indexOf(QLatin1Char('='));
        const QString clave = igual < 0 ? linea : linea.left(igual);
        // Keys compare without regard to case; a matching line without '=' yields empty, which
        // sends the caller to the error box.
        if (clave.compare(nombre, Qt::CaseInsensitive) == 0)
            return igual < 0 ? QString() : linea.mid(igual + 1);
    }
    return QString();
}

} // namespace

bool MostrarMensajeRestriccion(const std::exception& E)
{
    if (!EsErrorFirebird(E))
        return false;
    const QString mensaje = mensajeDeLista(NombreRestriccion(E));
    if (!mensaje.isEmpty())
        ShowMessage(mensaje);
    else
        MessageDlg(QStringLiteral("Mensaje: ") + ExceptionMessage(E), mtError, mbOK);
    return true;
}
