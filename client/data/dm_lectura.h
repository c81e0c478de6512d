#pragma once

#include "IBQuery.h"
#include "IBTransaction.h"

// The read transaction shared by every window, and the category subtree query.
class Tdmlectura {
public:
    Tdmlectura();

    TIBTransaction& TransLectura() { return IBTRead; }

    // The ids of the category and all its descendants joined with "," (no
    // blank), in the order the procedure answers them; empty when it answers
    // no row. Needs IBTRead active: it neither starts nor ends it.
    QString RubroPadreConHijosSTR_ID(int pId_rubro);

    TIBTransaction IBTRead;
    TIBQuery QryRubroPadreConHijos;
};

extern Tdmlectura* dmlectura;
