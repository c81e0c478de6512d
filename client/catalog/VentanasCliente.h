#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

class QWidget;

// The windows that the main window opens. Each is opened modally, with the
// main window as owner, through the window opener below; a window library
// registers how its windows open (RegistrarVentana) when the program starts.
enum class TVentanaCliente {
    ListadoArticulos,       // argument pOfertaNovedad: 0 all, 1 offers, 2 news
    ListadoCatalogoDigital,
    ListadoPedidos,
    ListadoPresupuestos,
    Descuentos,
    LisMargenUtilidades,    // argument pTipoMargen: "M" brands, "R" categories
    Actualizar,
    ConfGeneral,
    AcercaDe,
    AutorizacionConf,       // argument pTipo: "C" or "D"; result -1, 0 or 1
    AgregarADocumento,      // argument QVariantList{pTipo "Ped" or "Pre", pId_Articulo}: add an article to an open order or quote
};

// The window's class name, e.g. "TfrmListadoPedidos".
QString NombreVentana(TVentanaCliente ventana);

// Opens a window modally and answers its result (an invalid value for the
// windows that have none). Errors of the window reach the caller.
using TAbrirVentana = std::function<QVariant(QWidget* owner, const QVariant& parametro)>;

// Makes `abrir` the way `ventana` opens in the program (replacing an earlier
// registration).
void RegistrarVentana(TVentanaCliente ventana, TAbrirVentana abrir);
// Says plainly, in an information box, that a window is not part of this
// build yet; `titulo` is the window's name as the menu shows it.
void VentanaNoDisponible(const QString& titulo);

// The seam between the main window and the windows it opens.
class TAbridorVentanas {
public:
    virtual ~TAbridorVentanas() = default;
    // `titulo` names the window for the user (the action's caption) when it
    // cannot be opened.
    virtual QVariant Abrir(TVentanaCliente ventana, QWidget* owner, const QVariant& parametro,
                           const QString& titulo) = 0;
};

// The program's opener: the registered windows; VentanaNoDisponible for the
// others.
class TAbridorRegistrado : public TAbridorVentanas {
public:
    QVariant Abrir(TVentanaCliente ventana, QWidget* owner, const QVariant& parametro,
                   const QString& titulo) override;
};

TAbridorVentanas& AbridorVentanas();
// Installs a replacement (not owned; nullptr puts the program's opener back)
// and answers the previous one.
TAbridorVentanas* SetAbridorVentanas(TAbridorVentanas* abridor);

// Opens through the current opener.
QVariant AbrirVentana(TVentanaCliente ventana, QWidget* owner, const QVariant& parametro = {},
                      const QString& titulo = {});

// Stands in for the opener while it lives: records every window asked for
// and answers the result scripted for that window (an invalid value when
// none is).
class TAbridorGrabador : public TAbridorVentanas {
public:
    struct Apertura {
        TVentanaCliente ventana;
        QVariant parametro;
        QWidget* owner;
    };

    TAbridorGrabador();
    ~TAbridorGrabador() override;
    TAbridorGrabador(const TAbridorGrabador&) = delete;
    TAbridorGrabador& operator=(const TAbridorGrabador&) = delete;

    QVariant Abrir(TVentanaCliente ventana, QWidget* owner, const QVariant& parametro,
                   const QString& titulo) override;

    // The answer of every later opening of `ventana`.
    void Responder(TVentanaCliente ventana, const QVariant& resultado) { m_respuestas[ventana] = resultado; }
    // Runs while the window would be open (e.g. to raise an error from it).
    std::function<void(TVentanaCliente)> alAbrir;

    std::vector<Apertura> aperturas;

private:
    std::map<TVentanaCliente, QVariant> m_respuestas;
    TAbridorVentanas* m_anterior;
};
