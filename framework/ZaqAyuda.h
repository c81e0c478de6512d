#pragma once

#include <QString>

#include <vector>

// Shows compiled HTML help (".chm" files). The desktop cannot open a topic of
// such a file by number, so the program's service hands the whole file to the
// desktop's handler whatever the command; the command and its data are kept
// for services that can do more. Replaceable, so that tests record requests.
class TServicioAyuda {
public:
    // The commands of the HTML help call, as the windows issue them.
    enum Comando {
        HH_DISPLAY_TOPIC = 0,
        HH_DISPLAY_TOC = 1,
        HH_DISPLAY_INDEX = 2,
        HH_DISPLAY_SEARCH = 3,
        HH_HELP_CONTEXT = 15,
    };

    virtual ~TServicioAyuda() = default;
    // `archivo` is the help file name as stored (a name without folder is
    // looked for in the current folder).
    virtual void HtmlHelp(const QString& archivo, int comando, int dato) = 0;
};

// Opens the file with the desktop's handler (through the platform shell) when
// it exists as a regular file; nothing otherwise.
class TServicioAyudaEscritorio : public TServicioAyuda {
public:
    void HtmlHelp(const QString& archivo, int comando, int dato) override;
};

// Records every request instead of showing help; installs itself for its
// lifetime and puts the previous service back when destroyed.
class TServicioAyudaGrabador : public TServicioAyuda {
public:
    struct Pedido {
        QString archivo;
        int comando;
        int dato;
    };

    TServicioAyudaGrabador();
    ~TServicioAyudaGrabador() override;
    TServicioAyudaGrabador(const TServicioAyudaGrabador&) = delete;
    TServicioAyudaGrabador& operator=(const TServicioAyudaGrabador&) = delete;

    void HtmlHelp(const QString& archivo, int comando, int dato) override;

    std::vector<Pedido> pedidos;

private:
    TServicioAyuda* m_anterior;
};

TServicioAyuda& ServicioAyuda();
// Installs a replacement (not owned; nullptr puts the desktop's back) and
// returns the previous one.
TServicioAyuda* EstablecerServicioAyuda(TServicioAyuda* servicio);
