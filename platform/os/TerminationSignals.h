#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

// SIGTERM (a desktop logout, kill) and SIGINT (Ctrl+C in a terminal) turned
// into a call on the window thread, where any code may run.
//
// Both signals stay blocked in every thread of the process and one thread of
// this class takes them with sigwait: no handler ever interrupts the window
// thread or the database engine's threads (the engine's detach no longer
// finishes after a handler has run in the process). Child processes get both
// signals unblocked again.
class TerminationSignals : public QObject {
public:
    // Blocks both signals in the calling thread, and so in every thread it
    // starts afterwards. The first thing main does, before any library has
    // started a thread of its own.
    static void BloquearEnElProceso();

    // Starts taking the signals; `alRecibir` runs on the thread that owns
    // this object, from its event loop, with the signal's number. One
    // instance at a time.
    //
    // `enSuHilo`, when given, runs first and at once on the signals' own
    // thread: for what must not wait until the owner's thread comes back to
    // its event loop (that thread may be inside a long call). It must be
    // thread-safe and quick.
    explicit TerminationSignals(std::function<void(int)> alRecibir, QObject* parent = nullptr,
                                std::function<void(int)> enSuHilo = {});
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void esperar();

    std::function<void(int)> m_alRecibir;
    std::function<void(int)> m_enSuHilo;
    std::atomic<bool> m_parar{false};
    std::thread m_hilo;
};
