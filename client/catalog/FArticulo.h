#pragma once

#include "FzaqdlgOkFormCatalogo.h"

#include <QString>

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextEdit;
class QWidget;
class TDataGrid;
class TField;
class TIBQuery;

// "Artículo": one article of the catalog, read-only, on four pages: its
// general data with the sale prices that the configuration lets the
// customer see, the distributor's price block ("Precios KVZ", only with
// Vis_Precio_Compra_ABM 'S'), the discounts and the descriptions; its
// pictures as cards; its part numbers; its vehicle applications. A button
// asks the web service for its stock. Nothing is computed or written here:
// every amount is a stored column or a configuration value, shown with the
// application's number format.
//
// Reads through the read transaction that the opening window keeps active;
// neither starts nor ends it. A key without an article shows empty controls.
class TfrmArticulo : public TfrmZaqDlgOKFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmArticulo(QWidget* AOwner = nullptr);
    ~TfrmArticulo() override;

    // Opens the article ARTICULO.ID_ARTICULO pId_Articulo; answers -1.
    static int ExecuteModal(QWidget* AOwner, int pId_Articulo);

    // ---- handlers bound by the layout ----
    // The stock query of this article.
    virtual void AcConsultaStockExecute(QObject* Sender);
    // Fills the picture cards, again on every entry to the "Imagen" page.
    virtual void PageControl1Change(QObject* Sender);
    // Opens the picture viewer on the card's picture when its file exists.
    virtual void cxGridImagenesVistaCellDblClick(QObject* Sender);

    // The picture cards: one per picture row, in ORDEN order.
    void CargarImagenes();

protected:
    void InicializarForm() override;

private:
    void LlenarGeneral();
    void MostrarDescripcion(const QString& descripcion, const QString& novedad);
    QString RutaImagen(const QString& nombre) const;

    int FId_Articulo = 0;

    std::unique_ptr<TIBQuery> QryArticulo;
    std::unique_ptr<TIBQuery> QryNumeroPieza;
    std::unique_ptr<TIBQuery> QryAplicArt;
    std::unique_ptr<TIBQuery> QryDescuentoEspecial;
    std::unique_ptr<TIBQuery> qryImagenes;

    QTabWidget* PageControl1 = nullptr;
    QWidget* tsImagen = nullptr;
    QLineEdit *dxeNombre, *dxeCodigo, *dxeMarca, *dxeRubro, *dxceIVA;
    QLineEdit *dxcePrecioLista1, *dxcePrecioLista2, *dxcePrecioLista3, *dxcePrecioLista4;
    QLineEdit *dxcePrecioListaKVZ, *dxceDescuento1, *dxceDescuento2, *dxceDescuento3, *ceDescuentoEspecial,
        *dxcePrecioCostoNeto, *dxcePrecioCostoFinal;
    QLabel *Label6, *Label7, *Label9, *Label3, *lBaja;
    QCheckBox *dxchbOferta, *dxchbNovedad;
    QGroupBox *gbPrecios, *gbPrecioKVZ;
    QTextEdit* reDescripcion = nullptr;
    QListWidget* cxGridImagenes = nullptr;
    QLabel* lSinImagen = nullptr;
    TDataGrid* cxGrid1 = nullptr;
    TDataGrid* cxGrid2 = nullptr;
    QAction* AcConsultaStock = nullptr;
};
