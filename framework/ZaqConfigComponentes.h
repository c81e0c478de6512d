#pragma once

#include <QString>

// Where the grid and editor controls take their Spanish texts from: a text file
// in ini format with one section per locale. The controls of this program
// carry their Spanish texts themselves; the settings are kept so the file
// stays in its place and format for the controls that read it.
struct TcxLocalizer {
    enum TStorageType { lstResource, lstIni };

    QString FileName;
    TStorageType StorageType = lstResource;
    bool Active = false;
    int Locale = 0;
};

class TConfigDevExp {
public:
    // The locale identifier of Spanish as used in Argentina.
    static constexpr int kLocaleEspanol = 11274;

    // Points the localizer at "devexpress_recursos_es.ini" beside the program,
    // creating the file with its empty section "11274" when it is missing.
    // Throws Exception "No pudo escribirse en <path>" when the file is missing
    // and cannot be written.
    static void CargarRecursos(TcxLocalizer& pLocalizer);
    // File name := pRutaRecursos, ini storage, active, locale 11274.
    static void CargarRecursos(TcxLocalizer& pLocalizer, const QString& pRutaRecursos);
};
