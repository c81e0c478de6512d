#pragma once

#include "IdFTP.h"
#include "ProgressWindow.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProgressBar;

// The routines the update road shares: FTP set-up from the system
// configuration, the download of one package into the download folder with
// its progress window, and the pending-package list of the web service.
//
// A pending-package list is the web service's text: empty when nothing is
// pending, else package numbers joined by "|" in the order they are to be
// applied, neither sorted nor trimmed (the windows take only decimal numbers
// as packages: NumeroDePaqueteValido).

// Creates the folder when it does not exist (one level); a failure is not
// reported.
void CrearDirectorio(const QString& carpeta);
// Deletes a regular file when there is one; a failure is not reported.
void EliminarArchivo(const QString& ruta);

// Copies server, user, password, port and passive mode ('S') from the system
// configuration into the FTP client, read fresh; an empty file is refused
// (Limits.acceptEmpty off): none is a package or a program file.
void ConfigurarFTP(TIdFTP& FTP);
// ConfigurarFTP, connect and log in. A failure throws Exception
// "No se ha podido conectar con el servidor." followed by the host.
void ConectarFTP(TIdFTP& FTP);
// Harmless when not connected.
void DesconectarFTP(TIdFTP& FTP);
void CambiarCarpetaFTP(TIdFTP& FTP, const QString& carpeta);
// Downloads replacing a file already at localPath, never resuming.
void BajarArchivoFTP(TIdFTP& FTP, const QString& remoto, const QString& localPath);
// The entries exactly equal to nombre, letter case included.
QStringList FiltrarListado(const QStringList& lista, const QString& nombre);

// The progress window of a transfer (not yet shown; the caller owns it): the
// caption, the download or upload animation, the label "Descargando..." or
// "Subiendo : " and the file name part of archivo, and the caller's bar.
std::unique_ptr<TProgressWindow> CrearFormProgresoFTP(
    bool subida, const QString& archivo, QProgressBar* barra, const QString& titulo);

// What a downloading window's FTPWork does with a progress event: lets pending
// events run, then shows bytes / 1024 on the bar.
void AvanzarProgresoFTP(QProgressBar* barra, qint64 bytes);

// Downloads package file `nombre` from the folder "WebSync" into the download
// folder (configuracion.ini [Importar] Zip) with the progress window
// "Descargando actualización", on screen from before the connection to the
// end; the bar's maximum is the size in KiB (0 when the server reports none)
// and FTP.OnWork moves it. Answers false, without error, when the listing
// fails or holds no entry exactly equal to `nombre`. Any other failure (an
// empty file, or more bytes than the server announced, among them) throws
// Exception "Se produjo un error al intentar descargar la actualización desde
// el servidor remoto." CR "Error interno: " + the cause. A package left from
// an earlier run is deleted first; a broken transfer leaves no package. The
// progress window's "Cancelar" (its Esc and close box too) ends at once
// whatever the download waits for (the connection, the log-in, the folder,
// the listing, the size, the transfer), and so do a closed owner window of
// FTP and the program's end: the download then throws EAbort, silently,
// leaving no package. Holds FTP (TIdFTP::Uso): a download already running on
// it refuses this one with EAbort. Always disconnects.
bool DescargarActualizacion(TIdFTP& FTP, QProgressBar* barra, const QString& nombre);

// The number of a dotted version: its digits with the dots removed, read as
// a decimal ("4.1.2.0" gives 4120, "4.1.1.10" 41110). nullopt when what is
// left is empty, holds anything but the digits 0-9, or passes 2147483647.
std::optional<qint32> NumeroDeVersion(const QString& version);
// The version number of a program file of "WebSync": the whole name but its
// final ".exe" (in any letter case), as NumeroDeVersion reads it; nullopt
// for a name that does not end in ".exe" or whose part is no number (only
// digits and dots, within 32 bits).
std::optional<qint32> NumeroDeProgramaEnServidor(const QString& nombre);

// Looks in "WebSync" for program files newer than versionActual (a dotted
// version): walks the listing once, in the server's order, and downloads into
// the download folder every file whose number is greater than the greatest
// seen so far (versionActual included), as DescargarActualizacion does a
// package. Answers the local path of the newest one, or empty when none is
// newer. A failed listing finds nothing; names that are not version numbers
// are passed over. Any other failure throws the download error of
// DescargarActualizacion, and an aborted download EAbort, as there; a path
// is answered only while FTP's owner window is open and the program goes on.
// Holds FTP as DescargarActualizacion does, and the one-update-at-a-time mark
// while it runs. Always disconnects.
QString DescargarActualizacionSistema(TIdFTP& FTP, QProgressBar* barra, const QString& versionActual);
// Makes a downloaded program file executable and starts it detached through
// the desktop shell, without arguments; answers whether it started.
bool EjecutarActualizacionSistema(const QString& ruta);

// Splits a pending-package list at every "|": "12|13" gives 12, 13; "12|"
// gives 12; "|12" an empty item and 12; "" no item.
QStringList SepararLista(const QString& texto);

// Asks the web service for the packages pending after package n, with the
// download window "Descargando actualización" on screen while it waits: its
// "Cancelar" (Esc, close box) ends the wait at once and answers nullopt
// without a message. A failed call shows "No se ha podido conectar con el
// servidor " and answers nullopt (unreachable is not the same as nothing
// pending). Either way the number format is put back to ',' and '.'.
std::optional<QString> ConsultarActualizaciones(int n);

// The number of packages pending after package n, asked as
// ConsultarActualizaciones does but with the window shown only once the
// answer is half a second late (the update check comes while the user works
// elsewhere); a failed or cancelled call counts 0.
int ContarActualizacionesPendientes(int n);
