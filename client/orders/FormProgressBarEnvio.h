#pragma once

#include <QString>

#include <memory>

class QProgressBar;
class QWidget;
class TProgressWindow;

// The small window shown while order notes travel: the upload animation, one
// line of text and the bar given. It is built hidden and belongs to the
// caller, who shows it (not modal); the bar stays the caller's (see
// TProgressWindow). Pending events run once after the window is made and
// once after its text line is placed.
std::unique_ptr<TProgressWindow> CrearFormProgreso(QProgressBar* barra, const QString& titulo);

// Puts the text on every label of the window.
void MostrarMensajeProgreso(QWidget* form, const QString& texto);
