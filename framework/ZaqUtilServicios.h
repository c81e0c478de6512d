#pragma once

#include <QString>

// Helpers that make sure a service runs, written against the service numbers
// of the Windows service manager (1 stopped, 2 start pending, 3 stop pending,
// 4 running, 5 continue pending, 6 pause pending, 7 paused) and carried out by
// the platform's service control (os::CurrentServiceControl, replaceable).
//
// Windows service names that have a Linux counterpart are mapped to it:
// "FirebirdServerDefaultInstance" is the Debian unit "firebird3.0". Other
// names are used as unit names as they are.
//
// When the service manager or the service does not exist, every helper answers
// at once: waiting for something that can never appear only delays start-up.

// The unit that stands for a Windows service name.
QString UnidadDeServicio(const QString& servicio);

// True when the service exists and runs. Never fails.
bool ServicioEnEjecucion(const QString& servicio);

// Waits, asking every 10 ms, until the service runs (True) or more than
// `timeoutMs` milliseconds have passed (False). A running service answers at
// once; a missing service or service manager answers False at once.
bool EsperarServicio(const QString& servicio, quint32 timeoutMs);

// Asks the service on the named machine to start and waits while it is
// starting (at most 60 s plus one last pause). Only the local machine can be
// reached ("localhost", ".", "127.0.0.1", its host name or empty). The result
// is the state last read: 4 when the start request was refused because it
// already runs; 0 when no state could be read (unknown machine, missing
// service or manager); the system error number when a step failed.
qint32 IniciarServicio(const QString& maquina, const QString& servicio);
