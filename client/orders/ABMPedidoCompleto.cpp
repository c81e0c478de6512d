/*
 * Implements the full order editor. It adds the order's own line fields (discount, billing type,
 * discounted prices) to TMem and loads stored lines from pedido_articulo with each article's code.
 * Every post of a line runs TMemBeforePost, which rounds quantity and discount to their columns
 * and derives the discounted prices and line total. TMemAfterPost then recomputes TOTAL_FINAL.
 * Typed cells and the header discount are checked with FImportes before they are taken. Events
 * stay suspended from InicializarForm to FormShow, so loading does not recompute the total. Saving
 * writes each line's discount and billing type along with the shared columns.
 */
#include "ABMPedidoCompleto.h"

#include "Clases.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Exception.h"
#include "FieldCaption.h"
#include "FormatSettings.h"
#include "FuncionesCalculo.h"
#include "Guarded.h"
#include "IBDataSet.h"
#include "IBQuery.h"
#include "MemoryData.h"
#include "MessageDlg.h"
#include "NumberEdit.h"
#include "PedidoPresupuesto.h"
#include "SalidaControl.h"
#include "SeleccionarArticuloXCodigo.h"
#include "TeclaControl.h"
#include "TextLimit.h"
#include "TransactionGuard.h"
#include "ZaqPlataforma.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_TfrmABMPedidoCompleto.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>

namespace {

const QString& kNombre = CampoLinea::Nombre;
const QString& kCodigo = CampoLinea::Codigo;
const QString& kCantidad = CampoLinea::Cantidad;
const QString& kPrecioNeto = CampoLinea::PrecioNeto;
const QString& kPrecioFinal = CampoLinea::PrecioFinal;
const QString& kIdArticulo = CampoLinea::IdArticulo;
const QString& kTotal = CampoLinea::Total;
const QString kDescuento = QStringLiteral("Descuento");
const QString kTipoFacturacion = QStringLiteral("Tipo_Facturacion");
const QString kPrecioNetoConDescuento = QStringLiteral("PrecioNetoConDescuento");
const QString kPrecioFinalConDescuento = QStringLiteral("PrecioFinalConDescuento");
const QString kMoneda = MoneyFormat();

} // namespace

