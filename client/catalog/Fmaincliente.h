#pragma once

#include "FMainBase.h"
#include "VentanasCliente.h"

class QAction;
class QToolButton;
class TNavBar;

// The catalog client's main window: the navigation bar, the menus and the
// tool bar open the catalog, order, quote, margin, discount, update and
// settings windows; the status bar shows the title, the version and the last
// applied update package.
//
// Creation (FormCreate), in order: the base's creation (localizer, exception
// handler, title and version panels, then InicializarPrincipal with the
// version check, then the caption and placement; then the background
// picture), the update panel, the working folders, the update-check timer.
// An error in a step before the picture skips the steps after it; the window
// opens all the same.
//
// Every window is opened modally with this window as owner through the window
// opener (VentanasCliente.h).
class TfrmMainClientes : public TfrmMainBase {
    Q_OBJECT
public:
    explicit TfrmMainClientes(QWidget* AOwner = nullptr);

    void FormCreate(QObject* Sender) override;

    // The text of the update panel: "Fecha última actualización: " + the date
    // of the last applied package (short date format) + " - Número: " + its
    // number.
    static QString TextoUltimaActualizacion();
    // The fourth status panel.
    QString PanelActualizacion() const;

    // The action handlers. The plain openers refresh the update panel once
    // the window they opened has closed; an error skips that refresh.
    virtual void acListadoArticuloExecute(QObject* Sender);
    virtual void AcOfertasExecute(QObject* Sender);
    virtual void AcNovedadesExecute(QObject* Sender);
    virtual void acListadoCatalogosExecute(QObject* Sender);
    virtual void acListadoPedidosExecute(QObject* Sender);
    virtual void acListadoPresupuestosExecute(QObject* Sender);
    virtual void AcDescuentoExecute(QObject* Sender);
    // The password prompt ('C') first; the margin list only on result 1.
    virtual void acMargenesMarcasExecute(QObject* Sender);
    virtual void acMargenesRubrosExecute(QObject* Sender);
    virtual void acActualizarExecute(QObject* Sender);
    // The password prompt ('C'), then the general settings on result 1; the
    // update panel is not refreshed.
    virtual void acConfiguracionExecute(QObject* Sender);
    void acAcercaDeExecute(QObject* Sender) override;

protected:
    // The inherited hook, then the version check: the program's file version
    // against CONFIGURACION.VERSION_APLICACION, compared as text.
    void InicializarPrincipal() override;

    // Sets the update panel to TextoUltimaActualizacion().
    void ActualizarPanelActualizacion();
    // The catalog, image and download folders, each made when missing (one
    // level; a folder that cannot be made is not reported).
    void CrearCarpetasDeTrabajo();
    // Arms the update-check timer (Iniciar_Control_Update of the server
    // configuration).
    virtual void IniciarControlActualizaciones();

    QAction* acListadoArticulo = nullptr;
    QAction* AcOfertas = nullptr;
    QAction* AcNovedades = nullptr;
    QAction* acListadoCatalogos = nullptr;
    QAction* acListadoPedidos = nullptr;
    QAction* acListadoPresupuestos = nullptr;
    QAction* AcDescuento = nullptr;
    QAction* acMargenesMarcas = nullptr;
    QAction* acMargenesRubros = nullptr;
    QAction* acActualizar = nullptr;
    TNavBar* dxNavBar1 = nullptr;

private:
    void ConectarAcciones();
    void ArmarMenus();
    void ArmarBarraDeHerramientas();
    void ArmarNavegacion();
    // An entry that shows its own caption and runs `accion`.
    QAction* Entrada(QAction* accion, const QString& caption);
    QAction* SeparadorDeBarra();
    // Opens a window with this window as owner; the action's caption names it
    // when it is not available.
    QVariant Abrir(TVentanaCliente ventana, QAction* accion, const QVariant& parametro = {});
    bool ClaveAceptada();
};
