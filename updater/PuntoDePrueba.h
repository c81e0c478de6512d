#pragma once

// Test hook: when the environment variable ACTUALIZAR_PRUEBA_DETENER holds
// `nombre`, the process kills itself on the spot (SIGKILL, no clean-up), so
// tests can cut a run short at a known step and check what the next start
// does. Unset in normal use; then it costs one getenv.
void PuntoDePrueba(const char* nombre);
