/*
 * Test hooks that, at named points, either kill the process or pause it, depending on environment
 * variables.
 */
#include "PuntoDePrueba.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

void Pausar(const char* nombre)
{
    const char* pedido = std::getenv("ACTUALIZAR_PRUEBA_PAUSA");
    if (pedido == nullptr)
        return;
    const std::size_t largo = std::strlen(nombre);
    // The pause value must be the exact name followed by ':'. For nombre "copia", "copia:/tmp/m"
    // waits on "/tmp/m".
    if (std::strncmp(pedido, nombre, largo) != 0 || pedido[largo] != ':')
        return;
    const char* archivo = pedido + largo + 1;
    if (FILE* marca = std::fopen(archivo, "w"))
        std::fclose(marca);
    // 1200 × 50 ms is 60 seconds at most. The loop ends as soon as the file is gone.
    for (int i = 0; i < 1200 && ::access(archivo, F_OK) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

void PuntoDePrueba(const char* nombre)
{
    const char* pedido = std::getenv("ACTUALIZAR_PRUEBA_DETENER");
    // The kill is checked first, so a matching kill wins over a pause.
    if (pedido != nullptr && std::strcmp(pedido, nombre) == 0)
        std::raise(SIGKILL);
    Pausar(nombre);
}
