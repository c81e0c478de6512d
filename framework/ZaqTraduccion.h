#pragma once

class QCoreApplication;

// Puts the program in Spanish (Argentina) whatever the system's language
// says: the default locale of every widget and dialog (decimal comma, Spanish
// month and day names in the calendar pop-ups) and Qt's own texts (file
// choosers, print preview, context menus of edit fields) from Qt's "qtbase_es"
// translation in Qt's translation folder. The programs call it once at start,
// after creating the application object and before creating any window.
// Answers whether the translation was found; without it Qt's own texts stay
// in English and nothing else changes.
bool CargarTraduccionQt(QCoreApplication& app);

