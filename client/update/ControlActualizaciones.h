#pragma once

#include <QString>

// The update check run by the timer of the server configuration
// (TconfiguracionServer::Verificar_Actualizaciones, while the timer is off):
// skipped while an update is in progress; otherwise counts the packages
// pending after the last applied one and, when there are some, offers them
// in an information box with Yes and No; Yes opens the update window
// (without an owner) through the window opener. Errors pass on.
void VerificarActualizacionesPendientes();

// "Se encuentra 1 actualización disponible, ..." for one package, "Se
// encuentran n actualizaciones disponibles, ..." for more.
QString TextoActualizacionesDisponibles(int n);

// Registers how the update window opens from the main window (not while an
// update is in progress) and installs the timer's check. The program calls
// it once at start.
void RegistrarVentanasActualizacion();
