/*
 * Implements the editor that orders and quotes share: the header sits in the editing data set
 * FDataSet and the lines in the memory table TMem shown in cxGrid1. Reads go through dmlectura's
 * read transaction and writes through dmescritura's write transaction. On accept, EjecutarAccion
 * posts the pending line, refuses a storing action with no lines and recomputes the total. An
 * insert then reserves a number and lets the base insert the header, and DespuesDeAgregar writes
 * the lines. An edit deletes every stored line with QryEliminar and writes TMem's rows again
 * through GuardarLineasEn. Each change to the lines is tried on a copy through ControlarLineas and
 * Admitido before TMem is touched.
 */
#include "ABMComprobanteCompleto.h"

#include "DataGrid.h"
#include "Exception.h"
#include "IBDataSet.h"
#include "IBQuery.h"
#include "MemoryData.h"
#include "MessageDlg.h"
#include "PedidoPresupuesto.h"
#include "SalidaControl.h"
#include "SeleccionarArticuloXCodigo.h"
#include "TotalComprobante.h"
#include "TeclaControl.h"
#include "TransactionGuard.h"
#include "ZaqPlataforma.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "Clock.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateEdit>
#include <QMenu>
#include <QToolBar>

namespace {

const QString& kIdArticulo = CampoLinea::IdArticulo;
const QString& kCantidad = CampoLinea::Cantidad;

} // namespace

// A column with a format is right-aligned. For example, Cantidad with "0.00" is right-aligned,
// while Codigo has no format, keeps the default alignment and is shown whole.
TGridColumn TfrmABMComprobanteCompleto::ColumnaLinea(const QString& campo, const QString& titulo, int ancho,
                                                     bool visible, bool soloLectura, const QString& formato)
{
    TGridColumn c{campo, titulo, ancho};
    c.Visible = visible;
    c.ReadOnly = soloLectura;
    c.DisplayFormat = formato;
    if (!formato.isEmpty())
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The article's name takes what the amounts leave of the grid; its code
    // shows whole.
    c.Elastic = campo == CampoLinea::Nombre;
    c.Whole = campo == CampoLinea::Codigo;
    return c;
}

