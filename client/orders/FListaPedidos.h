#pragma once

#include "DataSet.h"
#include "FzaqListIBQueryABMFormCatalogo.h"

#include <QColor>
#include <QList>
#include <QVariant>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class TDataGrid;

// "Listado de Pedidos": the customer's orders with four optional filters
// (number, name, issue date, state), closed orders painted light green. From
// here the user opens the order editor, closes an order, deletes several
// orders at once (their lines go with them), prints the order note through
// the template "Pedido.rep" and sends the selected orders to the distributor
// (TEnvioPedidos).
//
// Opened with ExecuteModal. The list query runs on the read transaction; every
// writing action works in the write transaction under the transaction rule.
// While orders are being sent the window takes no other action and does not
// close.
class TfrmListadoPedidos : public TfrmZaqListIBQueryABMFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmListadoPedidos(QWidget* AOwner = nullptr);
    ~TfrmListadoPedidos() override;

    // Handlers bound by the layout (guarded at the action or control).
    virtual void dxchbNumeroChange(QObject* Sender);
    virtual void dxchbNombreChange(QObject* Sender);
    virtual void dxchbFechaEmisionChange(QObject* Sender);
    virtual void dxchbEstadoChange(QObject* Sender);
    // Runs ImprimirReporte (an empty list ends it silently).
    void acImprimirExecute(QObject* Sender) override;
    // Closes the current order after asking; a closed order only gets
    // "El pedido se encuentra cerrado.". Errors of the close are rolled back
    // without a message; the list is refreshed.
    virtual void acCerrarPedidoExecute(QObject* Sender);
    // Deletes the orders selected in the grid, or every order listed, with
    // their lines, in one write transaction, after asking.
    virtual void acEliminarSelExecute(QObject* Sender);
    virtual void acEliminarTodoExecute(QObject* Sender);
    // Sends the selected orders (EnviarPedidos).
    virtual void AcEnviarPedidosExecute(QObject* Sender);
    // The cell style of the grid: closed rows light green (a selected cell
    // shows the selection over it).
    virtual QVariant dxdbListaCustomDrawCell(int row, int column, int role) const;

    void FormClose(QObject* Sender, TCloseAction& Action) override;

    // The whole sending run for the grid's selection; the list is refreshed
    // and comes back to its row afterwards.
    void EnviarPedidos();

    // The light green of closed orders.
    static QColor ColorCerrado();

    TDataGrid* Grilla() const { return cxGrid1; }

protected:
    void InicializarForm() override;
    void ArmarSelect() override;
    void ArmarFrom() override;
    void ArmarWhere() override;
    void ArmarOrderBy() override;
    int NuevoRegistro() override;
    // A closed order is not edited: "El pedido se encuentra cerrado." and -1.
    int EditarRegistro() override;
    int EliminarRegistro() override;
    void VisualizarRegistro() override;
    // Prints the current order through "Pedido.rep" of the report folder with
    // PATH_LOGO and I_ID_PEDIDO, previewed as "Nota de Pedido", then runs the
    // close action once. An error of the report reaches the caller and skips
    // the close question.
    void ImprimirReporte() override;

    // ESTADO := 'C' on the order; any failure is rolled back silently.
    void CerrarPedido(int idPedido);

    QCheckBox* dxchbNumero = nullptr;
    QLineEdit* meNumero = nullptr;
    QCheckBox* dxchbNombre = nullptr;
    QLineEdit* dxeNombre = nullptr;
    QCheckBox* dxchbFechaEmision = nullptr;
    QDateEdit* dxdeFechaEmision = nullptr;
    QCheckBox* dxchbEstado = nullptr;
    QComboBox* dxpeEstado = nullptr;

    TDataGrid* cxGrid1 = nullptr;
    QAction* acCerrarPedido = nullptr;
    QAction* AcEnviarPedidos = nullptr;
    QAction* acEliminarSel = nullptr;
    QAction* acEliminarTodo = nullptr;
    QMenu* PopupMenuElim = nullptr;

private:
    int idActual() const;
    QString estadoActual() const;
    void filtroCambiado(QCheckBox* caja, QWidget* editor);
    // Deletes the orders at these positions of the list query.
    void eliminarPedidos(const QList<TBookmark>& filas);
};
