/*
 * Edits one quote, its header bound to columns through Enlace and its lines held in the memory
 * table TMem. The constructor adds the PjeIVA field to TMem, wires TMem's post events and defines
 * the grid's columns and the line query. InicializarForm either numbers a new quote or restores
 * its price list and loads its lines. Posting a line computes that line's Total, locks the price
 * list and recomputes TOTAL_FINAL. Insertar and GuardarCambios first require a customer and copy
 * the list into the header before the base saves; GuardarLineas then writes TMem through
 * GuardarLineasEn.
 */
#include "ABMPresupuestoCompleto.h"

#include "Clases.h"
#include "DataGrid.h"
#include "FormatSettings.h"
#include "FuncionesCalculo.h"
#include "IBDataSet.h"
#include "IBQuery.h"
#include "MemoryData.h"
#include "MessageDlg.h"
#include "SalidaControl.h"
#include "TextLimit.h"
#include "ZaqPlataforma.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_TfrmABMPresupuestoCompleto.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// These are references, so each name is the shared CampoLinea string itself and matches the fields
// of the base's TMem. Only PjeIVA belongs to this editor.
const QString& kNombre = CampoLinea::Nombre;
const QString& kCodigo = CampoLinea::Codigo;
const QString& kCantidad = CampoLinea::Cantidad;
const QString& kPrecioNeto = CampoLinea::PrecioNeto;
const QString& kPrecioFinal = CampoLinea::PrecioFinal;
const QString& kIdArticulo = CampoLinea::IdArticulo;
const QString& kTotal = CampoLinea::Total;
const QString kPjeIVA = QStringLiteral("PjeIVA");

} // namespace

TfrmABMPresupuestoCompleto::TfrmABMPresupuestoCompleto(QWidget* AOwner)
    : TfrmABMComprobanteCompleto(TNumeracionComprobante::Presupuesto, QStringLiteral("presupuesto"),
                                 QStringLiteral("ID_PRESUPUESTO"), AOwner),
      QryPresupuestoArt(std::make_unique<TIBQuery>())
{
    Ui::TfrmABMPresupuestoCompleto ui;
    ui.setupUi(pDatos);
    setObjectName(QStringLiteral("frmABMPresupuestoCompleto"));
    setWindowTitle(QStringLiteral("Presupuesto"));
    dxdbeNumero = ui.dxdbeNumero;
    dxpeListaPrecios = ui.dxpeListaPrecios;
    dxdbeNombre = ui.dxdbeNombre;
    dxdbceTotal = ui.dxdbceTotal;
    dxdbeCliente = ui.dxdbeCliente;
    dxdbeDireccion = ui.dxdbeDireccion;
    dxdbeTelefono = ui.dxdbeTelefono;
    dxdbmDescripcion = ui.dxdbmDescripcion;
    EnlazarFechaEmision(ui.dxdbdeFechaEmision);
    LimitarLongitud(dxdbmDescripcion, 500);

    Enlace.Bind(dxdbeNumero, QStringLiteral("NUMERO"));
    Enlace.Bind(dxdbeNombre, QStringLiteral("NOMBRE"));
    Enlace.Bind(dxdbdeFechaEmision, QStringLiteral("FECHA_EMISION"));
    Enlace.Bind(dxdbeCliente, QStringLiteral("CLIENTE"));
    Enlace.Bind(dxdbeDireccion, QStringLiteral("DIRECCION"));
    Enlace.Bind(dxdbeTelefono, QStringLiteral("TELEFONO"));
    Enlace.Bind(dxdbmDescripcion, QStringLiteral("DESCRIPCION"));
    // Leaving the combo copies its index into LISTA_PRECIO, but only while the header is being
    // edited (see dxpeListaPreciosExit).
    TSalidaControl::Enlazar(dxpeListaPrecios, [this] { dxpeListaPreciosExit(dxpeListaPrecios); });

    // The quote's own line field after the shared ones.
    TMem->AddFieldDef(kPjeIVA, TFieldType::ftFloat);
    // BeforePost fills Total before the row is stored. AfterPost then locks the list and updates
    // the header total.
    TMem->BeforePost = [this](TDataSet&) { TMemBeforePost(); };
    TMem->AfterPost = [this](TDataSet&) { TMemAfterPost(); };

    auto columna = [](const QString& campo, const QString& titulo, int ancho, bool visible,
                      const QString& formato = {}) { return ColumnaLinea(campo, titulo, ancho, visible, true, formato); };
    // Prices show four decimals, with a leading minus sign for negatives.
    const QString precio = QStringLiteral("0.0000;-0.0000");
    cxGrid1->SetDataSet(TMem.get());
    cxGrid1->SetColumns({
        columna(kCodigo, QStringLiteral("Código"), 90, true),
        columna(kNombre, kNombre, 200, true),
        columna(kCantidad, kCantidad, 60, true, QStringLiteral("0.00")),
        columna(kPrecioNeto, QStringLiteral("Precio Neto"), 90, true, precio),
        columna(kPrecioFinal, QStringLiteral("Precio Final"), 90, true, precio),
        columna(kIdArticulo, kIdArticulo, -1, false),
        columna(kTotal, kTotal, 100, true, QStringLiteral("0.00;-0.00")),
        columna(kPjeIVA, kPjeIVA, -1, false),
    });
    // Grid cells cannot be edited in place.
    cxGrid1->SetEditable(false);

    // A line whose article row has gone is still the quote's line.
    QryPresupuestoArt->SetSQL(QStringList{
        QStringLiteral("select p.cantidad, p.precio_neto, p.precio_final, p.id_articulo, p.nombre_articulo, "
                       "a.codigo, a.pjeiva"),
        QStringLiteral("from presupuesto_articulo p"),
        QStringLiteral("left join articulo a on (a.id_articulo = p.id_articulo)"),
        QStringLiteral("where (p.id_presupuesto = :i_id_presupuesto)"),
        QStringLiteral("order by p.id_presupuesto_articulo")});
    resize(860, 600);
}