TfrmABMComprobanteCompleto::TfrmABMComprobanteCompleto(int tabla, const QString& palabra, const QString& campoClave,
                                                       QWidget* AOwner)
    : TfrmZaqDlgABMDSIBFormCatalogo(AOwner),
      TMem(std::make_unique<TMemoryData>()),
      QryArticulo(std::make_unique<TIBQuery>()),
      QryEliminar(std::make_unique<TIBQuery>()),
      FNumeracion(tabla),
      FPalabra(palabra),
      FCampoClave(campoClave)
{
    // The line fields both editors have, first in TMem; each editor adds its own after them.
    TMem->AddFieldDef(CampoLinea::Nombre, TFieldType::ftString, 200);
    TMem->AddFieldDef(CampoLinea::Codigo, TFieldType::ftString, 50);
    TMem->AddFieldDef(CampoLinea::Cantidad, TFieldType::ftFloat);
    TMem->AddFieldDef(CampoLinea::PrecioNeto, TFieldType::ftFloat);
    TMem->AddFieldDef(CampoLinea::PrecioFinal, TFieldType::ftFloat);
    TMem->AddFieldDef(CampoLinea::IdArticulo, TFieldType::ftInteger);
    TMem->AddFieldDef(CampoLinea::Total, TFieldType::ftFloat);

    // The lines: grid in the client area, the line actions on the right.
    auto* pLineas = new QWidget(centralWidget());
    pLineas->setObjectName(QStringLiteral("pLineas"));
    auto* layLineas = new QHBoxLayout(pLineas);
    layLineas->setContentsMargins(8, 0, 8, 0);
    cxGrid1 = new TDataGrid(pLineas);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ToolBar1 = new QToolBar(pLineas);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setOrientation(Qt::Vertical);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layLineas->addWidget(cxGrid1, 1);
    layLineas->addWidget(ToolBar1);
    auto* centro = static_cast<QBoxLayout*>(centralWidget()->layout());
    // The lines panel goes right after pDatos in the central layout, with stretch 1 so it takes
    // the spare height; the cast requires the central widget's layout to be a box layout.
    centro->insertWidget(centro->indexOf(pDatos) + 1, pLineas, 1);

    AcInsertarArticulo = new QAction(QStringLiteral("Insertar Artículo"), this);
    AcInsertarArticulo->setObjectName(QStringLiteral("AcInsertarArticulo"));
    AcInsertarArticulo->setToolTip(QStringLiteral("Inserta un artículo en la grilla"));
    AcInsertarArticulo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    acEliminarArticulo = new QAction(QStringLiteral("Eliminar Artículo"), this);
    acEliminarArticulo->setObjectName(QStringLiteral("acEliminarArticulo"));
    acEliminarArticulo->setToolTip(QStringLiteral("Elimina el registro de la grilla"));
    acEliminarArticulo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Each action is added to the window as well as the toolbar, and with a window shortcut
    // context its Ctrl+Insert or Ctrl+Delete works wherever focus is in the window.
    for (QAction* a : {AcInsertarArticulo, acEliminarArticulo}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        ToolBar1->addAction(a);
        if (QWidget* b = ToolBar1->widgetForAction(a))
            b->setMinimumSize(83, 36);
    }
    pOpciones = new QMenu(this);
    pOpciones->addAction(AcInsertarArticulo);
    pOpciones->addAction(acEliminarArticulo);
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in viewport coordinates and is mapped to the screen before the menu pops
    // up.
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pOpciones->popup(cxGrid1->viewport()->mapToGlobal(p)); });
    EnlazarManejador(AcInsertarArticulo, &QAction::triggered, &TfrmABMComprobanteCompleto::AcInsertarArticuloExecute);
    EnlazarManejador(acEliminarArticulo, &QAction::triggered, &TfrmABMComprobanteCompleto::acEliminarArticuloExecute);

    // Enter on the grid goes to dxdbListaKeyDown, and leaving the grid posts any pending line so
    // that no edit is left open when focus moves to the header.
    TTeclaControl::Enlazar(cxGrid1, [this](int& key, Qt::KeyboardModifiers) { dxdbListaKeyDown(key); });
    TSalidaControl::Enlazar(cxGrid1, [this] { dxdbListaExit(cxGrid1); });

    QryArticulo->SetSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from ARTICULO a"),
                                    QStringLiteral("where (a.id_articulo = :i_id_articulo)")});
    // For example, palabra "pedido" gives "delete from pedido_articulo pa where (pa.id_pedido =
    // :i_id)", so `palabra` must name both the lines table and its key column.
    const QString tablaLineas = palabra + QStringLiteral("_articulo");
    QryEliminar->SetSQL(QStringList{QStringLiteral("delete"), QStringLiteral("from %1 pa").arg(tablaLineas),
                                    QStringLiteral("where (pa.id_%1 = :i_id)").arg(palabra)});
}

TfrmABMComprobanteCompleto::~TfrmABMComprobanteCompleto()
{
    // TMem, a member, is destroyed when this body ends, before the base destroys the grid as a
    // child widget, so the grid must stop pointing at it here.
    cxGrid1->SetDataSet(nullptr);
}

void TfrmABMComprobanteCompleto::EnlazarFechaEmision(QDateEdit* fecha)
{
    dxdbdeFechaEmision = fecha;
    TSalidaControl::Enlazar(dxdbdeFechaEmision, [this] { dxdbdeFechaEmisionExit(dxdbdeFechaEmision); });
}

void TfrmABMComprobanteCompleto::InicializarForm()
{
    // Article reads use the shared read transaction; the delete of the lines runs in dmescritura's
    // write transaction together with the rest of the save.
    QryArticulo->SetDatabase(&dmprincipal->IBD);
    QryArticulo->SetTransaction(&dmlectura->IBTRead);
    QryEliminar->SetDatabase(&dmprincipal->IBD);
    QryEliminar->SetTransaction(&dmescritura->IBTWrite);
    {
        // The column limits are read once per opening, inside a scope that holds the read
        // transaction, and stay in FImportes for every later check.
        TransactionGuard lectura(dmlectura->IBTRead);
        FImportes = ImportesComprobante(dmprincipal->IBD, dmlectura->IBTRead, FPalabra);
    }
    TfrmZaqDlgABMDSIBFormCatalogo::InicializarForm();
    // Closing drops the lines of any previous use, so Open starts TMem empty with the encoding set
    // just before.
    TMem->Close();
    // The lines hold only text the catalog can store: a cell refuses the rest as it is typed.
    TMem->SetEncoding(dmprincipal->IBD.Encoding());
    TMem->Open();
}

