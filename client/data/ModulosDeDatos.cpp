/*
 * Creates the three global data modules in order and frees them in reverse, clearing each pointer.
 */
#include "ModulosDeDatos.h"

#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

void CrearModulosDeDatos()
{
    try {
        dmprincipal = new Tdmprincipal();
        dmlectura = new Tdmlectura();
        dmescritura = new Tdmescritura();
    } catch (...) {
        // Frees the modules already created, then rethrows.
        LiberarModulosDeDatos();
        throw;
    }
}

void LiberarModulosDeDatos()
{
    delete dmescritura;
    dmescritura = nullptr;
    delete dmlectura;
    dmlectura = nullptr;
    delete dmprincipal;
    dmprincipal = nullptr;
}
