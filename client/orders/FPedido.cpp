/*
 * Adds one catalogue article to an open order ("Ped") or quote ("Pre"). ExecuteModal reads the
 * article and turns away a missing one, or a withdrawn one for orders, before creating the form.
 * InicializarForm loads the rounding rules, the open documents and the article's name. On accept,
 * ValidarDialogo checks the required fields and asks whether to add to an existing line, and
 * ControlarTotal works out the document total with the new quantity so its errors appear before
 * anything is written. AceptarDialogo then runs GuardarArticulo, which updates or inserts the line
 * and recalculates the stored total in the write transaction, relying on FSumar and FIdLinea as
 * validation left them.
 */
#include "FPedido.h"

#include "ABMPedido.h"
#include "ABMPresupuesto.h"
#include "Exception.h"
#include "FieldCaption.h"
#include "FConsultaStock.h"
#include "IBQuery.h"
#include "MessageDlg.h"
#include "ModalResult.h"
#include "NumberEdit.h"
#include "Savepoint.h"
#include "TotalComprobante.h"
#include "TransactionGuard.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <optional>

namespace {

// Shared text, shown only when the dialog is asked for an order.
const QString kRetirado =
    QStringLiteral("El artículo seleccionado se encuentra dado de baja o excluido del catálogo.");

// The article's row, read in the read transaction (started here when idle).
struct Articulo {
    // Left false, with every other field at its default, when no catalogue row has the key.
    bool existe = false;
    QString nombreCorto, codigo;
    // True when either BAJA or EXCLUIR is 'S'; any other value counts as available.
    bool retirado = false;
    double costoNeto = 0, costoFinal = 0;
    // Index 0 to 3 holds price list 1 to 4.
    double pvNeto[4] = {}, pvFinal[4] = {};
};

Articulo leerArticulo(int id)
{
    Articulo a;
    TransactionGuard lectura(dmlectura->IBTRead);
    TIBQuery qry;
    qry.SetDatabase(&dmprincipal->IBD);
    qry.SetTransaction(&dmlectura->IBTRead);
    qry.SetSQL(QStringList{
        QStringLiteral("select a.nombre, a.nombre_corto, a.codigo, a.precio_costo_final, a.precio_costo_neto, "
                       "a.pv_final1, a.pv_final2, a.pv_final3, a.pv_neto1, a.pv_neto2, a.pv_neto3, "
                       "a.pv_final4, a.pv_neto4, a.baja, a.excluir"),
        QStringLiteral("from articulo a"), QStringLiteral("where (a.id_articulo = :i_id_articulo)")});
    qry.ParamByName(QStringLiteral("i_id_articulo")).SetAsInteger(id);
    qry.Open();
    // An unknown key returns the default Articulo, so callers test existe rather than catching an
    // error.
    if (qry.IsEmpty())
        return a;
    auto campo = [&qry](const QString& n) -> const TField& { return qry.FieldByName(n); };
    a.existe = true;
    a.nombreCorto = campo(QStringLiteral("NOMBRE_CORTO")).AsString();
    a.codigo = campo(QStringLiteral("CODIGO")).AsString();
    a.retirado = campo(QStringLiteral("BAJA")).AsString() == QLatin1String("S")
        || campo(QStringLiteral("EXCLUIR")).AsString() == QLatin1String("S");
    a.costoNeto = campo(QStringLiteral("PRECIO_COSTO_NETO")).AsFloat();
    a.costoFinal = campo(QStringLiteral("PRECIO_COSTO_FINAL")).AsFloat();
    // Example: i = 0 reads PV_NETO1 and PV_FINAL1 into slot 0.
    for (int i = 0; i < 4; ++i) {
        a.pvNeto[i] = campo(QStringLiteral("PV_NETO%1").arg(i + 1)).AsFloat();
        a.pvFinal[i] = campo(QStringLiteral("PV_FINAL%1").arg(i + 1)).AsFloat();
    }
    return a;
}

// The price list of a quote's LISTA_PRECIO: 0, 1 and 3 are lists 1, 2 and 4;
// any other value (2 included) is list 3.
int indiceLista(int listaPrecio)
{
    // The result indexes pvNeto and pvFinal directly, so it always lies between 0 and 3 and never
    // reads past the four prices.
    return (listaPrecio == 0 || listaPrecio == 1 || listaPrecio == 3) ? listaPrecio : 2;
}

// The prices of a new line of `documento`: the article's cost for an order,
// the price list of the quote (read in `transaccion`, its LISTA_PRECIO left
// in `lista`) for a quote.
void preciosLinea(const Articulo& a, bool pedido, TIBTransaction& transaccion, int documento, double& neto,
                  double& final, int& lista)
{
    // An order line always takes the cost prices and returns before touching lista, so for an
    // order the caller's variable keeps its earlier value.
    neto = a.costoNeto;
    final = a.costoFinal;
    if (pedido)
        return;
    TIBQuery presupuesto;
    presupuesto.SetDatabase(&dmprincipal->IBD);
    presupuesto.SetTransaction(&transaccion);
    presupuesto.SetSQL(QStringList{QStringLiteral("Select pr.lista_precio"), QStringLiteral("From presupuesto pr"),
                                   QStringLiteral("where (pr.id_presupuesto =  :i_id_presupuesto)")});
    presupuesto.ParamByName(QStringLiteral("i_id_presupuesto")).SetAsInteger(documento);
    presupuesto.Open();
    // A quote that is not found counts as LISTA_PRECIO 0, which gives price list 1.
    lista = presupuesto.IsEmpty() ? 0 : presupuesto.FieldByName(QStringLiteral("LISTA_PRECIO")).AsInteger();
    const int n = indiceLista(lista);
    neto = a.pvNeto[n];
    final = a.pvFinal[n];
}

} // namespace

