#pragma once

#include <QString>

#include <optional>

// Finds the local Firebird installation: the folder named by the FIREBIRD
// environment variable, else the upstream layout under /opt/firebird, else
// Debian's /etc/firebird/3.0 (where the alias files live). The fixed
// candidates are looked up under a root folder so tests can point at a fake
// tree.
class UbicacionFirebird {
public:
    // `variableFirebird`: the value of FIREBIRD (nullopt or empty when unset).
    UbicacionFirebird(QString raiz, std::optional<QString> variableFirebird);
    // The real machine: root "/" and the process environment.
    static UbicacionFirebird DelSistema();

    // The installation folder with a trailing '/': the first candidate that
    // is an existing folder. Throws Exception("Interbase no está instalado en
    // este equipo") when there is none.
    QString CarpetaFirebird() const;

private:
    QString m_raiz;
    std::optional<QString> m_variable;
};

// The database path an alias stands for in a Firebird alias file; empty when
// the file does not name it. A file with sections is an ini file whose section
// `Alias` holds the names; a file without sections is Firebird's own format
// ("name = path" lines, '#' comments, per-database blocks in braces), read as
// if those lines stood under [Alias]. Names ignore letter case; the first
// match wins.
QString ResolverAlias(const QString& archivoAlias, const QString& alias);

// The configured `Database` value resolved against an alias file: a value that
// holds ".FDB" in any letter case is the path as it stands; otherwise the
// alias after the first ':' (the whole value when there is none).
QString ResolverValorBaseDatos(const QString& valor, const QString& archivoAlias);
