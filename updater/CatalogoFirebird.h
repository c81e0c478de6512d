#pragma once

#include "CatalogoActualizable.h"

// The catalog database through the Firebird components: a plain file path
// opens it with the embedded engine.
class CatalogoFirebird : public CatalogoActualizable {
public:
    QString LeerVersion(const QString& base, const QStringList& params) override;
    void EjecutarScript(const QString& base, const QStringList& params, const QString& archivo,
                        const EventosScript& eventos) override;
};