// The number is only read here, to be shown; ReservarNumero takes the real number on save and may
// change it.
void TfrmABMComprobanteCompleto::NumerarNuevo()
{
    {
        TransactionGuard lectura(dmlectura->IBTRead);
        FNumeracion.Leer(dmprincipal->IBD, dmlectura->IBTRead);
    }
    FDataSet->FieldByName(QStringLiteral("NUMERO")).SetAsString(FNumeracion.Numero());
    FDataSet->FieldByName(QStringLiteral("NOMBRE")).SetAsString(FNumeracion.NombrePorDefecto());
    FDataSet->FieldByName(QStringLiteral("FECHA_EMISION")).SetAsDate(Today());
}

void TfrmABMComprobanteCompleto::FinalizarForm()
{
    TfrmZaqDlgABMDSIBFormCatalogo::FinalizarForm();
    QryArticulo->Close();
    TMem->Close();
}

void TfrmABMComprobanteCompleto::SoloLectura(bool flag)
{
    TfrmZaqDlgABMDSIBFormCatalogo::SoloLectura(flag);
    AcInsertarArticulo->setEnabled(!flag);
    acEliminarArticulo->setEnabled(!flag);
}

void TfrmABMComprobanteCompleto::LocalizarItem(int id)
{
    // When the editing set is a query, its key parameter selects this document before the base
    // locates it.
    if (auto* documento = qobject_cast<TIBQuery*>(FDataSet))
        documento->ParamByName(FCampoClave).SetAsInteger(id);
    TfrmZaqDlgABMDSIBFormCatalogo::LocalizarItem(id);
    // Editing an empty result would start a new document instead.
    if (FDataSet->IsEmpty())
        throw Exception(QStringLiteral("El %1 ya no existe.").arg(FPalabra));
}

int TfrmABMComprobanteCompleto::IdComprobante() const
{
    return FDataSet->FieldByName(FCampoClave).AsInteger();
}

void TfrmABMComprobanteCompleto::PostearLinea()
{
    // A browse state is left alone, so this can be called before any step that reads every row.
    if (TMem->Active() && (TMem->State() == TDataSetState::dsEdit || TMem->State() == TDataSetState::dsInsert))
        TMem->Post();
}

void TfrmABMComprobanteCompleto::SeleccionarArticulo()
{
    // A cell still being edited is posted first, so the duplicate check and the total see its
    // value.
    PostearLinea();
    const int id = TfrmSeleccionarArticuloXCodigo::ExecuteModal(this);
    // -1 means the picker was cancelled; a repeated article is refused with the message
    // ArticuloRepetido shows.
    if (id == -1 || ArticuloRepetido(id))
        return;
    QryArticulo->Close();
    QryArticulo->ParamByName(QStringLiteral("i_id_articulo")).SetAsInteger(id);
    QryArticulo->Open();
    // An article that is no longer in ARTICULO adds nothing.
    if (QryArticulo->IsEmpty())
        return;
    AgregarLinea();
    // RecNo counts from 1, so the new line's record 4 is model row 3; the cursor goes to its
    // quantity cell, ready for typing.
    const QModelIndex celda =
        cxGrid1->Model()->index(TMem->RecNo() - 1, cxGrid1->Model()->ColumnOfField(kCantidad));
    cxGrid1->setCurrentIndex(celda);
    cxGrid1->setFocus();
}

bool TfrmABMComprobanteCompleto::ArticuloRepetido(int idArticulo)
{
    if (TMem->IsEmpty() || !TMem->Locate(kIdArticulo, idArticulo))
        return false;
    MessageDlg(QStringLiteral("El artículo ya se encuentra en el %1").arg(FPalabra), mtInformation, mbOK);
    return true;
}

void TfrmABMComprobanteCompleto::EliminarLinea()
{
    if (TMem->IsEmpty())
        return;
    // Without a line of negative quantity the total may grow past its column.
    std::vector<TCalculoPedido::Linea> lineas = LineasTotal();
    // The current line is taken out of a copy (record 3 is index 2) and that copy is checked, so a
    // refusal leaves TMem as it was.
    lineas.erase(lineas.begin() + (TMem->RecNo() - 1));
    if (!Admitido([&] { ControlarLineas(lineas); }))
        return;
    TMem->Delete();
    CalcularTotal();
}