TfrmABMPresupuestoCompleto::~TfrmABMPresupuestoCompleto() = default;

void TfrmABMPresupuestoCompleto::InicializarForm()
{
    // The query must have its database and transaction before CargarLineas below opens it.
    QryPresupuestoArt->SetDatabase(&dmprincipal->IBD);
    QryPresupuestoArt->SetTransaction(&dmlectura->IBTRead);
    TfrmABMComprobanteCompleto::InicializarForm();
    dxpeListaPrecios->clear();
    dxpeListaPrecios->addItems(QStringList{configuracionServer->Lista_Precio_1(), configuracionServer->Lista_Precio_2(),
                                           configuracionServer->Lista_Precio_3(),
                                           configuracionServer->Lista_Precio_4()});
    dxpeListaPrecios->setCurrentIndex(0);
    // Action 0 is a new quote, which takes a number. Otherwise the stored list is restored, and
    // any value outside 0..3 falls back to the first list; for example, 7 selects list 0.
    if (FAccion == 0) {
        NumerarNuevo();
    } else {
        const int lista = FDataSet->FieldByName(QStringLiteral("LISTA_PRECIO")).AsInteger();
        dxpeListaPrecios->setCurrentIndex(lista >= 0 && lista <= 3 ? lista : 0);
        CargarLineas();
    }
    // Shows the header's TOTAL_FINAL, and 0 while it is null, as on a new quote.
    MostrarTotal();
    SetExitWithEscape(true);
}

void TfrmABMPresupuestoCompleto::FinalizarForm()
{
    TfrmABMComprobanteCompleto::FinalizarForm();
    QryPresupuestoArt->Close();
}

void TfrmABMPresupuestoCompleto::CargarLineas()
{
    QryPresupuestoArt->Close();
    QryPresupuestoArt->ParamByName(QStringLiteral("i_id_presupuesto")).SetAsInteger(IdComprobante());
    QryPresupuestoArt->Open();
    for (; !QryPresupuestoArt->Eof(); QryPresupuestoArt->Next()) {
        auto campo = [this](const char* n) -> const TField& {
            return QryPresupuestoArt->FieldByName(QString::fromLatin1(n));
        };
        TMem->Append();
        // Name, quantity and prices come from the stored line. CODIGO and PJEIVA come from the
        // left-joined article and are null when its row has gone.
        TMem->FieldByName(kNombre).SetValue(campo("NOMBRE_ARTICULO").Value());
        TMem->FieldByName(kCodigo).SetValue(campo("CODIGO").Value());
        TMem->FieldByName(kCantidad).SetAsFloat(campo("CANTIDAD").AsFloat());
        TMem->FieldByName(kPrecioNeto).SetAsFloat(campo("PRECIO_NETO").AsFloat());
        TMem->FieldByName(kPrecioFinal).SetAsFloat(campo("PRECIO_FINAL").AsFloat());
        TMem->FieldByName(kIdArticulo).SetAsInteger(campo("ID_ARTICULO").AsInteger());
        TMem->FieldByName(kPjeIVA).SetAsFloat(campo("PJEIVA").AsFloat());
        // Each Post runs TMemBeforePost, which sets Total, and then TMemAfterPost, which disables
        // the price list as soon as one line has loaded.
        TMem->Post();
    }
    QryPresupuestoArt->Close();
    // Leaves the grid on the first line.
    TMem->First();
}

void TfrmABMPresupuestoCompleto::TMemBeforePost()
{
    // Total is quantity times final price, with no discount; for example, 3 x 12.50 gives 37.50.
    TMem->FieldByName(kTotal).SetAsFloat(TMem->FieldByName(kCantidad).AsFloat()
                                         * TMem->FieldByName(kPrecioFinal).AsFloat());
}

void TfrmABMPresupuestoCompleto::TMemAfterPost()
{
    // The lines carry the prices of one list: it stays as it is from now on.
    dxpeListaPrecios->setEnabled(false);
    // Only actions 0 and 1 recompute. In the other actions, loading the lines leaves the stored
    // TOTAL_FINAL as it is.
    if (FAccion == 0 || FAccion == 1)
        CalcularTotal();
}

