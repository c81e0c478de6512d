#pragma once

#include <QByteArray>
#include <QFile>

// The process's memory as Linux reports it, for the benchmarks.

// A line of /proc/self/status ("VmRSS:", "VmHWM:"), in kilobytes; -1 when
// it cannot be read.
inline long estadoProceso(const char* clave)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linea : f.readAll().split('\n'))
        if (linea.startsWith(clave))
            return linea.mid(qstrlen(clave)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the peak resident size ("VmHWM:") afresh from the current size.
inline void reiniciarPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
