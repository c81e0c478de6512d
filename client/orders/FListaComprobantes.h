#pragma once

#include "DataSet.h"
#include "EditorPedido.h"
#include "FzaqListIBQueryABMFormCatalogo.h"

#include <QColor>
#include <QList>
#include <QVariant>

#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class TDataGrid;
class TIBDataSet;
struct TGridColumn;

// What tells the order list from the quote list.
struct TTipoComprobante {
    QString tabla;          // "pedido"
    QString alias;          // "pd"
    QString campoClave;     // "ID_PEDIDO"
    QString identificador;  // "Id_Pedido": the list's identifying field, the editor's return field
    QString palabra;        // "pedido": in the close question and messages
    QString reporte;        // "Pedido.rep"
    QString tituloReporte;  // "Nota de Pedido"
    std::function<TEditorPedido()> editor;
    std::function<TIBDataSet&()> dataSet;  // the header data set of the editor
};

// The list of a kind of document (orders, quotes) with the filters number,
// name, issue date and state (a descendant may add more), closed rows painted
// light green. From here the user opens the document's editor, closes a
// document, deletes several at once (their lines go with them) and prints the
// current one, after which the close question follows.
//
// The list query runs on the read transaction; every writing action works in
// the write transaction under the transaction rule.
class TfrmListadoComprobantes : public TfrmZaqListIBQueryABMFormCatalogo {
    Q_OBJECT
public:
    TfrmListadoComprobantes(TTipoComprobante tipo, QWidget* AOwner);
    ~TfrmListadoComprobantes() override;

    // Handlers bound by the layout (guarded at the action or control).
    virtual void dxchbNumeroChange(QObject* Sender);
    virtual void dxchbNombreChange(QObject* Sender);
    virtual void dxchbFechaEmisionChange(QObject* Sender);
    virtual void dxchbEstadoChange(QObject* Sender);
    // Runs ImprimirReporte (an empty list ends it silently).
    void acImprimirExecute(QObject* Sender) override;
    // Deletes the documents selected in the grid, or every document listed,
    // with their lines, in one write transaction, after asking.
    virtual void acEliminarSelExecute(QObject* Sender);
    virtual void acEliminarTodoExecute(QObject* Sender);
    // The cell style of the grid: closed rows light green (a selected cell
    // shows the selection over it).
    virtual QVariant dxdbListaCustomDrawCell(int row, int column, int role) const;

    // The light green of closed documents.
    static QColor ColorCerrado();

    TDataGrid* Grilla() const { return cxGrid1; }

    // Appends a column of a field with its caption and width, and answers it
    // for further settings.
    static TGridColumn& AgregarColumna(std::vector<TGridColumn>& columnas, const char* campo, const QString& titulo,
                                       int ancho);

protected:
    // Takes the filters shared by every document list from the layout set up
    // on PanelFiltros.
    template <class Ui>
    void TomarFiltros(const Ui& ui)
    {
        dxchbNumero = ui.dxchbNumero;
        meNumero = ui.meNumero;
        dxchbNombre = ui.dxchbNombre;
        dxeNombre = ui.dxeNombre;
        dxchbFechaEmision = ui.dxchbFechaEmision;
        dxdeFechaEmision = ui.dxdeFechaEmision;
        dxchbEstado = ui.dxchbEstado;
        dxpeEstado = ui.dxpeEstado;
    }
    // Builds the grid with these columns and the close action; descendants
    // call it from their constructors after setting up the filter panel.
    void ConstruirLista(std::vector<TGridColumn> columnas, const QString& nombreCerrar, const QString& textoCerrar,
                        const QString& ayudaCerrar, const QString& nombreBotonCerrar);

    void InicializarForm() override;
    void ArmarSelect() override;
    void ArmarFrom() override;
    void ArmarWhere() override;
    // Filters of a descendant, between the name and the issue date.
    virtual void ArmarWhereAdicional() {}
    void ArmarOrderBy() override;
    int NuevoRegistro() override;
    // A closed document is not edited: "El ... se encuentra cerrado." and -1.
    int EditarRegistro() override;
    int EliminarRegistro() override;
    void VisualizarRegistro() override;
    // Prints the current document through the report folder's template with
    // PATH_LOGO and I_ID_<key>, then runs the close action once. An error of
    // the report reaches the caller and skips the close question.
    void ImprimirReporte() override;

    // The close action: an open document after the question; a closed one
    // only gets the message. Errors of the close are rolled back without a
    // message, but for a lost connection, which is said; the list is
    // refreshed.
    void CerrarComprobanteExecute();
    // ESTADO := 'C' on the document; a failure is rolled back and passes on.
    virtual void CerrarComprobante(int id);

    // Enables the filter's editor while its box is checked.
    void FiltroCambiado(QCheckBox* caja, QWidget* editor);

    int idActual() const;
    QString estadoActual() const;

    QCheckBox* dxchbNumero = nullptr;
    QLineEdit* meNumero = nullptr;
    QCheckBox* dxchbNombre = nullptr;
    QLineEdit* dxeNombre = nullptr;
    QCheckBox* dxchbFechaEmision = nullptr;
    QDateEdit* dxdeFechaEmision = nullptr;
    QCheckBox* dxchbEstado = nullptr;
    QComboBox* dxpeEstado = nullptr;

    TDataGrid* cxGrid1 = nullptr;
    QAction* acCerrar = nullptr;
    QAction* acEliminarSel = nullptr;
    QAction* acEliminarTodo = nullptr;
    QMenu* PopupMenuElim = nullptr;

    const TTipoComprobante FTipo;

private:
    // Deletes the documents at these positions of the list query.
    void eliminarComprobantes(const QList<TBookmark>& filas);
};
