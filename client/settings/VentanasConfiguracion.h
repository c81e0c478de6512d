#pragma once

// Registers how the windows of this library open from the main window (the
// password prompt, the general settings, margins and discounts). The program
// calls it once at start.
void RegistrarVentanasConfiguracion();