TfrmPedido::TfrmPedido(QWidget* AOwner)
    : TfrmZaqDlgFormCatalogo(AOwner)
{
    setObjectName(QStringLiteral("frmPedido"));
    setWindowTitle(QStringLiteral("Agregar Artículo a"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(pDatos);
    auto* Label1 = new QLabel(QStringLiteral("Artículo"), pDatos);
    auto* Label2 = new QLabel(QStringLiteral("Código"), pDatos);
    auto* Label3 = new QLabel(QStringLiteral("* Cantidad"), pDatos);
    Label4 = new QLabel(pDatos);
    Label4->setObjectName(QStringLiteral("Label4"));

    // Read-only fields drawn in gray with no focus, so tabbing skips them and goes straight to the
    // quantity.
    auto soloLectura = [this](const char* nombre) {
        auto* e = new QLineEdit(pDatos);
        e->setObjectName(QString::fromLatin1(nombre));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        QPalette p = e->palette();
        p.setColor(QPalette::Text, Qt::gray);
        e->setPalette(p);
        return e;
    };
    dxeArticulo = soloLectura("dxeArticulo");
    dxeCodigo = soloLectura("dxeCodigo");

    dxceCantidad = new TNumberEdit(pDatos);
    dxceCantidad->setObjectName(QStringLiteral("dxceCantidad"));
    dxceCantidad->setDecimals(2);
    dxceCantidad->setDisplayFormat(QStringLiteral("0.00"));
    dxceCantidad->setValue(1);
    Label3->setBuddy(dxceCantidad);
    // What the line's CANTIDAD holds, rounded as it keeps it.
    dxceCantidad->SetCheck([this](double& valor) { valor = FImportes.Cantidad(valor); });

    dxlckbPedido = new QComboBox(pDatos);
    dxlckbPedido->setObjectName(QStringLiteral("dxlckbPedido"));
    dxlckbPedido->setMinimumWidth(260);

    AcConsultaStock = new QAction(QStringLiteral("Stock"), this);
    AcConsultaStock->setObjectName(QStringLiteral("AcConsultaStock"));
    AcConsultaStock->setToolTip(QStringLiteral("Consulta de stock OnLine"));
    acPedidoNuevo = new QAction(this);
    acPedidoNuevo->setObjectName(QStringLiteral("acPedidoNuevo"));
    // The shortcut lives on the window, and the action is added to the form, so Ctrl+Insert works
    // wherever focus is in the dialog.
    acPedidoNuevo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    acPedidoNuevo->setShortcutContext(Qt::WindowShortcut);
    acPedidoNuevo->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    addAction(acPedidoNuevo);

    ToolButton1 = new QToolButton(pDatos);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setDefaultAction(AcConsultaStock);
    ToolButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolButton2 = new QToolButton(pDatos);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setDefaultAction(acPedidoNuevo);

    grid->addWidget(Label1, 0, 0);
    grid->addWidget(dxeArticulo, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(dxeCodigo, 1, 1, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(dxceCantidad, 2, 1);
    grid->addWidget(ToolButton1, 2, 2, Qt::AlignLeft);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(dxlckbPedido, 3, 1);
    grid->addWidget(ToolButton2, 3, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    // The quantity is followed by the document combo in tab order.
    setTabOrder(dxceCantidad, dxlckbPedido);
    EnlazarManejador(AcConsultaStock, &QAction::triggered, &TfrmPedido::AcConsultaStockExecute);
    EnlazarManejador(acPedidoNuevo, &QAction::triggered, &TfrmPedido::acPedidoNuevoExecute);
    resize(460, 260);
}

void TfrmPedido::ExecuteModal(QWidget* AOwner, const QString& pTipo, int pId_Articulo)
{
    // The article is checked before the form is created, so a missing article never opens a
    // dialog.
    const Articulo a = leerArticulo(pId_Articulo);
    if (!a.existe) {
        MessageDlg(QStringLiteral("No hay un artículo seleccionado o el artículo no existe en el catálogo."),
                   mtInformation, mbOK);
        return;
    }
    // Only orders reject withdrawn articles; a quote can still take one.
    if (a.retirado && pTipo == QLatin1String("Ped")) {
        MessageDlg(kRetirado, mtInformation, mbOK);
        return;
    }
    auto* f = Crear<TfrmPedido>(AOwner);
    f->FTipo = pTipo;
    f->FId_Articulo = pId_Articulo;
    // Any pTipo other than "Pre" is captioned as an order.
    f->FCaption = pTipo == QLatin1String("Pre") ? QStringLiteral("Presupuesto") : QStringLiteral("Pedido");
    f->setWindowTitle(f->windowTitle() + QStringLiteral(" ") + f->FCaption);
    EjecutarModal(f, [f] { f->FValorRetorno = -1; });
}

void TfrmPedido::InicializarForm()
{
    TfrmZaqDlgFormCatalogo::InicializarForm();
    FSumar = false;
    {
        // The braces end the read guard as soon as the rounding rules are loaded, before
        // CargarComprobantes opens its own.
        TransactionGuard lectura(dmlectura->IBTRead);
        FImportes = ImportesComprobante(dmprincipal->IBD, dmlectura->IBTRead,
                                        EsPedido() ? QStringLiteral("pedido") : QStringLiteral("presupuesto"));
    }
    // FCaption was set by ExecuteModal, so this step relies on ExecuteModal having run first.
    Label4->setText(QStringLiteral("*") + FCaption);
    CargarComprobantes();
    // The article is read again here because ExecuteModal does not keep its copy.
    const Articulo a = leerArticulo(FId_Articulo);
    FNombreCorto = a.nombreCorto;
    dxeArticulo->setText(a.nombreCorto);
    dxeCodigo->setText(a.codigo);
    acPedidoNuevo->setToolTip(EsPedido() ? QStringLiteral("Crear un nuevo Pedido")
                                         : QStringLiteral("Crear un nuevo Presupuesto"));
    dxceCantidad->setFocus();
    dxceCantidad->selectAll();
}

void TfrmPedido::CargarComprobantes()
{
    // The open documents, read into the combo; the last (highest key) is
    // chosen.
    TransactionGuard lectura(dmlectura->IBTRead);
    TIBQuery qry;
    qry.SetDatabase(&dmprincipal->IBD);
    qry.SetTransaction(&dmlectura->IBTRead);
    if (EsPedido())
        qry.SetSQL(QStringList{QStringLiteral(" Select pd.id_pedido as identificador, pd.nombre "),
                               QStringLiteral(" From pedido pd "), QStringLiteral(" where (pd.estado = 'A') "),
                               QStringLiteral(" Order by 1 ")});
    else
        qry.SetSQL(QStringList{QStringLiteral(" Select pr.id_presupuesto as identificador, pr.nombre"),
                               QStringLiteral(" From presupuesto pr"), QStringLiteral(" where (pr.estado = 'A') "),
                               QStringLiteral(" Order by 1 ")});
    qry.Open();
    dxlckbPedido->clear();
    // Each item shows NOMBRE and carries IDENTIFICADOR as its data.
    for (qry.First(); !qry.Eof(); qry.Next())
        dxlckbPedido->addItem(qry.FieldByName(QStringLiteral("NOMBRE")).AsString(),
                              qry.FieldByName(QStringLiteral("IDENTIFICADOR")).AsInteger());
    // With no open documents, count() - 1 is -1, so nothing is selected and ComprobanteElegido
    // gives 0.
    dxlckbPedido->setCurrentIndex(dxlckbPedido->count() - 1);
}

int TfrmPedido::ComprobanteElegido() const
{
    // Returns 0 when nothing is selected; otherwise the key stored in the item.
    return dxlckbPedido->currentIndex() < 0 ? 0 : dxlckbPedido->currentData().toInt();
}

void TfrmPedido::SeleccionarComprobante(int id)
{
    const int i = dxlckbPedido->findData(id);
    // A key that is not in the list leaves the current choice alone.
    if (i >= 0)
        dxlckbPedido->setCurrentIndex(i);
}

void TfrmPedido::acPedidoNuevoExecute(QObject*)
{
    NuevoComprobante();
}

void TfrmPedido::NuevoComprobante()
{
    const int anterior = ComprobanteElegido();
    // The document editor runs modally here, and its result is read as the new document's key.
    const int nuevo = EsPedido() ? TfrmZaqDlgForm::ExecuteModal<TfrmABMPedido>(this).toInt()
                                 : TfrmZaqDlgForm::ExecuteModal<TfrmABMPresupuesto>(this).toInt();
    CargarComprobantes();
    // Example: cancelling the editor returns -1, so the previous document is selected again. If
    // the previous choice was 0, findData fails and the last document stays selected.
    SeleccionarComprobante(nuevo != -1 ? nuevo : anterior);
}

void TfrmPedido::AcConsultaStockExecute(QObject*)
{
    TfrmConsultaStock::ExecuteModal(this, FId_Articulo);
}

// Looks for a line of the chosen document with this article. It leaves that line's key in
// FIdLinea, or 0 when there is none, and reports whether one was found. If several lines match,
// the first row the query returns wins.
bool TfrmPedido::ArticuloExistente()
{
    TransactionGuard lectura(dmlectura->IBTRead);
    TIBQuery qry;
    qry.SetDatabase(&dmprincipal->IBD);
    qry.SetTransaction(&dmlectura->IBTRead);
    if (EsPedido())
        qry.SetSQL(QStringList{QStringLiteral(" select pa.id_pedido_articulo, pa.id_pedido, pa.id_articulo "),
                               QStringLiteral(" from pedido_articulo pa "),
                               QStringLiteral(" where (pa.id_pedido = :i_id) and (pa.id_articulo = :i_id_articulo) ")});
    else
        qry.SetSQL(QStringList{
            QStringLiteral(" select pa.id_presupuesto_articulo, pa.id_presupuesto, pa.id_articulo "),
            QStringLiteral(" from presupuesto_articulo pa "),
            QStringLiteral(" where (pa.id_presupuesto = :i_id) and (pa.id_articulo = :i_id_articulo) ")});
    qry.ParamByName(QStringLiteral("i_id")).SetAsInteger(ComprobanteElegido());
    qry.ParamByName(QStringLiteral("i_id_articulo")).SetAsInteger(FId_Articulo);
    qry.Open();
    FIdLinea = qry.IsEmpty() ? 0 : qry.Fields(0).AsInteger();
    return !qry.IsEmpty();
}

void TfrmPedido::ValidarDialogo()
{
    TfrmZaqDlgFormCatalogo::ValidarDialogo();
    // Every accept asks again: an earlier answer must not carry over.
    FSumar = false;
    FIdLinea = 0;
    // A zero quantity or an empty document choice is refused with the required-fields message.
    if (dxceCantidad->value() == 0 || dxlckbPedido->currentText().isEmpty()) {
        MessageDlg(QStringLiteral("Debe completar los campos que contienen *."), mtError, mbOK);
        Abort();
    }
    if (ArticuloExistente()) {
        // Answering yes makes the save add the quantity to line FIdLinea instead of inserting a
        // new line.
        FSumar = MessageDlg(QStringLiteral("El artículo ya se encuentra en el ") + FCaption + QStringLiteral(" ")
                                + QStringLiteral("¿Desea sumarlo al existente?"),
                            mtInformation, mbYes | mbNo)
            == mrYes;
        if (!FSumar)
            Abort();
    }
    // This runs last because the total depends on FSumar and FIdLinea, which are only settled
    // above.
    ControlarTotal();
}

void TfrmPedido::ControlarTotal()
{
    // The document's total with this quantity, worked out as the save will.
    TransactionGuard lectura(dmlectura->IBTRead);
    TIBDatabase& db = dmprincipal->IBD;
    const QString palabra = EsPedido() ? QStringLiteral("pedido") : QStringLiteral("presupuesto");
    const int documento = ComprobanteElegido();
    try {
        const TImportesComprobante& importes = FImportes;
        TComprobanteGuardado c = LeerComprobante(db, dmlectura->IBTRead, palabra, documento);
        const double cantidad = dxceCantidad->value();
        // The line is found by its key among the document's lines. Any result of -1, whether the
        // user is not adding to a line or the line has gone, is treated as a new line.
        const qsizetype existente = FSumar ? c.IdLineas.indexOf(FIdLinea) : -1;
        if (existente >= 0) {
            TCalculoPedido::Linea& l = c.Lineas[static_cast<size_t>(existente)];
            // Example: an existing line of 2.5 plus 1.25 becomes Cantidad(3.75), rounded as the
            // line keeps it.
            l.Cantidad = importes.Cantidad(l.Cantidad + cantidad);
        } else {
            double neto = 0, final = 0;
            // The new line is priced as GuardarArticulo will price it. For a quote, this also
            // overwrites FLista with the quote's LISTA_PRECIO.
            preciosLinea(leerArticulo(FId_Articulo), EsPedido(), dmlectura->IBTRead, documento, neto, final, FLista);
            c.Lineas.push_back({importes.Cantidad(cantidad), final, 0});
        }
        const QString campo = FieldCaption(dxceCantidad);
        // The total routines are called only for the checks they make, and their result is
        // discarded. Any Exception they throw is shown, focus returns to the quantity, and Abort
        // is called.
        if (EsPedido())
            importes.TotalPedido(c.Lineas, c.Descuento, campo);
        else
            importes.TotalPresupuesto(c.Lineas, campo);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
        dxceCantidad->setFocus();
        Abort();
    }
}

void TfrmPedido::AceptarDialogo()
{
    TfrmZaqDlgFormCatalogo::AceptarDialogo();
    try {
        GuardarArticulo();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("No se pudo agregar el artículo al ") + FCaption + QStringLiteral(".\n")
                       + QString::fromUtf8(e.what()),
                   mtError, mbOK);
    }
}

void TfrmPedido::GuardarArticulo()
{
    TIBTransaction& escritura = dmescritura->IBTWrite;
    TIBDatabase& db = dmprincipal->IBD;
    // Started() is false when the write transaction was already running. In that case a savepoint
    // bounds this add.
    TransactionGuard transaccion(escritura);
    // In a transaction someone else started, a failure undoes only this add.
    std::optional<Savepoint> punto;
    if (!transaccion.Started())
        punto.emplace(escritura, QStringLiteral("ARV_AGREGAR_ARTICULO"));
    const int documento = ComprobanteElegido();
    const double cantidad = dxceCantidad->value();
    // The prices as they are now, not as they were when the dialog opened.
    const Articulo a = leerArticulo(FId_Articulo);
    // The article can disappear between validation and save, and that case stops the save here.
    if (!a.existe)
        throw Exception(QStringLiteral("El artículo ya no existe en el catálogo."));

    TIBQuery qry;
    qry.SetDatabase(&db);
    qry.SetTransaction(&escritura);
    try {
        double neto = 0, final = 0;
        // The prices are worked out inside the write transaction, so a quote's LISTA_PRECIO is
        // read there too.
        preciosLinea(a, EsPedido(), escritura, documento, neto, final, FLista);
        const QString tabla = EsPedido() ? QStringLiteral("pedido") : QStringLiteral("presupuesto");
        if (FSumar) {
            // Adding to an existing line changes only its quantity; the line's prices and name
            // stay as they were.
            qry.SetSQL(QStringLiteral("update %1_articulo set cantidad = cantidad + :i_cantidad "
                                      "where (id_%1_articulo = :i_id)")
                           .arg(tabla));
            qry.ParamByName(QStringLiteral("i_id")).SetAsInteger(FIdLinea);
        } else {
            // An order line starts without discount.
            const bool pedido = EsPedido();
            // Example: tabla "pedido" gives table pedido_articulo, key id_pedido_articulo and
            // generator gen_id_pedido_articulo, with a descuento column set to 0. A quote gets no
            // discount column.
            qry.SetSQL(QStringLiteral("insert into %1_articulo (id_%1_articulo, id_%1, cantidad, id_articulo, "
                                      "precio_neto, precio_final, nombre_articulo%2) "
                                      "values (gen_id(gen_id_%1_articulo, 1), :i_id, :i_cantidad, :i_id_articulo, "
                                      ":i_neto, :i_final, :i_nombre%3)")
                           .arg(tabla, pedido ? QStringLiteral(", descuento") : QString(),
                                pedido ? QStringLiteral(", 0") : QString()));
            qry.ParamByName(QStringLiteral("i_id")).SetAsInteger(documento);
            qry.ParamByName(QStringLiteral("i_id_articulo")).SetAsInteger(FId_Articulo);
            qry.ParamByName(QStringLiteral("i_neto")).SetAsFloat(neto);
            qry.ParamByName(QStringLiteral("i_final")).SetAsFloat(final);
            qry.ParamByName(QStringLiteral("i_nombre")).SetAsString(a.nombreCorto);
        }
        // The quantity is sent as a scaled value with two decimals, the same precision the
        // quantity editor shows.
        qry.ParamByName(QStringLiteral("i_cantidad")).SetAsScaled(ScaledFromDouble(cantidad, 2), 2);
        qry.ExecSQL();
        // An update whose line was deleted after validation touches 0 rows and is turned into an
        // error here.
        if (qry.RowsAffected() != 1)
            throw Exception(QStringLiteral("La línea del %1 ya no existe.").arg(tabla));
        // The stored total is recalculated in the same transaction, so the line and the total are
        // committed or undone together.
        if (EsPedido())
            RecalcularTotalPedido(db, escritura, documento);
        else
            RecalcularTotalPresupuesto(db, escritura, documento);
        if (punto)
            punto->Release();
        transaccion.Commit();
    } catch (...) {
        if (punto)
            punto->Rollback();
        transaccion.Rollback();
        throw;
    }
}
