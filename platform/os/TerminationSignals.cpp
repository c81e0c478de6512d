/*
 * Keeps SIGTERM and SIGINT blocked, takes them on one thread with sigwait, and queues each
 * signal's number to the owner's thread. Children get both signals unblocked again.
 */
#include "TerminationSignals.h"

#include <QMetaObject>

#include <csignal>
#include <pthread.h>

namespace {

sigset_t senalesDeTerminacion()
{
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGTERM);
    sigaddset(&senales, SIGINT);
    return senales;
}

// Run in the child after each fork, through pthread_atfork.
extern "C" void desbloquearEnElHijo()
{
    const sigset_t senales = senalesDeTerminacion();
    pthread_sigmask(SIG_UNBLOCK, &senales, nullptr);
}

} // namespace

void TerminationSignals::BloquearEnElProceso()
{
    const sigset_t senales = senalesDeTerminacion();
    pthread_sigmask(SIG_BLOCK, &senales, nullptr);
    // A program started from here must be stoppable the usual way.
    static const bool registrado = pthread_atfork(nullptr, nullptr, desbloquearEnElHijo) == 0;
    (void)registrado;
}

TerminationSignals::TerminationSignals(std::function<void(int)> alRecibir, QObject* parent,
                                       std::function<void(int)> enSuHilo)
    : QObject(parent), m_alRecibir(std::move(alRecibir)), m_enSuHilo(std::move(enSuHilo))
{
    // sigwait needs them blocked in its thread, which inherits this mask.
    BloquearEnElProceso();
    m_hilo = std::thread([this] { esperar(); });
}

TerminationSignals::~TerminationSignals()
{
    // The flag is set before the wake-up SIGINT, so the waiting thread takes that signal and
    // returns instead of reporting it, and join then waits for it.
    m_parar = true;
    pthread_kill(m_hilo.native_handle(), SIGINT);
    m_hilo.join();
}

void TerminationSignals::esperar()
{
    const sigset_t senales = senalesDeTerminacion();
    for (;;) {
        int senal = 0;
        if (sigwait(&senales, &senal) != 0)
            continue;
        if (m_parar)
            return;
        if (m_enSuHilo)
            m_enSuHilo(senal);
        // The call is queued to this object's thread, so alRecibir runs from that thread's event
        // loop and never on the signal thread.
        QMetaObject::invokeMethod(
            this, [this, senal] { m_alRecibir(senal); }, Qt::QueuedConnection);
    }
}
