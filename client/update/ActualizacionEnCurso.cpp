#include "ActualizacionEnCurso.h"

namespace {
// Everything runs on the window thread; nested holders (a window opened from
// the check of another) simply count.
int enCurso = 0;
}

TActualizacionEnCurso::TActualizacionEnCurso()
{
    ++enCurso;
}

TActualizacionEnCurso::~TActualizacionEnCurso()
{
    --enCurso;
}

bool ActualizacionEnCurso()
{
    return enCurso > 0;
}
