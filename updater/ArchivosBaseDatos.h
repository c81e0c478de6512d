#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// An exclusive advisory lock on a file: while it lives, no Firebird engine can
// attach the file (the engine takes the same kind of lock) and no other holder
// can take it.
class BloqueoArchivo {
public:
    virtual ~BloqueoArchivo() = default;
};

// The file operations the updater performs on the database and its copies.
// Every method works on the real file system; tests override single methods
// to provoke failures that a real disk rarely offers on demand. Failures throw
// EInOutError naming the file and the reason unless a method says otherwise.
class ArchivosBaseDatos {
public:
    virtual ~ArchivosBaseDatos() = default;

    // A regular file (following links) exists at the path.
    virtual bool Existe(const QString& ruta) const;
    // Number of names (hard links) the file has; 0 when it cannot be read.
    virtual int Enlaces(const QString& ruta) const;
    // Size in bytes; -1 when the file cannot be read.
    virtual qint64 Tamano(const QString& ruta) const;
    // The owner has no write permission.
    virtual bool SoloLectura(const QString& ruta) const;
    // Gives the owner write permission; false when refused.
    virtual bool QuitarSoloLectura(const QString& ruta);
    // Opens the file for reading and writing and takes the exclusive lock;
    // nullptr when the file cannot be opened that way or someone holds it.
    virtual std::unique_ptr<BloqueoArchivo> Bloquear(const QString& ruta);
    // Bytes an unprivileged writer may still use in the folder; nullopt when
    // unknown.
    virtual std::optional<qint64> EspacioLibre(const QString& carpeta) const;

    // Copies `origen` over `destino`. The bytes go to a temporary name in the
    // target's folder, which is flushed to disk and takes the target's name
    // (replacing it) only when complete; then the folder is flushed. A failure
    // leaves an existing `destino` as it was. The copy gets the owner and mode
    // bits of `origen`. `progreso(copiados, total)` follows every chunk; what
    // it throws stops the copy like a failure and leaves with its exception.
    virtual void Copiar(const QString& origen, const QString& destino,
                        const std::function<void(qint64, qint64)>& progreso);
    // Moves a file to a name that must be free (an existing target is never
    // replaced), then flushes the folder.
    virtual void Renombrar(const QString& origen, const QString& destino);
    // Removes a file; a missing one is no error.
    virtual void Borrar(const QString& ruta);
    // Removes what a copy to `destino` that was cut short left behind.
    virtual void BorrarRestosDeCopia(const QString& destino);
};

// Flushes the folder that holds `ruta` so that a rename or creation in it
// survives a power loss. Throws EInOutError.
void SincronizarCarpetaDe(const QString& ruta);
