#pragma once

#include <QString>
#include <QStringList>

#include <exception>

// The constraint-message list: lines "constraint=message" read from section
// "Constraints" of "DiccioErrores.ini". It lives for the whole run, empty
// until CargarRestricciones fills it.
QStringList& ListaRestricciones();

// Replaces the list's contents with every key of section "Constraints" of the
// named ini file.
void CargarRestricciones(const QString& archivo);

// The constraint name a Firebird error carries (its first status string, as
// captured when the error was raised); empty for any other exception and for
// an error without strings.
QString NombreRestriccion(const std::exception& E);

// True when E is exactly a Firebird engine error (a class derived from it does
// not count): only those are looked up in the dictionaries.
bool EsErrorFirebird(const std::exception& E);

// For a Firebird error, shows the list's message for its constraint (keys
// compared without regard to case) in a plain box, or "Mensaje: " and the
// error's own text in an error box when there is none; answers True. Answers
// False, showing nothing, for any other exception.
bool MostrarMensajeRestriccion(const std::exception& E);
