#pragma once

// Test hooks, unset in normal use (then each costs a getenv or two):
// - ACTUALIZAR_PRUEBA_DETENER=`nombre`: the process kills itself on the spot
//   (SIGKILL, no clean-up), so tests can cut a run short at a known step and
//   check what the next start does.
// - ACTUALIZAR_PRUEBA_PAUSA=`nombre`:<file>: the process creates the file and
//   waits there (a minute at most) until the test removes it, so a test can
//   send a signal while the run stands at a known step.
void PuntoDePrueba(const char* nombre);