void TfrmABMPresupuestoCompleto::TMemPrecioNetoChange()
{
    // The second argument is passed as 0. The rate comes from the row's PjeIVA, so PjeIVA must be
    // set before this is called.
    TMem->FieldByName(kPrecioFinal)
        .SetAsFloat(PrecioFinalDesdeNeto(TMem->FieldByName(kPrecioNeto).AsFloat(), 0,
                                         TMem->FieldByName(kPjeIVA).AsFloat()));
}

void TfrmABMPresupuestoCompleto::TMemPrecioFinalChange()
{
    TMem->FieldByName(kPrecioNeto)
        .SetAsFloat(PrecioNetoDesdeFinal(TMem->FieldByName(kPrecioFinal).AsFloat(), 0,
                                         TMem->FieldByName(kPjeIVA).AsFloat()));
}

void TfrmABMPresupuestoCompleto::AgregarLinea()
{
    // The combo index selects the columns; for example, index 2 reads PV_NETO3 and PV_FINAL3.
    const int n = dxpeListaPrecios->currentIndex() + 1;
    auto campo = [this](const QString& n) -> const TField& { return QryArticulo->FieldByName(n); };
    // AdmiteLineaNueva checks the article's final price. When it returns false, no row is
    // appended.
    if (!AdmiteLineaNueva(campo(QStringLiteral("PV_FINAL%1").arg(n)).AsFloat()))
        return;
    TMem->Append();
    try {
        TMem->FieldByName(kNombre).SetAsString(campo(QStringLiteral("NOMBRE_CORTO")).AsString());
        TMem->FieldByName(kCodigo).SetAsString(campo(QStringLiteral("CODIGO")).AsString());
        TMem->FieldByName(kPjeIVA).SetAsFloat(campo(QStringLiteral("PJEIVA")).AsFloat());
        TMem->FieldByName(kCantidad).SetAsFloat(1);
        // The net price is set and the final price derived from it. The list's final price then
        // overwrites that result and the net price is derived back, so the final price always ends
        // as the list's own.
        TMem->FieldByName(kPrecioNeto).SetAsFloat(campo(QStringLiteral("PV_NETO%1").arg(n)).AsFloat());
        TMemPrecioNetoChange();
        TMem->FieldByName(kPrecioFinal).SetAsFloat(campo(QStringLiteral("PV_FINAL%1").arg(n)).AsFloat());
        TMemPrecioFinalChange();
        TMem->FieldByName(kIdArticulo).SetAsInteger(campo(QStringLiteral("ID_ARTICULO")).AsInteger());
        TMem->Post();
    } catch (...) {
        TMem->Cancel();
        throw;
    }
}

void TfrmABMPresupuestoCompleto::ControlarLineas(const std::vector<TCalculoPedido::Linea>& lineas) const
{
    // The total is computed only for the checks TotalPresupuesto makes; the result is discarded.
    FImportes.TotalPresupuesto(lineas);
}

void TfrmABMPresupuestoCompleto::CalcularTotal()
{
    // The total is always shown, but it is written to TOTAL_FINAL only while the header is in edit
    // or insert.
    const double total = FImportes.TotalPresupuesto(LineasTotal());
    if (EditandoCabecera())
        FDataSet->FieldByName(QStringLiteral("TOTAL_FINAL")).SetAsFloat(total);
    MostrarTotal();
}

bool TfrmABMPresupuestoCompleto::EditandoCabecera() const
{
    return FDataSet && (FDataSet->State() == TDataSetState::dsEdit || FDataSet->State() == TDataSetState::dsInsert);
}

void TfrmABMPresupuestoCompleto::MostrarTotal()
{
    const TField& total = FDataSet->FieldByName(QStringLiteral("TOTAL_FINAL"));
    dxdbceTotal->setText(FormatFloat(MoneyFormat(), total.IsNull() ? 0 : total.AsFloat()));
}

void TfrmABMPresupuestoCompleto::dxpeListaPreciosExit(QObject*)
{
    if (EditandoCabecera())
        FDataSet->FieldByName(QStringLiteral("LISTA_PRECIO")).SetAsInteger(dxpeListaPrecios->currentIndex());
}

void TfrmABMPresupuestoCompleto::ControlarCliente()
{
    // The widgets are pushed into the dataset first, so the check sees what was typed. Because of
    // trimmed(), a customer made of spaces counts as empty.
    Enlace.UpdateRecord();
    if (FDataSet->FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Debe completar los campos que contienen *."), mtInformation, mbOK);
        dxdbeCliente->setFocus();
        Abort();
    }
}

void TfrmABMPresupuestoCompleto::Insertar()
{
    ControlarCliente();
    // The list is copied before the base saves, so LISTA_PRECIO is stored even when the combo
    // never lost focus.
    dxpeListaPreciosExit(dxpeListaPrecios);
    TfrmABMComprobanteCompleto::Insertar();
}

void TfrmABMPresupuestoCompleto::GuardarCambios()
{
    ControlarCliente();
    dxpeListaPreciosExit(dxpeListaPrecios);
    TfrmABMComprobanteCompleto::GuardarCambios();
}

void TfrmABMPresupuestoCompleto::GuardarLineas()
{
    GuardarLineasEn(dmescritura->ibPresupuestoArticulo);
}
