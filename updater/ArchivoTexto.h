#pragma once

#include "Exception.h"

#include <QString>

// The operating system refused a file operation; the text is the system's.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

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
// file is emptied, but only once the lock is held). Throws EInOutError.
void CrearArchivoTexto(ArchivoTexto& archivo, const QString& ruta);
// Writes the text and a line end, then flushes it to disk. Throws EInOutError.
void EscribirLineaArchivoTexto(ArchivoTexto& archivo, const QString& texto);
// Closes the file (nothing when it is not open).
void CerrarArchivoTexto(ArchivoTexto& archivo);
