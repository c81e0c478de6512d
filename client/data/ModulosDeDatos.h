#pragma once

// The three data modules of the program, created in their fixed order
// (principal, read, write) and freed in reverse order. A failure while
// creating (the connection error) frees what was created and passes on.
void CrearModulosDeDatos();
void LiberarModulosDeDatos();