std::vector<TCalculoPedido::Linea> TfrmABMComprobanteCompleto::LineasTotal() const
{
    // Column indexes are found once and each row is read by index through RowValue rather than by
    // walking TMem.
    const int cCantidad = TMem->FieldByName(kCantidad).Index();
    const int cFinal = TMem->FieldByName(CampoLinea::PrecioFinal).Index();
    // An editor whose TMem has no Descuento field gets discount 0 on every line.
    const TField* descuento = TMem->FindField(QStringLiteral("Descuento"));
    std::vector<TCalculoPedido::Linea> lineas;
    for (int r = 0; r < TMem->RecordCount(); ++r)
        lineas.push_back({Numero(TMem->RowValue(r, cCantidad)), Numero(TMem->RowValue(r, cFinal)),
                          descuento ? Numero(TMem->RowValue(r, descuento->Index())) : 0.0});
    return lineas;
}

bool TfrmABMComprobanteCompleto::AdmiteLineaNueva(double precioFinal) const
{
    std::vector<TCalculoPedido::Linea> lineas = LineasTotal();
    // The candidate line has quantity 1 and no discount, the values a freshly picked line gets.
    lineas.push_back({1, precioFinal, 0});
    return Admitido([&] { ControlarLineas(lineas); });
}

// Only Exception is caught; any other exception type passes on to the caller.
bool TfrmABMComprobanteCompleto::Admitido(const std::function<void()>& control)
{
    try {
        control();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
    return true;
}

void TfrmABMComprobanteCompleto::AcInsertarArticuloExecute(QObject*)
{
    SeleccionarArticulo();
}

void TfrmABMComprobanteCompleto::acEliminarArticuloExecute(QObject*)
{
    EliminarLinea();
}

void TfrmABMComprobanteCompleto::dxdbdeFechaEmisionExit(QObject*)
{
    ControlarFechaEmision(dxdbdeFechaEmision);
}

void TfrmABMComprobanteCompleto::dxdbListaExit(QObject*)
{
    PostearLinea();
}

void TfrmABMComprobanteCompleto::dxdbListaKeyDown(int& Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    // Enter in a cell's editor reaches the grid too: it only confirms the cell.
    const auto editores = cxGrid1->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* editor : editores)
        if (editor->isVisible())
            return;
    // Key is zeroed so that the grid does not handle Enter too; Enter then posts a pending line,
    // or in actions 0 and 1 with nothing pending opens the picker.
    Key = 0;
    if (TMem->State() == TDataSetState::dsEdit || TMem->State() == TDataSetState::dsInsert)
        TMem->Post();
    else if (FAccion == 0 || FAccion == 1)
        SeleccionarArticulo();
}

void TfrmABMComprobanteCompleto::EjecutarAccion()
{
    // Posting first makes the last typed line count for the empty check and for the total.
    PostearLinea();
    // A document needs lines to be stored; deleting or viewing one without
    // lines is allowed.
    if (TMem->IsEmpty() && (FAccion == 0 || FAccion == 1)) {
        MessageDlg(QStringLiteral("No se puede insertar un comprobante sin items."), mtInformation, mbOK);
        Abort();
    }
    // The header is stored with the total of the lines stored with it.
    if (FAccion == 0 || FAccion == 1)
        CalcularTotal();
    TfrmZaqDlgABMDSIBFormCatalogo::EjecutarAccion();
}

void TfrmABMComprobanteCompleto::Insertar()
{
    // A new document is stored with ESTADO "A", and its number is reserved just before the base
    // inserts the header.
    FDataSet->FieldByName(QStringLiteral("ESTADO")).SetAsString(QStringLiteral("A"));
    ReservarNumero();
    TfrmZaqDlgABMDSIBFormCatalogo::Insertar();
}

