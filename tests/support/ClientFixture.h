#pragma once

#include "CatalogDatabase.h"
#include "MessageRecorder.h"
#include "ServiceControl.h"
#include "TempDir.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A service manager on which every service is already running, so the
// principal data module connects without asking the system.
class RunningServices : public os::ServiceControl {
public:
    std::optional<os::ServiceStatus> QueryStatus(const QString&) override
    {
        os::ServiceStatus s;
        s.currentState = os::ServiceRunning;
        return s;
    }
    bool Start(const QString&) override { return false; }
};

class FirebirdTestServer;

// An installation of the client on a fresh catalog database: a program
// folder (ARVENDIA_PROGRAM_DIR) holding configuracion.ini and the server ini
// that names the database, the configuration singletons and the three data
// modules, with message boxes recorded. Everything is released in reverse
// order when the fixture goes.
class ClientFixture {
public:
    // extraLocalIni is appended to configuracion.ini (folder keys and such).
    // With a (started) server, the server ini names the catalog by its
    // address there, and catalog() goes through the server too.
    explicit ClientFixture(const QByteArray& extraLocalIni = {}, FirebirdTestServer* servidor = nullptr);
    ~ClientFixture();
    ClientFixture(const ClientFixture&) = delete;
    ClientFixture& operator=(const ClientFixture&) = delete;

    CatalogDatabase& catalog() { return m_catalog; }
    const TempDir& programDir() const { return m_programDir; }
    MessageRecorder& messages() { return m_messages; }

private:
    TempDir m_programDir;
    CatalogDatabase m_catalog;
    RunningServices m_services;
    os::ScopedServiceControl m_serviceGuard;
    MessageRecorder m_messages;
    QByteArray m_previousProgramDir;
};
