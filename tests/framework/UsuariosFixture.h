#pragma once

#include "TestDatabase.h"

#include <QFile>

#include <stdexcept>

// Creates the access model's tables with their small world (usuarios.sql)
// in a test database.
inline void CrearTablasUsuarios(TestDatabase& tdb)
{
    QFile archivo(QStringLiteral(ARV_USUARIOS_SQL));
    if (!archivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("usuarios.sql is missing");
    tdb.runScript(archivo.readAll());
}
