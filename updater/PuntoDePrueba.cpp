#include "PuntoDePrueba.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

void PuntoDePrueba(const char* nombre)
{
    const char* pedido = std::getenv("ACTUALIZAR_PRUEBA_DETENER");
    if (pedido != nullptr && std::strcmp(pedido, nombre) == 0)
        std::raise(SIGKILL);
}
