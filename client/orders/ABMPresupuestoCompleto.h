#pragma once

#include "ABMComprobanteCompleto.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "Presupuesto": the editor of one quote, its header (PRESUPUESTO, edited in
// place in dmescritura.ibPresupuesto) and its lines (PRESUPUESTO_ARTICULO).
//
// Opened by the quote list through the edit dialog's Agregar, Modificar,
// Eliminar and Visualizar with the return field "Id_Presupuesto". A line
// added here takes quantity 1 and the final price of the quote's price list,
// with the net price worked out from it (never below 0); loaded lines keep
// their stored prices. The price list can be changed only until the first
// line is in. TOTAL_FINAL is the sum of quantity x final price.
//
// New and edited quotes need a customer. An empty quote cannot be stored but
// can be deleted.
class TfrmABMPresupuestoCompleto : public TfrmABMComprobanteCompleto {
    Q_OBJECT
public:
    explicit TfrmABMPresupuestoCompleto(QWidget* AOwner = nullptr);
    ~TfrmABMPresupuestoCompleto() override;

    void AgregarLinea() override;
    void CalcularTotal() override;

    // ---- handlers bound by the layout ----
    virtual void TMemBeforePost();
    virtual void TMemAfterPost();
    // The net price changed: the final price follows (and the reverse).
    virtual void TMemPrecioNetoChange();
    virtual void TMemPrecioFinalChange();
    virtual void dxpeListaPreciosExit(QObject* Sender);

protected:
    void InicializarForm() override;
    void FinalizarForm() override;
    void Insertar() override;
    void GuardarCambios() override;
    void GuardarLineas() override;

    void CargarLineas();
    void ControlarLineas(const std::vector<TCalculoPedido::Linea>& lineas) const override;
    // "Debe completar los campos que contienen *." and a silent abort without
    // a customer.
    void ControlarCliente();

    QLineEdit* dxdbeNumero = nullptr;
    QComboBox* dxpeListaPrecios = nullptr;
    QLineEdit* dxdbeNombre = nullptr;
    QLineEdit* dxdbceTotal = nullptr;
    QLineEdit* dxdbeCliente = nullptr;
    QLineEdit* dxdbeDireccion = nullptr;
    QLineEdit* dxdbeTelefono = nullptr;
    QPlainTextEdit* dxdbmDescripcion = nullptr;

private:
    void MostrarTotal();
    bool EditandoCabecera() const;

    std::unique_ptr<TIBQuery> QryPresupuestoArt;
    // The price rules act only on prices assigned while adding a line.
    bool FCalculandoPrecios = false;
};
