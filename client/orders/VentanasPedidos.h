#pragma once

// Registers the order windows with the main window's window opener; the
// program calls it once at start-up.
void RegistrarVentanasPedidos();
