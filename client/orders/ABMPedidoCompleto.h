#pragma once

#include "ABMComprobanteCompleto.h"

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
class TNumberEdit;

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
// decimals (TCalculoPedido). Quantities and discounts are rounded to the
// decimals their columns keep as they are entered; discounts outside 0..100,
// and any value that would take the total beyond its column, are refused and
// the cell keeps its value.
//
// A new order takes its number from the numbering, reserved when it is
// saved. Each accept runs under a savepoint (edit-dialog base), so a failed
// save can be accepted again without a second header or number. Lines whose
// article row has gone are loaded, shown and saved again.
class TfrmABMPedidoCompleto : public TfrmABMComprobanteCompleto {
    Q_OBJECT
public:
    explicit TfrmABMPedidoCompleto(QWidget* AOwner = nullptr);
    ~TfrmABMPedidoCompleto() override;

    // Appends one line from the current row of QryArticulo.
    void AgregarLinea() override;
    // TOTAL_FINAL from the lines and the header discount.
    void CalcularTotal() override;
    static bool DescuentosVisibles();

    // ---- handlers bound by the layout ----
    virtual void dbceDescuentoChange(QObject* Sender);
    virtual void TMemBeforePost();
    virtual void TMemAfterPost();
    void FormShow(QObject* Sender) override;

protected:
    void InicializarForm() override;
    void FinalizarForm() override;
    void SoloLectura(bool flag) override;

    void CargarLineas();
    void GuardarLineas() override;
    void ConfigurarDescuentos();
    void SuspenderEventos(bool suspender);
    void ControlarLineas(const std::vector<TCalculoPedido::Linea>& lineas) const override;
    // A quantity or discount typed into row `fila`: rounded to its column,
    // or refused with Exception and its message (TDataGrid::CellCheck).
    void ValidarCelda(int fila, const QString& campo, double& valor);

    QLineEdit* dxdbeNumero = nullptr;
    QLineEdit* dxdbeNombre = nullptr;
    QPlainTextEdit* dxdbmDescripcion = nullptr;
    QDateEdit* dxdbdeFechaSolicitud = nullptr;
    QLineEdit* dxdbceTotal = nullptr;
    QLabel* Label7 = nullptr;
    TNumberEdit* dbceDescuento = nullptr;

private:
    void MostrarTotal();
    void MostrarDescuento();
    double DescuentoCabecera() const;
    bool EditandoCabecera() const;

    std::unique_ptr<TIBQuery> QryPedidoArt;
    bool FEventosSuspendidos = true;
};
