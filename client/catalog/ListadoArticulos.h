#pragma once

#include "ArticleListQuery.h"
#include "RecorridoListado.h"
#include "FzaqListIBQueryABMFormCatalogo.h"

#include "ArticleListControls.h"
#include "ArticleListPanes.h"

#include <QImage>
#include <QStringList>

#include <memory>

class ModeloAgrupado;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QTimer;
class QToolButton;
class QTreeView;
class TBannerView;
class TDataGrid;
class TfrmeRubro;
namespace Ui { class TfrmListadoArticulos; }

// The article list: the catalog as the customer searches it. Opened in one
// of three modes (0 all articles, 1 offers, 2 news of the last seven days);
// its query is rebuilt from the filter controls on every refresh
// (ArticleListQuery), and the panes around the grid (name, applications,
// pictures, descriptions) follow the current row.
//
// A catalog list window: the logo header with its banner, Esc to close and
// the minimise of the whole application come from the catalog list base; this
// window adds its own banner at the bottom.
//
// The list reads through the read transaction, which it starts when idle and
// rolls back at close; so do the windows it opens.
class TfrmListadoArticulos : public TfrmZaqListIBQueryABMFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmListadoArticulos(QWidget* AOwner = nullptr);
    ~TfrmListadoArticulos() override;

    // Creates the window, stores the mode, InicializarForm, modal run,
    // release (in every case).
    static void ExecuteModal(QWidget* AOwner, int pOfertaNovedad);

    // The filters as the controls stand now.
    ArticleListFilter Filtro() const;
    int OfertaNovedad() const { return FOfertaNovedad; }
    const QStringList& ListaContencion() const { return FListaContencion; }

    // Brings the coalesced pane updates up to date at once.
    void ActualizarPaneles();
    // The decoded picture of a file in the image folder (cached); a null
    // image for a missing or unreadable file.
    QImage Imagen(const QString& nombre);

    // ---- handlers bound by the layout ----
    virtual void dxchbMVChange(QObject* Sender);
    virtual void dxchbMarcaChange(QObject* Sender);
    virtual void dxchbNombreChange(QObject* Sender);       // "Código"
    virtual void dxchbModeloMultClick(QObject* Sender);
    virtual void dxchbDescripcionChange(QObject* Sender);
    virtual void dxchbDescAplicChange(QObject* Sender);
    virtual void dxchbCodigoChange(QObject* Sender);       // "Contención"
    virtual void chbSeleccionMultipleChange(QObject* Sender);
    virtual void chbNovedadChange(QObject* Sender);
    virtual void chbNumeroPiezaChange(QObject* Sender);
    virtual void frmeRubrochbRubroChange(QObject* Sender);
    virtual void chbAgrupacionChange(QObject* Sender);
    virtual void chbBusquedaAltClick(QObject* Sender);
    virtual void ToolButton11Click(QObject* Sender);
    virtual void ToolButton18Click(QObject* Sender);
    virtual void acMostrarListaAplicExecute(QObject* Sender);
    virtual void acOpcionesAvExecute(QObject* Sender);
    virtual void acMostrarImagenExecute(QObject* Sender);
    virtual void AcQuitarFiltrosExecute(QObject* Sender);
    virtual void AcExportarExecute(QObject* Sender);
    virtual void AcExportarArticulosExecute(QObject* Sender);
    virtual void acMostrarArticulosEquivalentesExecute(QObject* Sender);
    virtual void AcMostrarPartesRelacionadasExecute(QObject* Sender);
    virtual void AcConsultarStockExecute(QObject* Sender);
    virtual void dxdbListaDblClick(QObject* Sender);
    virtual void fComun1acAgregPedidoExecute(QObject* Sender);
    virtual void fComun1acAgregPresupuestoExecute(QObject* Sender);
    virtual void fComun1tbConsultarStockClick(QObject* Sender);
    virtual void bAnteriorClick(QObject* Sender);
    virtual void bSiguienteClick(QObject* Sender);
    virtual void cxGridImagenesVistaCellDblClick(QObject* Sender);
    void dxGrillaDblClick(QObject* Sender) override;

    // The panes of the current row.
    void QryAfterScroll();
    void CargarAplicaciones();
    void CargarImagenes();

protected:
    void InicializarForm() override;
    void FinalizarForm() override;
    void RefrescarLista() override;
    void VisualizarRegistro() override;
    void ArmarSelect() override;
    void ArmarFrom() override;
    void ArmarWhere() override;
    void ArmarOrderBy() override;

    void LimpiarFiltros();
    void ExportarListado();
    void ConfigurarColumnaPrecio(const QString& campo, const QString& visible, const QString& nombre);

