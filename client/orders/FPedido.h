#pragma once

#include "FuncionesCalculo.h"
#include "FzaqDlgFormCatalogo.h"

#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TNumberEdit;

// "Agregar Artículo a Pedido" / "Agregar Artículo a Presupuesto": puts one
// article with a quantity into an open order or quote chosen from a list,
// without opening the document's editor. A new document can be created on the
// spot with the quick dialogs. When the document already holds the article
// the user is asked whether to add the quantity to that line.
//
// A new order line carries the article's cost prices; a new quote line the
// net and final price of the quote's price list. The quantity is the
// program's number field: kept with the two decimals of CANTIDAD, refused
// when the column cannot hold it, and refused before the dialog closes when
// it would take the document's total beyond what its column holds. After the write the document's total is worked out again
// from its lines. Everything is written
// in one transaction after the dialog closed; a failure is rolled back and
// reported.
class TfrmPedido : public TfrmZaqDlgFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmPedido(QWidget* AOwner = nullptr);

    // Opens the dialog for a kind ("Ped" orders, "Pre" quotes) and an article.
    // An article that does not exist (0 included) is refused with a message,
    // and so is a withdrawn or excluded article for an order; the dialog does
    // not open then.
    static void ExecuteModal(QWidget* AOwner, const QString& pTipo, int pId_Articulo);

    virtual void acPedidoNuevoExecute(QObject* Sender);
    virtual void AcConsultaStockExecute(QObject* Sender);

    // The key of the document chosen in the combo; 0 when none.
    int ComprobanteElegido() const;

protected:
    void InicializarForm() override;
    void ValidarDialogo() override;
    void AceptarDialogo() override;

    void CargarComprobantes();
    bool ArticuloExistente();
    // The document's total with the quantity added must fit its column:
    // otherwise the message and a silent abort (the dialog stays open).
    void ControlarTotal();
    void GuardarArticulo();
    void NuevoComprobante();

    QLabel* Label4 = nullptr;
    QLineEdit* dxeArticulo = nullptr;
    QLineEdit* dxeCodigo = nullptr;
    TNumberEdit* dxceCantidad = nullptr;
    QComboBox* dxlckbPedido = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QAction* AcConsultaStock = nullptr;
    QAction* acPedidoNuevo = nullptr;

private:
    bool EsPedido() const { return FTipo == QLatin1String("Ped"); }
    void SeleccionarComprobante(int id);

    QString FTipo;
    int FId_Articulo = 0;
    QString FCaption;
    int FLista = 0;
    bool FSumar = false;
    // The line found by ArticuloExistente.
    int FIdLinea = 0;
    QString FNombreCorto;
    // The columns the line and the document's total go to.
    TImportesComprobante FImportes;
};