TfrmABMPedidoCompleto::TfrmABMPedidoCompleto(QWidget* AOwner)
    : TfrmABMComprobanteCompleto(TNumeracionComprobante::Pedido, QStringLiteral("pedido"),
                                 QStringLiteral("ID_PEDIDO"), AOwner),
      QryPedidoArt(std::make_unique<TIBQuery>())
{
    Ui::TfrmABMPedidoCompleto ui;
    // The Ui object is local, so each widget needed later is copied to a member.
    ui.setupUi(pDatos);
    setObjectName(QStringLiteral("frmABMPedidoCompleto"));
    setWindowTitle(QStringLiteral("Pedido"));
    dxdbeNumero = ui.dxdbeNumero;
    dxdbeNombre = ui.dxdbeNombre;
    dxdbmDescripcion = ui.dxdbmDescripcion;
    EnlazarFechaEmision(ui.dxdbdeFechaEmision);
    dxdbdeFechaSolicitud = ui.dxdbdeFechaSolicitud;
    dxdbceTotal = ui.dxdbceTotal;
    Label7 = ui.Label7;
    dbceDescuento = ui.dbceDescuento;
    // The discount widgets start hidden; ConfigurarDescuentos shows them when the server ini
    // allows it.
    Label7->hide();
    dbceDescuento->hide();
    LimitarLongitud(dxdbmDescripcion, 500);

    Enlace.Bind(dxdbeNumero, QStringLiteral("NUMERO"));
    Enlace.Bind(dxdbeNombre, QStringLiteral("NOMBRE"));
    Enlace.Bind(dxdbmDescripcion, QStringLiteral("DESCRIPCION"));
    Enlace.Bind(dxdbdeFechaEmision, QStringLiteral("FECHA_EMISION"));
    Enlace.Bind(dxdbdeFechaSolicitud, QStringLiteral("FECHA_SOLICITADA"));

    // The memory table of the lines: the order's own fields after the shared ones.
    TMem->AddFieldDef(kDescuento, TFieldType::ftFloat);
    TMem->AddFieldDef(kTipoFacturacion, TFieldType::ftString, 100);
    TMem->AddFieldDef(kPrecioNetoConDescuento, TFieldType::ftFloat);
    TMem->AddFieldDef(kPrecioFinalConDescuento, TFieldType::ftFloat);
    // Every post of a line runs both hooks: BeforePost fills its derived fields and AfterPost
    // updates the header total.
    TMem->BeforePost = [this](TDataSet&) { TMemBeforePost(); };
    TMem->AfterPost = [this](TDataSet&) { TMemAfterPost(); };

    auto columna = [](const QString& campo, const QString& titulo, int ancho, bool visible, bool soloLectura,
                      const QString& formato = {}) {
        return ColumnaLinea(campo, titulo, ancho, visible, soloLectura, formato);
    };
    cxGrid1->SetDataSet(TMem.get());
    cxGrid1->SetColumns({
        columna(kCodigo, QStringLiteral("Código"), 70, true, true),
        columna(kNombre, kNombre, 350, true, true),
        columna(kCantidad, kCantidad, 60, true, false, QStringLiteral("0.00")),
        // Every decimal the line's discount keeps (four), at least two.
        columna(kDescuento, kDescuento, 70, false, false, QStringLiteral("0.00##")),
        columna(kPrecioNeto, QStringLiteral("P. Neto"), 60, false, true, QStringLiteral("0.0000;-0.0000")),
        columna(kPrecioFinal, QStringLiteral("P. Final"), 60, false, true, QStringLiteral("0.0000;-0.0000")),
        // Wide enough for a price in the thousands with its separators.
        columna(kPrecioNetoConDescuento, QStringLiteral("P. Neto"), 95, true, true, kMoneda),
        columna(kPrecioFinalConDescuento, QStringLiteral("P. Final"), 95, true, true, kMoneda),
        columna(kIdArticulo, kIdArticulo, -1, false, true),
        columna(kTotal, kTotal, 120, true, true, kMoneda),
        columna(kTipoFacturacion, QStringLiteral("Observación"), 200, false, false),
    });
    // Quantities and discounts typed into the lines are checked against
    // what their columns and the total hold, and the line is posted once
    // the value is in, so that the total follows at once.
    cxGrid1->SetCellCheck([this](int fila, const QString& campo, double& valor) { ValidarCelda(fila, campo, valor); });
    connect(cxGrid1, &TDataGrid::NumberEntered, this, [this] { zaq::Protegido(this, [this] { PostearLinea(); }); });

    // The header discount is rounded to its column, and refused when the lines would then give a
    // total that cannot be stored; the message names the box by its caption.
    dbceDescuento->SetCheck([this](double& valor) {
        valor = FImportes.DescuentoCabecera(valor);
        FImportes.TotalPedido(LineasTotal(), valor, FieldCaption(dbceDescuento));
    });
    // A change of the box is written to DESCUENTO and the total recomputed through
    // dbceDescuentoChange.
    connect(dbceDescuento, &TNumberEdit::valueChanged, this,
            [this] { zaq::Protegido(this, [this] { dbceDescuentoChange(dbceDescuento); }); });

    // A line whose article row has gone is still the order's line.
    QryPedidoArt->SetSQL(QStringList{
        QStringLiteral("select p.cantidad, p.precio_neto, p.precio_final, p.id_articulo, p.nombre_articulo, "
                       "a.codigo, p.descuento, p.tipo_facturacion"),
        QStringLiteral("from pedido_articulo p"),
        QStringLiteral("left join articulo a on (a.id_articulo = p.id_articulo)"),
        QStringLiteral("where (p.id_pedido = :i_id_pedido)"), QStringLiteral("order by p.id_pedido_articulo")});
    resize(860, 600);
}

TfrmABMPedidoCompleto::~TfrmABMPedidoCompleto() = default;

bool TfrmABMPedidoCompleto::DescuentosVisibles()
{
    // Discounts show only when the server ini's owner setting is "V".
    return configuracionServer->Propietario() == QLatin1String("V");
}

