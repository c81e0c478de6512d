/*
 * Exports articles to .xls. FiltrosDelListado captures the article list's active filters, and the
 * dialog lets the user keep or drop them and pick prices and grouping. FiltroExportacion and
 * ConsultaExportacion turn those choices into parameterized SQL ordered by group.
 * ExportarArticulosXls streams the result into a TTablaXls, writing a group row each time the
 * category or brand changes. Exportar opens FQry, which lives between InicializarForm and
 * FinalizarForm, writes the file and reports the outcome.
 */
#include "ExportarArticulos.h"

#include "BusyCursor.h"
#include "DataSet.h"
#include "ExportacionListado.h"
#include "Application.h"
#include "FileChooser.h"
#include "IBQuery.h"
#include "MessageDlg.h"
#include "TransactionGuard.h"
#include "ZaqBitBtn.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_ExportarArticulos.h"

#include <QCheckBox>
#include <QRadioButton>

#include <optional>

// Copies only filters whose flag is on; a brand filter also needs an id. The category takes its id
// from the caller's selection.
TFiltrosSeleccionado FiltrosDelListado(const ArticleListFilter& listado, const QVariant& idRubroSeleccionado)
{
    TFiltrosSeleccionado f;
    if (listado.contencion)
        f.SetContencion(listado.contencionTexto);
    if (listado.codigo)
        f.SetCodigo(listado.codigoTexto);
    if (listado.marca && listado.idMarca)
        f.SetIdMarca(*listado.idMarca);
    if (listado.rubro) {
        f.SetIdRubro(idRubroSeleccionado.toString());
        f.SetRubroLista(listado.idRubro, listado.subRubros);
    }
    return f;
}

ArticleListFilter FiltroExportacion(const TFiltrosSeleccionado& filtros, const OpcionesExportacion& opciones)
{
    ArticleListFilter f;
    // The list's ordering is turned off because ConsultaExportacion appends its own Order by.
    f.sinBajas = true;
    f.orden = ArticleListFilter::Orden::Ninguno;
    // A box can only be checked for a filter that was on in the list; the
    // values are tested again so that an empty one never becomes a condition
    // the list would not have applied.
    f.codigo = opciones.codigo && !filtros.Codigo().isEmpty();
    f.codigoTexto = filtros.Codigo();
    f.contencion = opciones.contencion && !filtros.Contencion().isEmpty();
    f.contencionTexto = filtros.Contencion();
    f.rubro = opciones.rubro && !filtros.IdRubro().isEmpty();
    f.subRubros = filtros.SubRubros();
    f.idRubro = filtros.IdRubroActual();
    // -1 means no brand, the same test InicializarForm uses for the box.
    f.marca = opciones.marca && filtros.IdMarca() != -1;
    if (f.marca)
        f.idMarca = filtros.IdMarca();
    return f;
}

BoundStatement ConsultaExportacion(const TFiltrosSeleccionado& filtros, const OpcionesExportacion& opciones)
{
    ArticleListQuery consulta(FiltroExportacion(filtros, opciones));
    QStringList lineas;
    // The aliases rubro and marca name the fields that ExportarArticulosXls looks up as RUBRO and
    // MARCA.
    lineas << QStringLiteral(" Select r.nombre as rubro, ma.nombre as marca, a.id_articulo, a.codigo, a.nombre, "
                             "a.precio_costo_neto, a.precio_costo_final ")
           << consulta.ArmarFrom() << consulta.ArmarWhere()
           << QStringLiteral(" Order by ") + (opciones.porMarca ? QStringLiteral(" ma.nombre, ") : QStringLiteral(" r.nombre, "))
                  + QStringLiteral(" a.nombre, a.id_articulo ");
    // Parameters travel beside the SQL, so filter texts are bound rather than written into it.
    return BoundStatement{lineas.join(QLatin1Char('\n')), consulta.params()};
}

int ExportarArticulosXls(const QString& archivo, TDataSet& ds, const OpcionesExportacion& opciones)
{
    // The columns run Código, then the chosen prices, then Nombre; codes and names are seldom
    // repeated, so they are marked textoUnico.
    std::vector<ColumnaExportada> columnas{{QStringLiteral("CODIGO"), QStringLiteral("Código"), 100, false, true}};
    if (opciones.precioNeto)
        columnas.push_back({QStringLiteral("PRECIO_COSTO_NETO"), QStringLiteral("Precio Neto"), 100, true});
    if (opciones.precioFinal)
        columnas.push_back({QStringLiteral("PRECIO_COSTO_FINAL"), QStringLiteral("Precio Final"), 100, true});
    columnas.push_back({QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 350, false, true});
    TTablaXls tabla(ds, std::move(columnas));

    const QString titulo = opciones.porMarca ? QStringLiteral("Marca") : QStringLiteral("Rubro");
    const int campoGrupo = ds.FieldByName(opciones.porMarca ? QStringLiteral("MARCA") : QStringLiteral("RUBRO")).Index();
    // Starts empty, so the first row always opens a group, even one whose name is empty.
    std::optional<QString> grupo;
    int filas = 0;
    // The rows go to the file as they arrive; only one block is held.
    for (int n = ds.RecordCount(); n > 0; n = ds.FetchNextBlock(4096)) {
        for (int r = 0; r < n; ++r) {
            QString nombre = ds.RowValue(r, campoGrupo).toString();
            if (nombre != grupo) {
                tabla.FilaGrupo(titulo + QStringLiteral(" : ") + nombre);
                grupo = std::move(nombre);
            }
            tabla.Fila(r);
            ++filas;
        }
    }
    tabla.Guardar(archivo);
    // Counts data rows only, not group rows.
    return filas;
}

