/*
 * Keeps one help service in effect. By default it is a desktop service created on first use. A
 * recorder swaps itself in for its lifetime and puts the previous service back when destroyed.
 */
#include "ZaqAyuda.h"

#include "ShowDocument.h"

#include <QFileInfo>

namespace {

TServicioAyuda& escritorio()
{
    static TServicioAyudaEscritorio servicio;
    return servicio;
}

TServicioAyuda*& actual()
{
    // Function-local statics are built on first call, so the default holds whatever order other
    // statics initialize in.
    static TServicioAyuda* servicio = &escritorio();
    return servicio;
}

} // namespace

void TServicioAyudaEscritorio::HtmlHelp(const QString& archivo, int, int)
{
    const QFileInfo info(archivo);
    if (!info.isFile())
        return;
    ShowDocument(info.absoluteFilePath());
}

TServicioAyudaGrabador::TServicioAyudaGrabador()
    : m_anterior(EstablecerServicioAyuda(this))
{
}

TServicioAyudaGrabador::~TServicioAyudaGrabador()
{
    EstablecerServicioAyuda(m_anterior);
}

void TServicioAyudaGrabador::HtmlHelp(const QString& archivo, int comando, int dato)
{
    pedidos.push_back({archivo, comando, dato});
}

TServicioAyuda& ServicioAyuda()
{
    return *actual();
}

TServicioAyuda* EstablecerServicioAyuda(TServicioAyuda* servicio)
{
    TServicioAyuda* anterior = actual();
    actual() = servicio ? servicio : &escritorio();
    return anterior;
}
