#pragma once

#include <QString>
#include <QStringList>

class TConexionActualizacion;

// What differs between the windows that apply pending packages (the start-up
// window and the update window): what they show at each step, how they run
// a script, and what goes after a package. AplicarPaquetes runs the steps
// they share.
class TPasosPaquete {
public:
    virtual ~TPasosPaquete() = default;

    // Before package n is looked for.
    virtual void Preparando(const QString& n) = 0;
    // Downloads package n into the download folder; false when the server
    // does not hold it. Errors pass on.
    virtual bool DescargarPaquete(const QString& n) = 0;
    // Package n is not to be had: not on the server, or a number that is not one.
    virtual void NoDisponible(const QString& n) = 0;
    virtual void Descargado(const QString& n) = 0;
    // Before package n is unpacked.
    virtual void Descomprimiendo(const QString& n) = 0;
    // Connected, the transaction started; before the script runs.
    virtual void Aplicando(const QString& n) = 0;
    // Loads and runs the package's script. Answers false when a statement
    // failed and the window has said so; other failures (a script that cannot
    // be read) throw.
    virtual bool EjecutarScriptActualizacion() = 0;
    // After package n was applied and cleaned up.
    virtual void Instalada(const QString& n) = 0;
    // Whether a withdrawn catalog loses its preview picture along with its pdf.
    virtual bool BorrarImagenesExcluidas() const = 0;
};

struct TResultadoPaquetes {
    int Aplicados = 0;
    // A package was refused: its script failed or it had none.
    bool Fallido = false;
};

// A package number from the web service becomes part of a file name: only a
// decimal number of up to 9 digits (one that the package table can hold) is
// one.
bool NumeroDePaqueteValido(const QString& n);

// Applies the packages in list order, each: download, unpacking, connection,
// script, commit, clean-up (the withdrawn catalogs' files, the connection, the
// package file, the script and the [Importar] Update file).
//
// Stops at the first refused package: a failing script or a package without
// its script is rolled back, "Se produjo un error al actualizar los datos."
// is shown unless the window already told why (followed by the loss, when the
// connection was lost), and what the package unpacked is taken back (the
// files it replaced come back); the package stays pending. A connection lost
// with it is not said again by the clean-up.
// A package not on the server is skipped. A download, unpacking or connection
// error takes the package back, cleans up and passes on.
TResultadoPaquetes AplicarPaquetes(TConexionActualizacion& conexion, const QStringList& paquetes, TPasosPaquete& pasos);