void TfrmABMPedidoCompleto::InicializarForm()
{
    QryPedidoArt->SetDatabase(&dmprincipal->IBD);
    QryPedidoArt->SetTransaction(&dmlectura->IBTRead);
    // Suspended until FormShow, so the lines loaded and the fields set here do not each recompute
    // the total.
    SuspenderEventos(true);
    TfrmABMComprobanteCompleto::InicializarForm();
    ConfigurarDescuentos();
    // Action 0 is a new order: it is numbered and given the defaults ABMPedido also uses. Any
    // other action loads its stored lines.
    if (FAccion == 0) {
        NumerarNuevo();
        FDataSet->FieldByName(QStringLiteral("FECHA_SOLICITADA")).SetAsDate(Today());
        FDataSet->FieldByName(QStringLiteral("ENVIADO")).SetAsString(QStringLiteral("N"));
        FDataSet->FieldByName(QStringLiteral("DESCUENTO")).SetAsInteger(0);
    } else {
        CargarLineas();
    }
    // Cells can be edited only in actions 0 and 1.
    cxGrid1->SetEditable(FAccion == 0 || FAccion == 1);
    MostrarTotal();
    MostrarDescuento();
    SetExitWithEscape(true);
}

void TfrmABMPedidoCompleto::FormShow(QObject* Sender)
{
    TfrmABMComprobanteCompleto::FormShow(Sender);
    SuspenderEventos(false);
}

void TfrmABMPedidoCompleto::FinalizarForm()
{
    TfrmABMComprobanteCompleto::FinalizarForm();
    QryPedidoArt->Close();
}

void TfrmABMPedidoCompleto::SoloLectura(bool flag)
{
    TfrmABMComprobanteCompleto::SoloLectura(flag);
    cxGrid1->SetEditable(!flag);
}

void TfrmABMPedidoCompleto::ConfigurarDescuentos()
{
    const bool visibles = DescuentosVisibles();
    Label7->setVisible(visibles);
    dbceDescuento->setVisible(visibles);
    TDataSetTableModel* m = cxGrid1->Model();
    cxGrid1->setColumnHidden(m->ColumnOfField(kDescuento), !visibles);
    cxGrid1->setColumnHidden(m->ColumnOfField(kTipoFacturacion), !visibles);
    // Without discounts, the width of the hidden columns goes to the name: 350 instead of 250.
    cxGrid1->setColumnWidth(m->ColumnOfField(kNombre), visibles ? 250 : 350);
}

void TfrmABMPedidoCompleto::SuspenderEventos(bool suspender)
{
    FEventosSuspendidos = suspender;
}

void TfrmABMPedidoCompleto::CargarLineas()
{
    QryPedidoArt->Close();
    QryPedidoArt->ParamByName(QStringLiteral("i_id_pedido"))
        .SetAsInteger(IdComprobante());
    QryPedidoArt->Open();
    // Each stored line becomes a TMem row, and posting it runs TMemBeforePost, so discounted
    // prices and line totals are derived as lines load; the header total is not recomputed because
    // events are suspended.
    for (; !QryPedidoArt->Eof(); QryPedidoArt->Next()) {
        TMem->Append();
        TMem->FieldByName(kNombre).SetValue(QryPedidoArt->FieldByName(QStringLiteral("NOMBRE_ARTICULO")).Value());
        // CODIGO comes from the left join and is NULL for an article no longer in ARTICULO.
        TMem->FieldByName(kCodigo).SetValue(QryPedidoArt->FieldByName(QStringLiteral("CODIGO")).Value());
        TMem->FieldByName(kCantidad).SetAsFloat(QryPedidoArt->FieldByName(QStringLiteral("CANTIDAD")).AsFloat());
        // DESCUENTO is exact: its number, not its scaled canonical value.
        const TField& descuento = QryPedidoArt->FieldByName(QStringLiteral("DESCUENTO"));
        // A NULL discount stays NULL in TMem; TMemBeforePost keeps it NULL and prices the line at
        // discount 0.
        if (descuento.IsNull())
            TMem->FieldByName(kDescuento).Clear();
        else
            TMem->FieldByName(kDescuento).SetAsFloat(descuento.AsFloat());
        TMem->FieldByName(kPrecioNeto).SetAsFloat(QryPedidoArt->FieldByName(QStringLiteral("PRECIO_NETO")).AsFloat());
        TMem->FieldByName(kPrecioFinal).SetAsFloat(QryPedidoArt->FieldByName(QStringLiteral("PRECIO_FINAL")).AsFloat());
        TMem->FieldByName(kIdArticulo).SetAsInteger(QryPedidoArt->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger());
        TMem->FieldByName(kTipoFacturacion)
            .SetValue(QryPedidoArt->FieldByName(QStringLiteral("TIPO_FACTURACION")).Value());
        TMem->Post();
    }
    QryPedidoArt->Close();
    // Leaves the first line current.
    TMem->First();
}

