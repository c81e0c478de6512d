#pragma once

#include "Exception.h"

#include <QString>
#include <QStringList>

#include <functional>

// The stored version could not be read (the connection itself worked).
class EConsultaVersion : public Exception {
public:
    using Exception::Exception;
};

// The script connection could not be opened.
class EConexionScript : public Exception {
public:
    using Exception::Exception;
};

// What a script run reports while it goes.
struct EventosScript {
    // Before each statement: two texts for the memo.
    std::function<void(const QString&, const QString&)> AntesSentencia;
    // The first failing statement and the engine's text. It throws, and that
    // exception leaves EjecutarScript after the connection was closed.
    std::function<void(const QString& sentencia, const QString& error)> Error;
};

// The catalog database as the updater uses it: one short connection to read
// the stored version, one connection per script.
class CatalogoActualizable {
public:
    virtual ~CatalogoActualizable() = default;

    // Connects to `base` with `params`, reads CONFIGURACION.VERSION_APLICACION
    // of the first row (NULL: empty text) and disconnects. A failed connection
    // or transaction throws with the engine's text; a failed query throws
    // EConsultaVersion with it.
    virtual QString LeerVersion(const QString& base, const QStringList& params) = 0;

    // Connects to `base` with `params` (EConexionScript when refused) and runs
    // the script file statement by statement, stopping at the first failure,
    // which is handed to `eventos.Error`. The connection is closed before this
    // returns or throws.
    virtual void EjecutarScript(const QString& base, const QStringList& params, const QString& archivo,
                                const EventosScript& eventos) = 0;

    // From any thread (a termination signal): the statement running now on a
    // connection of this object, or else the next one, fails; so does every
    // later connection's first call. The connections still close before
    // their calls return or throw.
    virtual void Interrumpir() noexcept {}
};
