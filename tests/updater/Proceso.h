#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <utility>

// Starts `programa` offscreen (its message boxes are printed on its error
// output), with no test hook but those in `variables`.
inline void Arrancar(QProcess& proceso, const QString& programa, const QStringList& argumentos,
                     const QList<std::pair<QString, QString>>& variables = {})
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    entorno.remove(QStringLiteral("ACTUALIZAR_PRUEBA_DETENER"));
    entorno.remove(QStringLiteral("ACTUALIZAR_PRUEBA_PAUSA"));
    for (const auto& [nombre, valor] : variables)
        entorno.insert(nombre, valor);
    proceso.setProcessEnvironment(entorno);
    proceso.start(programa, argumentos);
}

// Waits (a minute at most) until `listo` holds or the process ends.
inline bool Esperar(const QProcess& proceso, const std::function<bool()>& listo)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!listo()) {
        if (proceso.state() != QProcess::Running || reloj.elapsed() > 60000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

struct Fin {
    bool termino = false;  // by itself, within the bound
    QProcess::ExitStatus estado = QProcess::CrashExit;
    int codigo = -1;
};

// The process must end by itself (once signalled); killed after `limite` ms.
inline Fin EsperarFin(QProcess& proceso, int limite = 30000)
{
    Fin fin;
    fin.termino = proceso.waitForFinished(limite);
    if (!fin.termino) {
        proceso.kill();
        proceso.waitForFinished();
        return fin;
    }
    fin.estado = proceso.exitStatus();
    fin.codigo = proceso.exitCode();
    return fin;
}
