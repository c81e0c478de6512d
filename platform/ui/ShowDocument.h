#pragma once

#include <QString>

// Hands a document (a file path or a URL) to the desktop and tells the user,
// in an error box, when nothing opens it: at once when the desktop refuses
// it, later when the desktop finds no program for it.
void ShowDocument(const QString& document);
