#pragma once

#include "TConfiguracion.h"

#include <QString>
#include <QStringList>

// One script of a version, as the script index names it.
struct TRegistro {
    QString Alias;         // text before the first ':' of the entry's value
    QString Path;          // folder of PathCompleto, with a trailing '/'
    QString Archivo;       // file name of PathCompleto
    QString PathCompleto;  // program folder + "Temp/" + the relative path
};

// The version text as an integer: every '.' removed, the rest read as a signed
// 32-bit decimal number ("4.1" -> 41, "4.0.12" -> 4012). Throws EConvertError
// when what remains is not such a number (an empty text included).
int VersionANumero(const QString& version);

// The index's sections that are to be applied over the stored version: the
// leading sections whose number is not greater than `actual` are dropped; the
// first greater one and every section after it stay, in file order. Only the
// sections looked at are converted, so a malformed name behind the first kept
// one is not an error. Throws EConvertError like VersionANumero.
QStringList SeleccionarVersiones(const QStringList& secciones, int actual);

// Builds the entry of one "key=value" line of a version's section. The value
// is "alias:relative path" (no colon: empty alias, the whole value is the
// path); '\' in the path is read as '/'. `carpetaPrograma` ends in '/'.
// Throws Exception when the path is absolute or climbs out of Temp/.
TRegistro CrearRegistro(const QString& carpetaPrograma, const QString& lineaIndice);

// Throws Exception ("La ruta del script no está dentro de la carpeta Temp: ")
// when the script, once symbolic links are resolved, lies outside Temp/ of
// `carpetaPrograma`. A script that does not exist is judged by its folder; a
// missing folder passes (running it fails on its own).
void ComprobarScriptEnTemp(const QString& carpetaPrograma, const TRegistro& registro);

// The database a script of that alias runs against: the working file for the
// alias "Archivo" (exact letter case), nothing for any other alias.
QString NombreBaseScript(const QString& alias, const TConfiguracion& configuracion);
