#pragma once

#include "IBDatabase.h"

// The principal data module: the program's one connection to the catalog
// database, opened at creation with the path and password of the server ini.
class Tdmprincipal {
public:
    // Makes sure the database service runs (waits up to 15 s, then asks it to
    // start; neither is an error), then connects. Throws EExcepcionDBConexion
    // when the connection fails.
    Tdmprincipal();

    TIBDatabase& BaseDeDatos() { return IBD; }

    // (Re)connects IBD with the server ini's Database and Password. On a
    // database error the connection is closed, its previous path put back and
    // EExcepcionDBConexion raised; other errors pass on unchanged.
    void setPathBaseDeDatos();

    TIBDatabase IBD;
};

extern Tdmprincipal* dmprincipal;
