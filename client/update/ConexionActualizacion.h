#pragma once

#include "IBDatabase.h"
#include "IBScript.h"
#include "IBTransaction.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// The second connection on which the update windows run a package's script:
// IBDActualizacion (opened per package with the principal connection's path
// and parameters), its transaction IBTActualizacion (read committed, record
// versions, no wait, never started by itself, rolled back when the
// connection closes while it is active: only an explicit commit keeps a
// script's work) and the script runner IBScript bound to both.
class TConexionActualizacion {
public:
    TConexionActualizacion();
    ~TConexionActualizacion();
    TConexionActualizacion(const TConexionActualizacion&) = delete;
    TConexionActualizacion& operator=(const TConexionActualizacion&) = delete;

    // The longest wait for a database server's answer while a package's
    // script runs: a distributor's statement may change the whole catalog,
    // far longer than anything a window does.
    static constexpr std::chrono::minutes kEsperaMaximaScript{15};

    // Copies the database path, dialect and parameters of the principal
    // connection and connects (closing first when still open), waiting on a
    // server up to kEsperaMaximaScript. Database errors pass on.
    void ConectarBaseActualizacion();
    // Closes the connection (an active transaction is rolled back); harmless
    // when not connected.
    void DesconectarBaseActualizacion();

    // Start when idle; commit or roll back only when active.
    void IniciarTransaccion();
    void ConfirmarTransaccion();
    void DeshacerTransaccion();

    // Loads the runner's text from the file configuracion.ini [Importar]
    // ArchivoImp names and answers its number of text lines. Throws when the
    // file cannot be read.
    int CargarScript();
    // Runs the loaded script; the first failing statement throws
    // EIBScriptError. The transaction is left for the caller.
    void EjecutarScript();

    // Deletes the files of the digital catalogs whose excluir is 'S': catalog
    // folder + archivo and, with imagenes, image folder + imagen. Reads on
    // IBTActualizacion (started when idle, left active). Nothing when not
    // connected. Names with a folder part are never followed.
    void EliminarCatalogosExcluidos(bool imagenes);

    // After package n, whatever its script did: the withdrawn catalogs' files
    // (EliminarCatalogosExcluidos), the connection, the package file in the
    // download folder ([Importar] Zip + NombrePaquete), the script and the
    // [Importar] Update file. A failure of the first step is thrown once the
    // others are done.
    void LimpiarPaquete(const QString& n, bool imagenes);

    TIBDatabase IBDActualizacion;
    TIBTransaction IBTActualizacion;
    TIBScript IBScript;
};

// Lines of a text as a string list counts them: CR, LF and CR LF end a line,
// a last line without an ending still counts, an empty text has none.
int LineasDeTexto(const QByteArray& texto);
// The progress maximum of a script: its lines times 0.8, truncated.
int MaximoProgresoScript(int lineas);

class QProgressBar;
class QWidget;
class TIdFTP;
// Position 0 and the maximum given; a maximum of 0 shows an empty bar (a Qt
// bar of range 0..0 would show a busy one).
void ReiniciarProgreso(QProgressBar* barra, int maximo);
// What a window's IBScriptParse does after each statement: lets pending
// events run, then moves the bar one step.
void AvanzarProgresoScript(QProgressBar* barra);

// Deletes the script ([Importar] ArchivoImp) and the [Importar] Update file.
void EliminarArchivosDeScript();

// Downloads package n (NombrePaquete, DescargarActualizacion) with a hidden bar of its own
// owned by `ventana`; `progreso` points at that bar while the transfer runs,
// so that the window's FTPWork can move it, and is null again afterwards.
bool DescargarPaquete(TIdFTP& FTP, QWidget* ventana, QProgressBar*& progreso, const QString& n);
