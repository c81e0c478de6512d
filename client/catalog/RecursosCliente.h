#pragma once

// Makes the client's pictures (action icons, the logo of the window headers,
// the about box) available; safe to call more than once.
void ClienteInicializarRecursos();

// Registers how the windows of this library open from the main window (the
// about box and, as they are built, the catalog windows). The program calls
// it once at start.
void RegistrarVentanasCatalogo();
