#pragma once

#include "FuncionesCalculo.h"
#include "FzaqDlgABMSIBFormCatalogo.h"
#include "NumeracionComprobante.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QDateEdit;
class QMenu;
class QToolBar;
class TDataGrid;
struct TGridColumn;
class TIBDataSet;
class TIBQuery;
class TMemoryData;

// What the order editor and the quote editor share: the document's header is
// edited in place in the editing data set, its lines in the memory table TMem
// (shown in the grid cxGrid1 with the actions "Insertar Artículo" and
// "Eliminar Artículo"), and accepting writes the header and replaces every
// stored line by TMem's rows, all in one transaction.
//
// A new document takes its number from the numbering, reserved when it is
// saved. A document needs lines to be stored; deleting or viewing one without
// lines is allowed. An article is a line at most once.
//
// Amounts are checked against the columns that store them (read from the
// database when the window opens): a change to the lines that would take the
// total beyond what TOTAL_FINAL holds is refused with a message and leaves
// the lines as they were, and accepting stores the total of the lines it
// saves.
// The fields of a line in TMem that both editors have.
namespace CampoLinea {
inline const QString Nombre = QStringLiteral("Nombre");
inline const QString Codigo = QStringLiteral("Codigo");
inline const QString Cantidad = QStringLiteral("Cantidad");
inline const QString PrecioNeto = QStringLiteral("PrecioNeto");
inline const QString PrecioFinal = QStringLiteral("PrecioFinal");
inline const QString IdArticulo = QStringLiteral("Id_Articulo");
inline const QString Total = QStringLiteral("Total");
} // namespace CampoLinea

class TfrmABMComprobanteCompleto : public TfrmZaqDlgABMDSIBFormCatalogo {
    Q_OBJECT
public:
    // `tabla` is the numbering's table (TNumeracionComprobante), `palabra` the
    // document in messages ("pedido"), `campoClave` its key column.
    TfrmABMComprobanteCompleto(int tabla, const QString& palabra, const QString& campoClave, QWidget* AOwner);
    ~TfrmABMComprobanteCompleto() override;

    TMemoryData& Lineas() const { return *TMem; }
    TDataGrid* Grilla() const { return cxGrid1; }

    // Opens the article picker and adds its article as a new line.
    void SeleccionarArticulo();
    // Appends one line from the current row of QryArticulo.
    virtual void AgregarLinea() = 0;
    // Deletes the current line and recomputes the total; refused with a
    // message when the total without it could not be stored.
    void EliminarLinea();
    // True, after "El artículo ya se encuentra en el <documento>" (and with
    // that line made the current one), when the article is already a line.
    bool ArticuloRepetido(int idArticulo);
    // TOTAL_FINAL from the lines. Exception with a Spanish message when it
    // cannot be stored.
    virtual void CalcularTotal() = 0;

    // ---- handlers bound by the layout ----
    virtual void AcInsertarArticuloExecute(QObject* Sender);
    virtual void acEliminarArticuloExecute(QObject* Sender);
    virtual void dxdbdeFechaEmisionExit(QObject* Sender);
    virtual void dxdbListaExit(QObject* Sender);
    virtual void dxdbListaKeyDown(int& Key);

protected:
    // Queries onto their transactions, the inherited step, TMem emptied.
    void InicializarForm() override;
    void FinalizarForm() override;
    void SoloLectura(bool flag) override;
    void LocalizarItem(int id) override;
    void EjecutarAccion() override;
    void Insertar() override;
    void DespuesDeAgregar() override;
    void GuardarCambios() override;
    // The lines tell too: every save writes them anew.
    std::optional<bool> CambioGuardado(int clave, bool registroEscrito) override;

    // A new document: NUMERO, NOMBRE from the numbering, FECHA_EMISION today.
    void NumerarNuevo();
    void BorrarLineas();
    virtual void GuardarLineas() = 0;
    // Inserts every line of TMem through `ds` (the lines' data set, keyed by
    // ID_<DOCUMENTO>_ARTICULO): the document's key, the article, its name,
    // quantity and prices, plus what `ademas` sets for the line in row `fila`.
    void GuardarLineasEn(TIBDataSet& ds, const std::function<void(TIBDataSet& ds, int fila)>& ademas = {});
    // A value of TMem's row `fila`.
    QVariant ValorLinea(int fila, const QString& campo) const;
    // The lines as the total sees them (quantity, final price, discount), in
    // TMem's order.
    std::vector<TCalculoPedido::Linea> LineasTotal() const;
    // Throws the Spanish refusal when these lines would give a total that
    // cannot be stored.
    virtual void ControlarLineas(const std::vector<TCalculoPedido::Linea>& lineas) const = 0;
    // ControlarLineas for the lines with one more, added with quantity 1 at
    // `precioFinal`: the message and false when refused.
    bool AdmiteLineaNueva(double precioFinal) const;
    // Runs a check of what the user entered: false, after showing its
    // message, when it throws Exception.
    static bool Admitido(const std::function<void()>& control);
    // A number that may be empty (NULL reads as 0).
    static double Numero(const QVariant& v) { return v.isValid() ? v.toDouble() : 0.0; }
    // A column of the lines' grid; a formatted one is right-aligned.
    static TGridColumn ColumnaLinea(const QString& campo, const QString& titulo, int ancho, bool visible,
                                    bool soloLectura, const QString& formato = {});
    void ReservarNumero();
    // Posts the line being edited or inserted.
    void PostearLinea();
    // The key of the document being edited.
    int IdComprobante() const;
    // Wires the issue-date box; descendants call it after their setupUi.
    void EnlazarFechaEmision(QDateEdit* fecha);

    QDateEdit* dxdbdeFechaEmision = nullptr;
    TDataGrid* cxGrid1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* pOpciones = nullptr;
    QAction* AcInsertarArticulo = nullptr;
    QAction* acEliminarArticulo = nullptr;

    std::unique_ptr<TMemoryData> TMem;
    std::unique_ptr<TIBQuery> QryArticulo;
    std::unique_ptr<TIBQuery> QryEliminar;
    TNumeracionComprobante FNumeracion;
    TImportesComprobante FImportes;

private:
    const QString FPalabra;
    const QString FCampoClave;
    // The lines' data set when the last save wrote any.
    TIBDataSet* FLineasEscritas = nullptr;
};