TfrmExportarArticulos::TfrmExportarArticulos(QWidget* AOwner)
    : TfrmZaqDlgForm(AOwner)
{
    Ui::TfrmExportarArticulos ui;
    // ui is local, so the widgets it made are kept in members.
    ui.setupUi(pDatos);
    rbRubro = ui.rbRubro;
    rbMarca = ui.rbMarca;
    chbPrecioNeto = ui.chbPrecioNeto;
    chbPrecioFinal = ui.chbPrecioFinal;
    chbCodigo = ui.chbCodigo;
    chbContencion = ui.chbContencion;
    chbRubro = ui.chbRubro;
    chbMarca = ui.chbMarca;
    setObjectName(QStringLiteral("frmExportarArticulos"));
    setWindowTitle(QStringLiteral("Exportar listado de artículos"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(312, 199);
    EnlazarManejador(bAceptar, &QPushButton::clicked, &TfrmExportarArticulos::bAceptarClick);
}

TfrmExportarArticulos::~TfrmExportarArticulos() = default;

QVariant TfrmExportarArticulos::ExecuteModal(QWidget* AOwner, const TFiltrosSeleccionado* pFiltrosSeleccionado)
{
    auto* d = Crear<TfrmExportarArticulos>(AOwner);
    const bool vigente = EjecutarModal(d, [d, pFiltrosSeleccionado] {
        d->FValorRetorno = -1;
        d->FFiltroSeleccionado = pFiltrosSeleccionado;
    });
    // Destroyed with its owner during its run: nothing to answer.
    if (!vigente)
        return -1;
    // Reached only while the dialog still exists, so d is valid here.
    return d->FValorRetorno;
}

void TfrmExportarArticulos::InicializarForm()
{
    TfrmZaqDlgForm::InicializarForm();
    FQry = std::make_unique<TIBQuery>();
    // With no filters given, every filter box ends up unchecked and disabled.
    static const TFiltrosSeleccionado sinFiltros;
    const TFiltrosSeleccionado& f = FFiltroSeleccionado ? *FFiltroSeleccionado : sinFiltros;
    // The user may drop filters that were on in the list, never add others.
    auto caja = [](QCheckBox* c, bool activo) {
        c->setChecked(activo);
        c->setEnabled(activo);
    };
    caja(chbCodigo, !f.Codigo().isEmpty());
    caja(chbContencion, !f.Contencion().isEmpty());
    caja(chbRubro, !f.IdRubro().isEmpty());
    caja(chbMarca, f.IdMarca() != -1);
}

void TfrmExportarArticulos::FinalizarForm()
{
    TfrmZaqDlgForm::FinalizarForm();
    FQry.reset();
}

OpcionesExportacion TfrmExportarArticulos::Opciones() const
{
    OpcionesExportacion o;
    o.codigo = chbCodigo->isChecked();
    o.contencion = chbContencion->isChecked();
    o.rubro = chbRubro->isChecked();
    o.marca = chbMarca->isChecked();
    o.porMarca = rbMarca->isChecked();
    o.precioNeto = chbPrecioNeto->isChecked();
    o.precioFinal = chbPrecioFinal->isChecked();
    return o;
}

void TfrmExportarArticulos::bAceptarClick(QObject*)
{
    // At least one price column is required; the dialog stays open.
    if (!chbPrecioNeto->isChecked() && !chbPrecioFinal->isChecked()) {
        MessageDlg(QStringLiteral("Debe seleccionar al menos un tipo de precio a exportar."), mtInformation, mbOK, 1);
        return;
    }
    Exportar();
    // Closes whether the export succeeded, failed or the file choice was cancelled.
    Close();
}

void TfrmExportarArticulos::Exportar()
{
    const QString archivo = ChooseSaveFile(QString(), QString(), QStringLiteral("Archivos (*.xls)"),
                                           QStringLiteral("xls"));
    // An empty name means the choice was cancelled.
    if (archivo.isEmpty())
        return;
    static const TFiltrosSeleccionado sinFiltros;
    const OpcionesExportacion opciones = Opciones();
    const BoundStatement st = ConsultaExportacion(FFiltroSeleccionado ? *FFiltroSeleccionado : sinFiltros, opciones);

    // The article list keeps the read transaction open; opened on its own the
    // dialog reads in one it starts and ends here.
    TransactionGuard lectura(dmlectura->IBTRead);
    // Closes the query on every exit, including exceptions; declared after the transaction guard,
    // it runs first, so the query is closed before the guard ends.
    struct Cerrar {
        TIBQuery& q;
        ~Cerrar() { q.Close(); }
    } cerrar{*FQry};
    FQry->Close();
    FQry->SetDatabase(&dmprincipal->IBD);
    FQry->SetTransaction(&dmlectura->IBTRead);
    FQry->SetSQL(st.sql);
    // Binds each parameter by the name ConsultaExportacion gave it.
    for (const auto& [nombre, valor] : st.params)
        FQry->ParamByName(nombre).SetValue(valor);
    FQry->Open();

    try {
        // Inside the try, the cursor is restored when the block is left, before any message box
        // appears.
        BusyCursor reloj;
        ExportarArticulosXls(archivo, *FQry, opciones);
    } catch (const std::exception& e) {
        qWarning("article export: %s", qPrintable(ExceptionMessage(e)));
        MessageDlg(QStringLiteral("Ocurrión un error al tratar de exportar el listado de artículos."), mtError, mbOK);
        return;
    }
    MessageDlg(QStringLiteral("La exportación se realizó con éxito.\nEl archivo de exportación se guardo en:\n") + archivo,
               mtInformation, mbOK);
}
