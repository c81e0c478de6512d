#pragma once

// One update at a time: the start-up updates, the update window and the
// program's self-update each hold a TActualizacionEnCurso while they run. The
// update-check timer skips its check and no second update window opens while
// one is held.
class TActualizacionEnCurso {
public:
    TActualizacionEnCurso();
    ~TActualizacionEnCurso();
    TActualizacionEnCurso(const TActualizacionEnCurso&) = delete;
    TActualizacionEnCurso& operator=(const TActualizacionEnCurso&) = delete;
};

// True while any TActualizacionEnCurso lives.
bool ActualizacionEnCurso();
