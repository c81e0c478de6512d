#pragma once

// Registers how the windows of this library open from the main window (the
// password prompt and, as they are built, the settings windows). The program
// calls it once at start.
void RegistrarVentanasConfiguracion();
