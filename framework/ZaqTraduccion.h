#pragma once

class QCoreApplication;

// Puts Qt's own dialogs and controls (file choosers, print preview, context
// menus of edit fields) in Spanish: loads Qt's "qtbase_es" translation from
// Qt's translation folder. The programs call it once at start, after creating
// the application object. Answers whether the translation was found; without
// it those texts stay in English and nothing else changes.
bool CargarTraduccionQt(QCoreApplication& app);