private:
    // ---- construction (ListadoArticulosArmado.cpp), in the order the
    // constructor runs them ----
    void tomarControles(const Ui::TfrmListadoArticulos& ui);
    void ubicarPaneles(const Ui::TfrmListadoArticulos& ui);
    void prepararControles();
    // The article grid (symbol cells drawn as pictures), its grouped tree and
    // the applications grid.
    void construirGrilla();
    void construirTarjetas(const Ui::TfrmListadoArticulos& ui);
    void construirBanner(const Ui::TfrmListadoArticulos& ui);
    // The window's actions; the framework's record actions are put away.
    void construirAcciones();
    void construirBarra();
    void construirMenuOpciones();
    void construirTemporizadorPaneles();
    // Binds the handlers to their controls, actions and keys.
    void enlazar();

    void agruparGrilla(bool agrupar);
    // Makes the article of a tree row the current one; a group row changes nothing.
    void irAFilaAgrupada(const QModelIndex& indice);
    // Puts a grouped model (or none) in the tree; the previous one is freed.
    void cambiarModeloAgrupado(ModeloAgrupado* nuevo);
    void mostrarContencion();
    void mostrarEstadoBotones();
    void programarPaneles();
    void actualizarPanelesDeFila();
    bool hayFilaActual() const;
    int idArticuloActual() const;
    // Carries out what Enter does in a control (TeclaEnter); clears `key`
    // when the control is not to get it.
    void responderEnter(QWidget* control, ControlListado cual, int& key);
    QCheckBox* casilla(CasillaFiltro c) const;
    std::vector<int> columnasVisibles() const;

    // A picture card: as wide as the image pane allows, as high as its 175-pixel
    // card row allows below the scroll bar.
    static constexpr int kAnchoTarjeta = 250;
    static constexpr int kAltoTarjeta = 145;

    int FOfertaNovedad = 0;
    QStringList FListaContencion;
    std::unique_ptr<ArticleListQuery> m_consulta;
    std::unique_ptr<TRecorridoListado> m_recorrido;

    std::unique_ptr<TIBQuery> QryMV;
    std::unique_ptr<TIBQuery> QryMarc;
    std::unique_ptr<TIBQuery> QryAplicArt;
    std::unique_ptr<TIBQuery> qryImagenes;

    // Layout.
    QCheckBox *dxchbContencion, *chbSeleccionMultiple, *dxchbCodigo, *dxchbMarca, *dxchbMV, *dxchbModeloMult,
        *dxchbDescAplic, *dxchbDescripcion, *chbNovedad, *chbNumeroPieza, *chbOferta, *chbCambioPrecio,
        *chbDiscontinuos, *chbAgrupacion, *chbBusquedaAlt;
    QLineEdit *dxeContencion, *eSeleccionMultiple, *eContencionPalabras, *dxeCodigo, *eModeloSelMult, *eNumeroPieza;
    QPlainTextEdit *dxeDescAplic, *mDescripcion, *dxmDescripcion;
    QComboBox *dxlckbMarca, *dxlckbMarcaVehiculo, *peOrden;
    QDateEdit *deNovedadDesde, *deNovedadHasta;
    QFrame *tbContencion, *lineAlt, *pOpcionesAv, *pGrillas, *pImagen, *pOpciones, *Panel2, *Panel3;
    QToolButton *ToolButton11, *ToolButton18;
    QToolButton *tbAgregPedido, *tbVisPedido, *tbAgregPresupuesto, *tbVisPresupuesto, *tbConsultarStock;
    QPushButton *bAnterior, *bSiguiente;
    QTextEdit* reDescripcion;
    TfrmeRubro* frmeRubro;
    TDataGrid* cxGrid1 = nullptr;
    QTreeView* cxGrid1Agrupada = nullptr;
    ModeloAgrupado* m_modeloAgrupado = nullptr;
    TDataGrid* cxGrid2 = nullptr;
    QWidget* pAplicaciones = nullptr;  // the applications grid under its band
    QListWidget* cxGridImagenes = nullptr;
    QLabel* lSinImagen = nullptr;
    std::unique_ptr<TBannerView> WebBrowser1;
    QAction *acMostrarListaAplic, *acOpcionesAv, *acMostrarImagen, *acMostrarArticulosEquivalentes,
        *AcQuitarFiltros, *AcExportar, *AcMostrarPartesRelacionadas, *AcConsultarStock, *AcExportarArticulos,
        *acAgregPedido, *acAgregPresupuesto;
    QToolButton *tbAplicaciones, *tbOpcionesAv, *tbImagen, *tbExportar;
    QMenu* pmOpciones = nullptr;

    QTimer* m_paneles = nullptr;
    bool m_siguiendoFila = true;
    // The symbol cells show their colours, but in the grouped tree.
    bool m_pintandoSimbolos = true;
    TImagenesArticulo m_imagenes;
};

// Makes the main window's three article-list actions (all articles, offers,
// news) open the list in their mode. The program calls it once at start.
void RegistrarVentanasArticulos();