void TfrmABMComprobanteCompleto::ReservarNumero()
{
    TField& numero = FDataSet->FieldByName(QStringLiteral("NUMERO"));
    TField& nombre = FDataSet->FieldByName(QStringLiteral("NOMBRE"));
    // The name is compared with the default name for the shown number, so a name the user typed is
    // kept. For example, shown number 15 reserved as 16: a default name for 15 becomes the default
    // for 16, a typed one stays.
    const bool nombrePorDefecto =
        nombre.AsString() == TNumeracionComprobante::NombreDocumento(FNumeracion.Tabla(), numero.AsString());
    // The number is reserved with Set_NroComprobante inside the save's transaction.
    FNumeracion.Reservar(dmprincipal->IBD, Transaccion(), dmescritura->Set_NroComprobante);
    // The number shown may have been taken meanwhile; the default name
    // follows the number.
    numero.SetAsString(FNumeracion.Numero());
    if (nombrePorDefecto)
        nombre.SetAsString(FNumeracion.NombrePorDefecto());
}

void TfrmABMComprobanteCompleto::DespuesDeAgregar()
{
    TfrmZaqDlgABMDSIBFormCatalogo::DespuesDeAgregar();
    // The lines are written after the base step, so IdComprobante already gives them the new
    // header's key.
    GuardarLineas();
}

void TfrmABMComprobanteCompleto::GuardarCambios()
{
    // Every stored line of the document is deleted and TMem's rows are written again before the
    // header; the base called is TfrmZaqDlgABMDSForm's GuardarCambios.
    BorrarLineas();
    GuardarLineas();
    TfrmZaqDlgABMDSForm::GuardarCambios();
}

// If lines were written, EscritoPorIntentoCortado checks them for this key and a true answer
// settles it. Otherwise the base decides, and is told that something was written whenever lines
// were.
std::optional<bool> TfrmABMComprobanteCompleto::CambioGuardado(int clave, bool registroEscrito)
{
    if (FLineasEscritas && EscritoPorIntentoCortado(*FLineasEscritas, FCampoClave, clave))
        return true;
    // Lines written and not stored: nothing of the attempt went in.
    return TfrmZaqDlgABMDSIBFormCatalogo::CambioGuardado(clave, registroEscrito || FLineasEscritas != nullptr);
}

void TfrmABMComprobanteCompleto::BorrarLineas()
{
    // Cleared before the delete, so from here on the mark reflects only lines written by this
    // save.
    FLineasEscritas = nullptr;
    QryEliminar->ParamByName(QStringLiteral("i_id")).SetAsInteger(IdComprobante());
    QryEliminar->ExecSQL();
}

QVariant TfrmABMComprobanteCompleto::ValorLinea(int fila, const QString& campo) const
{
    return TMem->RowValue(fila, TMem->FieldByName(campo).Index());
}

void TfrmABMComprobanteCompleto::GuardarLineasEn(TIBDataSet& ds,
                                                 const std::function<void(TIBDataSet& ds, int fila)>& ademas)
{
    const int id = IdComprobante();
    auto numero = [this](int fila, const QString& campo) { return Numero(ValorLinea(fila, campo)); };
    try {
        ds.Close();
        // Parameter -1 is meant to match no stored line, which gives an empty set to append to;
        // for "pedido" the parameter is ID_PEDIDO_ARTICULO.
        ds.ParamByName(QStringLiteral("ID_%1_ARTICULO").arg(FPalabra.toUpper())).SetAsInteger(-1);
        ds.Open();
        for (int r = 0; r < TMem->RecordCount(); ++r) {
            ds.Append();
            ds.FieldByName(FCampoClave).SetAsInteger(id);
            ds.FieldByName(QStringLiteral("ID_ARTICULO")).SetValue(ValorLinea(r, kIdArticulo));
            ds.FieldByName(QStringLiteral("NOMBRE_ARTICULO")).SetValue(ValorLinea(r, CampoLinea::Nombre));
            ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(numero(r, kCantidad));
            ds.FieldByName(QStringLiteral("PRECIO_NETO")).SetAsFloat(numero(r, CampoLinea::PrecioNeto));
            ds.FieldByName(QStringLiteral("PRECIO_FINAL")).SetAsFloat(numero(r, CampoLinea::PrecioFinal));
            if (ademas)
                ademas(ds, r);
            ds.Post();
            // Set after each post, so it is non-null as soon as one line reached the database in
            // this attempt, and stays as it was when TMem has no rows.
            FLineasEscritas = &ds;
        }
    } catch (...) {
        // A half-filled appended row is cancelled so that the data set is not left in insert
        // state, and the error is rethrown so that the save fails.
        if (ds.Active() && ds.State() == TDataSetState::dsInsert)
            ds.Cancel();
        throw;
    }
}