void TfrmABMPedidoCompleto::TMemBeforePost()
{
    // Quantity and discount as their columns keep them, so that the total is
    // worked out from what will be stored.
    const TLimitesComprobante& limites = FImportes.Limites();
    TField& descuento = TMem->FieldByName(kDescuento);
    // NULL reads as 0 through Numero; a NULL discount is not written back, while the prices use
    // the rounded 0.
    const double d = limites.Descuento.Round(Numero(descuento.Value()));
    if (!descuento.IsNull() && d != descuento.AsFloat())
        descuento.SetAsFloat(d);
    TField& cantidad = TMem->FieldByName(kCantidad);
    // When the quantity column's limits are known they round it; otherwise TCalculoPedido's own
    // rounding applies.
    const double redondeada = limites.Cantidad.Known ? limites.Cantidad.Round(cantidad.AsFloat())
                                                     : TCalculoPedido::RedondearCantidad(cantidad.AsFloat());
    // Written only when rounding changed it.
    if (redondeada != cantidad.AsFloat())
        cantidad.SetAsFloat(redondeada);
    const double final = TCalculoPedido::ConDescuento(TMem->FieldByName(kPrecioFinal).AsFloat(), d);
    TMem->FieldByName(kPrecioNetoConDescuento)
        .SetAsFloat(TCalculoPedido::ConDescuento(TMem->FieldByName(kPrecioNeto).AsFloat(), d));
    TMem->FieldByName(kPrecioFinalConDescuento).SetAsFloat(final);
    // For example, quantity 2 at a discounted final price of 15.5 gives a line total of 31.
    TMem->FieldByName(kTotal).SetAsFloat(redondeada * final);
}

void TfrmABMPedidoCompleto::TMemAfterPost()
{
    // Not recomputed while events are suspended (loading), nor when the order is only viewed or
    // deleted.
    if (!FEventosSuspendidos && (FAccion == 0 || FAccion == 1))
        CalcularTotal();
}

bool TfrmABMPedidoCompleto::EditandoCabecera() const
{
    // False when there is no editing data set.
    return FDataSet && (FDataSet->State() == TDataSetState::dsEdit || FDataSet->State() == TDataSetState::dsInsert);
}

double TfrmABMPedidoCompleto::DescuentoCabecera() const
{
    // An exact column: its canonical value is scaled, AsFloat is the number.
    const TField& descuento = FDataSet->FieldByName(QStringLiteral("DESCUENTO"));
    return descuento.IsNull() ? 0 : descuento.AsFloat();
}

void TfrmABMPedidoCompleto::ControlarLineas(const std::vector<TCalculoPedido::Linea>& lineas) const
{
    // Only a check: the returned total is dropped, and an Exception refuses the lines.
    FImportes.TotalPedido(lineas, DescuentoCabecera());
}

// The typed value is first fitted to its column, then put into a copy of the lines at that row,
// and the total is checked with the column's header in the message. For example, typing 3 into row
// 2's quantity checks the total with row 2 at 3. A row beyond the lines gets the column check
// only.
void TfrmABMPedidoCompleto::ValidarCelda(int fila, const QString& campo, double& valor)
{
    std::vector<TCalculoPedido::Linea> lineas = LineasTotal();
    const bool descuento = campo == kDescuento;
    valor = descuento ? FImportes.Descuento(valor) : FImportes.Cantidad(valor);
    if (fila >= 0 && static_cast<size_t>(fila) < lineas.size()) {
        TCalculoPedido::Linea& l = lineas[static_cast<size_t>(fila)];
        (descuento ? l.Descuento : l.Cantidad) = valor;
        TDataSetTableModel* m = cxGrid1->Model();
        FImportes.TotalPedido(lineas, DescuentoCabecera(),
                              m->headerData(m->ColumnOfField(campo), Qt::Horizontal).toString());
    }
}

