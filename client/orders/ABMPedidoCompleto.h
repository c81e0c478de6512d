#pragma once

#include "FzaqDlgABMSIBFormCatalogo.h"
#include "NumeracionComprobante.h"

#include <memory>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class TDataGrid;
class TIBQuery;
class TMemoryData;

// "Pedido": the editor of one order, its header (PEDIDO, edited in place in
// dmescritura.ibPedido) and its lines (PEDIDO_ARTICULO, edited in the memory
// table TMem and written back on accept by deleting the stored lines and
// inserting TMem's rows again, in the same transaction as the header).
//
// Opened by the order list through the edit dialog's Agregar, Modificar,
// Eliminar and Visualizar with the return field "Id_Pedido". Lines carry the
// article's cost prices; a line discount, a header discount and an
// observation per line show only when the configuration's Propietario is
// 'V' (stored discounts enter the total either way).
//
// Amounts: a line's Total is Cantidad x PrecioFinal x (1 - Descuento / 100);
// TOTAL_FINAL is the lines' sum less the header discount, kept with four
// decimals (TCalculoPedido). Quantities are rounded to the two decimals their
// column keeps as they are entered; discounts outside 0..100 are refused.
//
// A new order takes its number from the numbering, reserved when it is
// saved. Each accept runs under a savepoint (edit-dialog base), so a failed
// save can be accepted again without a second header or number. Lines whose
// article row has gone are loaded, shown and saved again.
class TfrmABMPedidoCompleto : public TfrmZaqDlgABMDSIBFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmABMPedidoCompleto(QWidget* AOwner = nullptr);
    ~TfrmABMPedidoCompleto() override;

    TMemoryData& Lineas() const { return *TMem; }
    TDataGrid* Grilla() const { return cxGrid1; }

    // Opens the article picker and adds its article as a new line.
    void SeleccionarArticulo();
    // Appends one line from the current row of QryArticulo.
    void AgregarLinea();
    // Deletes the current line and recomputes the total.
    void EliminarLinea();
    // True, after "El artículo ya se encuentra en el pedido" (and with that
    // line made the current one), when the article is already a line.
    bool ArticuloRepetido(int idArticulo);
    // TOTAL_FINAL from the lines and the header discount.
    void CalcularTotal();
    static bool DescuentosVisibles();

    // ---- handlers bound by the layout ----
    virtual void AcInsertarArticuloExecute(QObject* Sender);
    virtual void acEliminarArticuloExecute(QObject* Sender);
    virtual void dxdbdeFechaEmisionExit(QObject* Sender);
    virtual void dbceDescuentoChange(QObject* Sender);
    virtual void dxdbListaExit(QObject* Sender);
    virtual void dxdbListaKeyDown(int& Key);
    // A '.' typed into a numeric cell becomes the decimal separator.
    virtual void dxdbListaKeyPress(QChar& Key);
    virtual void TMemBeforePost();
    virtual void TMemAfterPost();
    void FormShow(QObject* Sender) override;

protected:
    void InicializarForm() override;
    void FinalizarForm() override;
    void SoloLectura(bool flag) override;
    void LocalizarItem(int id) override;
    void EjecutarAccion() override;
    void Insertar() override;
    void DespuesDeAgregar() override;
    void GuardarCambios() override;

    void CargarLineas();
    void BorrarLineas();
    void GuardarLineas();
    void ReservarNumero();
    void ConfigurarDescuentos();
    void SuspenderEventos(bool suspender);

    QLineEdit* dxdbeNumero = nullptr;
    QLineEdit* dxdbeNombre = nullptr;
    QPlainTextEdit* dxdbmDescripcion = nullptr;
    QDateEdit* dxdbdeFechaEmision = nullptr;
    QDateEdit* dxdbdeFechaSolicitud = nullptr;
    QLineEdit* dxdbceTotal = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* dbceDescuento = nullptr;
    TDataGrid* cxGrid1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* pOpciones = nullptr;
    QAction* AcInsertarArticulo = nullptr;
    QAction* acEliminarArticulo = nullptr;

private:
    void MostrarTotal();
    void MostrarDescuento();
    bool EditandoCabecera() const;
    void PostearLinea();

    std::unique_ptr<TMemoryData> TMem;
    std::unique_ptr<TIBQuery> QryArticulo;
    std::unique_ptr<TIBQuery> QryPedidoArt;
    std::unique_ptr<TIBQuery> QryEliminar;
    TNumeracionComprobante FNumeracion{TNumeracionComprobante::Pedido};
    bool FEventosSuspendidos = true;
};
