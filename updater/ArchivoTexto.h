#pragma once

#include "Exception.h"

#include <QString>

// The operating system refused a file operation. The message names the file
// and says why in the user's words ("<path>: no tiene permiso para usarlo");
// the system's own text and code are kept for the log and for callers that
// tell one cause from another.
class EInOutError : public Exception {
public:
    explicit EInOutError(const QString& texto, QString tecnico = QString(), int codigo = 0)
        : Exception(texto), m_tecnico(std::move(tecnico)), m_codigo(codigo) {}

    // The system's text (strerror, QFile::errorString); empty when the
    // message is all there is.
    const QString& Tecnico() const { return m_tecnico; }
    // errno; 0 when unknown.
    int Codigo() const { return m_codigo; }

private:
    QString m_tecnico;
    int m_codigo;
};

// Throws EInOutError for `ruta` and the system's error code ...
[[noreturn]] void FallaDeArchivo(const QString& ruta, int codigo);
// ... or the system's text for it.
[[noreturn]] void FallaDeArchivo(const QString& ruta, const QString& textoSistema);

// A text file written line by line for readers that watch it while it grows
// (the log and the result file). Bytes are ISO8859_1 with CR LF line ends.
// The file is held with an exclusive advisory lock while it is open, so a
// second updater cannot open (and empty) it; readers are not hindered.
class ArchivoTexto {
public:
    ArchivoTexto() = default;
    ~ArchivoTexto();
    ArchivoTexto(const ArchivoTexto&) = delete;
    ArchivoTexto& operator=(const ArchivoTexto&) = delete;

    bool Abierto() const { return m_fd >= 0; }
    const QString& Ruta() const { return m_ruta; }

private:
    friend void CrearArchivoTexto(ArchivoTexto&, const QString&);
    friend void EscribirLineaArchivoTexto(ArchivoTexto&, const QString&);
    friend void CerrarArchivoTexto(ArchivoTexto&);

    int m_fd = -1;
    QString m_ruta;
};

// Binds the file to the path and creates it empty for writing (an existing
// file is emptied, but only once the lock is held). Throws EInOutError; its
// code is EWOULDBLOCK when someone else holds the file's lock.
void CrearArchivoTexto(ArchivoTexto& archivo, const QString& ruta);
// Writes the text and a line end, then flushes it to disk. Throws EInOutError.
void EscribirLineaArchivoTexto(ArchivoTexto& archivo, const QString& texto);
// Closes the file (nothing when it is not open).
void CerrarArchivoTexto(ArchivoTexto& archivo);

// The one updater of a program folder: an exclusive advisory lock on the
// folder itself, held while the object lives. It needs no file of its own,
// so a folder the updater cannot write is never taken for one that another
// updater holds.
class BloqueoInstancia {
public:
    enum class Resultado {
        Tomado,
        OtraInstancia,  // another updater holds the folder
        SinBloqueo,     // the folder cannot be opened or locked (the files' own locks still tell)
    };

    BloqueoInstancia() = default;
    ~BloqueoInstancia();
    BloqueoInstancia(const BloqueoInstancia&) = delete;
    BloqueoInstancia& operator=(const BloqueoInstancia&) = delete;

    Resultado Tomar(const QString& carpeta);

private:
    int m_fd = -1;
};