void TfrmABMPedidoCompleto::CalcularTotal()
{
    // The total comes as an integer scaled by 10^4, so 123.45 arrives as 1234500.
    const qint64 total = FImportes.TotalPedido(LineasTotal(), DescuentoCabecera());
    TField& campo = FDataSet->FieldByName(QStringLiteral("TOTAL_FINAL"));
    // Assigned only when it changes: an untouched order stays unmodified.
    const bool igual = !campo.IsNull()
        && (campo.DataType() == TFieldType::ftBCD ? campo.Value().toLongLong() == Rescale(total, 4, campo.Scale())
                                                  : campo.AsScaled(4) == total);
    if (!igual)
        campo.SetAsScaled(total, 4);
    MostrarTotal();
}

void TfrmABMPedidoCompleto::MostrarTotal()
{
    const TField& total = FDataSet->FieldByName(QStringLiteral("TOTAL_FINAL"));
    // A NULL total shows as 0.
    dxdbceTotal->setText(FormatScaled(kMoneda, total.IsNull() ? 0 : total.AsScaled(4), 4));
}

void TfrmABMPedidoCompleto::MostrarDescuento()
{
    dbceDescuento->setValue(DescuentoCabecera());
}

void TfrmABMPedidoCompleto::dbceDescuentoChange(QObject*)
{
    // Acts only while the header is being edited or inserted; a viewed order ignores the box.
    if (!EditandoCabecera())
        return;
    // What was typed and not yet taken (the field checks it: its column, the
    // range 0 to 100 and the total it gives).
    if (!dbceDescuento->interpretText())
        return;
    TField& campo = FDataSet->FieldByName(QStringLiteral("DESCUENTO"));
    // Written only when NULL or different, so an unchanged value leaves the order unmodified.
    if (campo.IsNull() || dbceDescuento->value() != DescuentoCabecera())
        campo.SetAsFloat(dbceDescuento->value());
    // While events are suspended the total is not recomputed here.
    if (!FEventosSuspendidos)
        CalcularTotal();
}

void TfrmABMPedidoCompleto::AgregarLinea()
{
    // Checked before anything is appended, with the article's final cost price at quantity 1.
    if (!AdmiteLineaNueva(QryArticulo->FieldByName(QStringLiteral("PRECIO_COSTO_FINAL")).AsFloat()))
        return;
    TMem->Append();
    // A new line takes the article's short name and its cost prices, not its sale prices.
    TMem->FieldByName(kNombre).SetAsString(QryArticulo->FieldByName(QStringLiteral("NOMBRE_CORTO")).AsString());
    TMem->FieldByName(kCodigo).SetAsString(QryArticulo->FieldByName(QStringLiteral("CODIGO")).AsString());
    TMem->FieldByName(kCantidad).SetAsFloat(1);
    TMem->FieldByName(kDescuento).SetAsFloat(0);
    TMem->FieldByName(kPrecioNeto).SetAsFloat(QryArticulo->FieldByName(QStringLiteral("PRECIO_COSTO_NETO")).AsFloat());
    TMem->FieldByName(kPrecioFinal)
        .SetAsFloat(QryArticulo->FieldByName(QStringLiteral("PRECIO_COSTO_FINAL")).AsFloat());
    TMem->FieldByName(kIdArticulo).SetAsInteger(QryArticulo->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger());
    // Posting runs TMemBeforePost and TMemAfterPost, which give the line its total and update the
    // order's.
    TMem->Post();
}

void TfrmABMPedidoCompleto::GuardarLineas()
{
    // GuardarLineasEn sets the shared columns; this adds the order's discount and billing type,
    // and a NULL discount stays NULL.
    GuardarLineasEn(dmescritura->ibPedidoArticulo, [this](TIBDataSet& ds, int fila) {
        ds.FieldByName(QStringLiteral("DESCUENTO")).SetValue(ValorLinea(fila, kDescuento));
        ds.FieldByName(QStringLiteral("TIPO_FACTURACION")).SetValue(ValorLinea(fila, kTipoFacturacion));
    });
}
