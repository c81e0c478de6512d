#pragma once

#include "CatalogoActualizable.h"

#include <mutex>

class TIBDatabase;

// The catalog database through the Firebird components: a plain file path
// opens it with the embedded engine.
class CatalogoFirebird : public CatalogoActualizable {
public:
    QString LeerVersion(const QString& base, const QStringList& params) override;
    void EjecutarScript(const QString& base, const QStringList& params, const QString& archivo,
                        const EventosScript& eventos) override;
    void Interrumpir() noexcept override;

private:
    class Abierta;

    // The connection open now, reachable from the signal's thread.
    std::mutex m_mutex;
    TIBDatabase* m_abierta = nullptr;
    bool m_interrumpido = false;
};
