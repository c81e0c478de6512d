#pragma once

#include "Application.h"
#include "Clases.h"
#include "ModulosDeDatos.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <exception>
#include <functional>

// Runs a benchmark's window work on a demo installation (the program folder
// made by tools/make-catalog): configuration and data modules are made
// before `trabajo` and released after it, errors reaching the application's
// handler or thrown out are printed. Answers 0, or 1 after an error.
inline int EnInstalacionDemo(const QString& carpeta, const std::function<void(int& resultado)>& trabajo)
{
    qputenv("ARVENDIA_PROGRAM_DIR", carpeta.toLocal8Bit());
    int resultado = 0;
    auto informar = [&](const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(ExceptionMessage(e)));
        resultado = 1;
    };
    Application().SetOnException(informar);
    try {
        CrearConfiguracion();
        CrearModulosDeDatos();
        trabajo(resultado);
    } catch (const std::exception& e) {
        informar(e);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiberarModulosDeDatos();
    LiberarConfiguracion();
    return resultado;
}
