#pragma once

#include "ArticleListQuery.h"
#include "ZaqDlgForm.h"

#include <QString>

#include <memory>

class QCheckBox;
class QRadioButton;
class TDataSet;
class TIBQuery;

// The article list's filters handed to the article export: those of "Código",
// "Contención", the category frame and the article brand that were checked
// when the export was asked for. A filter that was off holds its empty value
// (texts empty, IdMarca -1). The caller owns the object; the dialog only
// reads it.
class TFiltrosSeleccionado {
public:
    const QString& Codigo() const { return FCodigo; }
    void SetCodigo(const QString& value) { FCodigo = value; }
    const QString& Contencion() const { return FContencion; }
    void SetContencion(const QString& value) { FContencion = value; }
    // The selected category's key, or with sub-categories the keys of the
    // category and its descendants joined by commas, as text.
    const QString& IdRubro() const { return FIdRubro; }
    void SetIdRubro(const QString& value) { FIdRubro = value; }
    int IdMarca() const { return FIdMarca; }
    void SetIdMarca(int value) { FIdMarca = value; }

    // The category condition as the list applies it: its current category
    // and whether the sub-categories count (set together with IdRubro).
    int IdRubroActual() const { return FIdRubroActual; }
    bool SubRubros() const { return FSubRubros; }
    void SetRubroLista(int idRubroActual, bool subRubros)
    {
        FIdRubroActual = idRubroActual;
        FSubRubros = subRubros;
    }

private:
    QString FCodigo;
    QString FContencion;
    QString FIdRubro;
    int FIdMarca = -1;
    int FIdRubroActual = 0;
    bool FSubRubros = false;
};

// The filters of the article list that reach the export: "Contención",
// "Código", the article brand (when its box holds a brand) and the category
// (IdRubro from the category frame's selection, the list's own category
// condition beside it). The list's other filters do not reach it.
TFiltrosSeleccionado FiltrosDelListado(const ArticleListFilter& listado, const QVariant& idRubroSeleccionado);

// What the user chose in the export dialog.
struct OpcionesExportacion {
    // The handed filters kept (a box is only checked for a filter that was on).
    bool codigo = false;
    bool contencion = false;
    bool rubro = false;
    bool marca = false;
    bool porMarca = false;      // grouped by brand instead of by category
    bool precioNeto = false;
    bool precioFinal = false;
};

// The list's filter value for the kept filters, limited to articles neither
// withdrawn nor excluded: the export lists exactly what the article list
// shows under those filters, less the withdrawn articles.
ArticleListFilter FiltroExportacion(const TFiltrosSeleccionado& filtros, const OpcionesExportacion& opciones);

// The export's statement: group name, article key, code, name and the two
// cost prices, with the list's joins and conditions (ArticleListQuery, every
// value bound), ordered by the group's name and then the article's name.
BoundStatement ConsultaExportacion(const TFiltrosSeleccionado& filtros, const OpcionesExportacion& opciones);

// Writes the rows of the export's open query to an .xls file: the header
// "Código", "Precio Neto" (when chosen), "Precio Final" (when chosen),
// "Nombre"; before the articles of each category or brand a group row
// "Rubro : <name>" or "Marca : <name>". Reads the query to its end, one
// block of rows at a time (TDataSet::FetchNextBlock), so that neither the
// rows nor the workbook are ever held whole. Throws
// (XlsError, the dataset's errors) when the rows cannot be read or the file
// cannot be written; nothing is then left under the file's name, and a file
// that was there stays as it was. Answers the number of articles written.
int ExportarArticulosXls(const QString& archivo, TDataSet& ds, const OpcionesExportacion& opciones);

// "Exportar listado de artículos": writes the catalog's articles with their
// cost prices to a spreadsheet file, grouped by category or by brand, under
// the article list's filters that the user keeps. Reads on the read
// transaction, which the article list keeps open; the dialog neither starts
// nor ends it.
class TfrmExportarArticulos : public TfrmZaqDlgForm {
    Q_OBJECT
public:
    explicit TfrmExportarArticulos(QWidget* AOwner = nullptr);
    ~TfrmExportarArticulos() override;

    // Creates the dialog, stores the filters (not owned; they must outlive
    // the dialog), InicializarForm, modal run, release; answers the result,
    // always -1.
    static QVariant ExecuteModal(QWidget* AOwner, const TFiltrosSeleccionado* pFiltrosSeleccionado);

    // Bound to bAceptar: without a price type the information text and the
    // dialog stays; otherwise the export, then the dialog closes whatever
    // the export's outcome. A database error opening the query reaches the
    // application's handler and the dialog stays open.
    virtual void bAceptarClick(QObject* Sender);

    OpcionesExportacion Opciones() const;

protected:
    // The filter boxes checked and enabled exactly for the filters handed on.
    void InicializarForm() override;
    void FinalizarForm() override;

private:
    void Exportar();

    std::unique_ptr<TIBQuery> FQry;
    const TFiltrosSeleccionado* FFiltroSeleccionado = nullptr;

    QRadioButton *rbRubro, *rbMarca;
    QCheckBox *chbPrecioNeto, *chbPrecioFinal, *chbCodigo, *chbContencion, *chbRubro, *chbMarca;
};
