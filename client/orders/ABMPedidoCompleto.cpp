#include "ABMPedidoCompleto.h"

#include "Clases.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "FuncionesCalculo.h"
#include "Guarded.h"
#include "IBDataSet.h"
#include "IBQuery.h"
#include "MemoryData.h"
#include "MessageDlg.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QToolBar>

namespace {

const QString kNombre = QStringLiteral("Nombre");
const QString kCodigo = QStringLiteral("Codigo");
const QString kCantidad = QStringLiteral("Cantidad");
const QString kPrecioNeto = QStringLiteral("PrecioNeto");
const QString kPrecioFinal = QStringLiteral("PrecioFinal");
const QString kIdArticulo = QStringLiteral("Id_Articulo");
const QString kTotal = QStringLiteral("Total");
const QString kDescuento = QStringLiteral("Descuento");
const QString kTipoFacturacion = QStringLiteral("Tipo_Facturacion");
const QString kPrecioNetoConDescuento = QStringLiteral("PrecioNetoConDescuento");
const QString kPrecioFinalConDescuento = QStringLiteral("PrecioFinalConDescuento");
const QString kMoneda = QStringLiteral("$ ,0.00;-$ ,0.00");

double Numero(const QVariant& v)
{
    return v.isValid() ? v.toDouble() : 0.0;
}

// The editor of a numeric cell: a '.' typed goes through the window's key
// press step (which makes it the decimal separator).
class TEditorNumerico : public QLineEdit {
public:
    TEditorNumerico(QWidget* parent, std::function<void(QChar&)> teclaPulsada)
        : QLineEdit(parent), m_teclaPulsada(std::move(teclaPulsada))
    {
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->text().size() == 1 && m_teclaPulsada) {
            QChar tecla = event->text().at(0);
            const QChar original = tecla;
            m_teclaPulsada(tecla);
            if (tecla != original) {
                if (!tecla.isNull())
                    insert(QString(tecla));
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<void(QChar&)> m_teclaPulsada;
};

// The numeric cells of the lines (quantity, discount): typed as text with the
// decimal separator, checked before they are written, and the line posted
// once the value is in, so that the total follows at once.
class TDelegadoNumerico : public QStyledItemDelegate {
public:
    std::function<void(QChar&)> teclaPulsada;
    // May change the value; answers false (after telling the user) to refuse it.
    std::function<bool(const QString& campo, double& valor)> validar;
    std::function<void()> confirmar;

    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new TEditorNumerico(parent, teclaPulsada);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        static_cast<QLineEdit*>(editor)->setText(v.isValid() ? FloatToStr(v.toDouble()) : QString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // A message box shown here takes the focus from the editor, which
        // would commit it a second time.
        if (m_enCurso)
            return;
        m_enCurso = true;
        RunGuarded([&] {
            const QString texto = static_cast<QLineEdit*>(editor)->text().trimmed();
            double valor = 0;
            if (!texto.isEmpty() && !TryStrToFloat(texto, valor)) {
                MessageDlg(QStringLiteral("El valor ingresado no es un número válido."), mtError, mbOK);
                return;
            }
            const QString campo = index.data(TDataSetTableModel::FieldNameRole).toString();
            if (validar && !validar(campo, valor))
                return;
            model->setData(index, valor, Qt::EditRole);
            if (confirmar)
                confirmar();
        });
        m_enCurso = false;
    }

private:
    mutable bool m_enCurso = false;
};

} // namespace

TfrmABMPedidoCompleto::TfrmABMPedidoCompleto(QWidget* AOwner)
    : TfrmZaqDlgABMDSIBFormCatalogo(AOwner),
      TMem(std::make_unique<TMemoryData>()),
      QryArticulo(std::make_unique<TIBQuery>()),
      QryPedidoArt(std::make_unique<TIBQuery>()),
      QryEliminar(std::make_unique<TIBQuery>())
{
    Ui::TfrmABMPedidoCompleto ui;
    ui.setupUi(pDatos);
    setObjectName(QStringLiteral("frmABMPedidoCompleto"));
    setWindowTitle(QStringLiteral("Pedido"));
    dxdbeNumero = ui.dxdbeNumero;
    dxdbeNombre = ui.dxdbeNombre;
    dxdbmDescripcion = ui.dxdbmDescripcion;
    dxdbdeFechaEmision = ui.dxdbdeFechaEmision;
    dxdbdeFechaSolicitud = ui.dxdbdeFechaSolicitud;
    dxdbceTotal = ui.dxdbceTotal;
    Label7 = ui.Label7;
    dbceDescuento = ui.dbceDescuento;
    Label7->hide();
    dbceDescuento->hide();
    LimitarLongitud(dxdbmDescripcion, 500);

    Enlace.Bind(dxdbeNumero, QStringLiteral("NUMERO"));
    Enlace.Bind(dxdbeNombre, QStringLiteral("NOMBRE"));
    Enlace.Bind(dxdbmDescripcion, QStringLiteral("DESCRIPCION"));
    Enlace.Bind(dxdbdeFechaEmision, QStringLiteral("FECHA_EMISION"));
    Enlace.Bind(dxdbdeFechaSolicitud, QStringLiteral("FECHA_SOLICITADA"));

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
    centro->insertWidget(centro->indexOf(pDatos) + 1, pLineas, 1);

    AcInsertarArticulo = new QAction(QStringLiteral("Insertar Artículo"), this);
    AcInsertarArticulo->setObjectName(QStringLiteral("AcInsertarArticulo"));
    AcInsertarArticulo->setToolTip(QStringLiteral("Inserta un artículo en la grilla"));
    AcInsertarArticulo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    acEliminarArticulo = new QAction(QStringLiteral("Eliminar Artículo"), this);
    acEliminarArticulo->setObjectName(QStringLiteral("acEliminarArticulo"));
    acEliminarArticulo->setToolTip(QStringLiteral("Elimina el registro de la grilla"));
    acEliminarArticulo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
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
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pOpciones->popup(cxGrid1->viewport()->mapToGlobal(p)); });
    EnlazarManejador(AcInsertarArticulo, &QAction::triggered, &TfrmABMPedidoCompleto::AcInsertarArticuloExecute);
    EnlazarManejador(acEliminarArticulo, &QAction::triggered, &TfrmABMPedidoCompleto::acEliminarArticuloExecute);

    // The memory table of the lines.
    TMem->AddFieldDef(kNombre, TFieldType::ftString, 200);
    TMem->AddFieldDef(kCodigo, TFieldType::ftString, 50);
    TMem->AddFieldDef(kCantidad, TFieldType::ftFloat);
    TMem->AddFieldDef(kPrecioNeto, TFieldType::ftFloat);
    TMem->AddFieldDef(kPrecioFinal, TFieldType::ftFloat);
    TMem->AddFieldDef(kIdArticulo, TFieldType::ftInteger);
    TMem->AddFieldDef(kTotal, TFieldType::ftFloat);
    TMem->AddFieldDef(kDescuento, TFieldType::ftFloat);
    TMem->AddFieldDef(kTipoFacturacion, TFieldType::ftString, 100);
    TMem->AddFieldDef(kPrecioNetoConDescuento, TFieldType::ftFloat);
    TMem->AddFieldDef(kPrecioFinalConDescuento, TFieldType::ftFloat);
    TMem->BeforePost = [this](TDataSet&) { TMemBeforePost(); };
    TMem->AfterPost = [this](TDataSet&) { TMemAfterPost(); };

    auto columna = [](const QString& campo, const QString& titulo, int ancho, bool visible, bool soloLectura,
                      const QString& formato = {}) {
        TGridColumn c{campo, titulo, ancho};
        c.Visible = visible;
        c.ReadOnly = soloLectura;
        c.DisplayFormat = formato;
        if (!formato.isEmpty())
            c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        return c;
    };
    cxGrid1->SetDataSet(TMem.get());
    cxGrid1->SetColumns({
        columna(kCodigo, QStringLiteral("Código"), 70, true, true),
        columna(kNombre, kNombre, 350, true, true),
        columna(kCantidad, kCantidad, 60, true, false, QStringLiteral("0.00")),
        columna(kDescuento, kDescuento, 70, false, false, QStringLiteral("0.00")),
        columna(kPrecioNeto, QStringLiteral("P. Neto"), 60, false, true, QStringLiteral("0.0000;-0.0000")),
        columna(kPrecioFinal, QStringLiteral("P. Final"), 60, false, true, QStringLiteral("0.0000;-0.0000")),
        // Wide enough for a price in the thousands with its separators.
        columna(kPrecioNetoConDescuento, QStringLiteral("P. Neto"), 95, true, true, kMoneda),
        columna(kPrecioFinalConDescuento, QStringLiteral("P. Final"), 95, true, true, kMoneda),
        columna(kIdArticulo, kIdArticulo, -1, false, true),
        columna(kTotal, kTotal, 120, true, true, kMoneda),
        columna(kTipoFacturacion, QStringLiteral("Observación"), 200, false, false),
    });
    auto* delegado = new TDelegadoNumerico(cxGrid1);
    delegado->teclaPulsada = [this](QChar& k) { dxdbListaKeyPress(k); };
    delegado->validar = [](const QString& campo, double& valor) {
        if (campo == kDescuento) {
            if (valor < 0 || valor > 100) {
                MessageDlg(QStringLiteral("El descuento debe estar entre 0 y 100."), mtError, mbOK);
                return false;
            }
        } else {
            valor = TCalculoPedido::RedondearCantidad(valor);
        }
        return true;
    };
    delegado->confirmar = [this] { PostearLinea(); };
    for (const QString& campo : {kCantidad, kDescuento})
        cxGrid1->setItemDelegateForColumn(cxGrid1->Model()->ColumnOfField(campo), delegado);

    TTeclaControl::Enlazar(cxGrid1, [this](int& key, Qt::KeyboardModifiers) { dxdbListaKeyDown(key); });
    TSalidaControl::Enlazar(cxGrid1, [this] { dxdbListaExit(cxGrid1); });
    TSalidaControl::Enlazar(dxdbdeFechaEmision, [this] { dxdbdeFechaEmisionExit(dxdbdeFechaEmision); });
    connect(dbceDescuento, &QLineEdit::editingFinished, this,
            [this] { zaq::Protegido(this, [this] { dbceDescuentoChange(dbceDescuento); }); });

    QryArticulo->SetSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from ARTICULO a"),
                                    QStringLiteral("where (a.id_articulo = :i_id_articulo)")});
    // A line whose article row has gone is still the order's line.
    QryPedidoArt->SetSQL(QStringList{
        QStringLiteral("select p.cantidad, p.precio_neto, p.precio_final, p.id_articulo, p.nombre_articulo, "
                       "a.codigo, p.descuento, p.tipo_facturacion"),
        QStringLiteral("from pedido_articulo p"),
        QStringLiteral("left join articulo a on (a.id_articulo = p.id_articulo)"),
        QStringLiteral("where (p.id_pedido = :i_id_pedido)"), QStringLiteral("order by p.id_pedido_articulo")});
    QryEliminar->SetSQL(QStringList{QStringLiteral("delete"), QStringLiteral("from pedido_articulo pa"),
                                    QStringLiteral("where (pa.id_pedido = :i_id_pedido)")});
    resize(860, 600);
}

TfrmABMPedidoCompleto::~TfrmABMPedidoCompleto()
{
    cxGrid1->SetDataSet(nullptr);
}

bool TfrmABMPedidoCompleto::DescuentosVisibles()
{
    return configuracionServer->Propietario() == QLatin1String("V");
}

void TfrmABMPedidoCompleto::InicializarForm()
{
    QryArticulo->SetDatabase(&dmprincipal->IBD);
    QryArticulo->SetTransaction(&dmlectura->IBTRead);
    QryPedidoArt->SetDatabase(&dmprincipal->IBD);
    QryPedidoArt->SetTransaction(&dmlectura->IBTRead);
    QryEliminar->SetDatabase(&dmprincipal->IBD);
    QryEliminar->SetTransaction(&dmescritura->IBTWrite);
    SuspenderEventos(true);
    TfrmZaqDlgABMDSIBFormCatalogo::InicializarForm();
    TMem->Close();
    TMem->Open();
    ConfigurarDescuentos();
    if (FAccion == 0) {
        {
            TransactionGuard lectura(dmlectura->IBTRead);
            FNumeracion.Leer(dmprincipal->IBD, dmlectura->IBTRead);
        }
        FDataSet->FieldByName(QStringLiteral("NUMERO")).SetAsString(FNumeracion.Numero());
        FDataSet->FieldByName(QStringLiteral("NOMBRE")).SetAsString(FNumeracion.NombrePorDefecto());
        FDataSet->FieldByName(QStringLiteral("FECHA_EMISION")).SetAsDate(Today());
        FDataSet->FieldByName(QStringLiteral("FECHA_SOLICITADA")).SetAsDate(Today());
        FDataSet->FieldByName(QStringLiteral("ENVIADO")).SetAsString(QStringLiteral("N"));
        FDataSet->FieldByName(QStringLiteral("DESCUENTO")).SetAsInteger(0);
    } else {
        CargarLineas();
    }
    cxGrid1->SetEditable(FAccion == 0 || FAccion == 1);
    MostrarTotal();
    MostrarDescuento();
    SetExitWithEscape(true);
}

void TfrmABMPedidoCompleto::FormShow(QObject* Sender)
{
    TfrmZaqDlgABMDSIBFormCatalogo::FormShow(Sender);
    SuspenderEventos(false);
}

void TfrmABMPedidoCompleto::FinalizarForm()
{
    TfrmZaqDlgABMDSIBFormCatalogo::FinalizarForm();
    QryArticulo->Close();
    QryPedidoArt->Close();
    TMem->Close();
}

void TfrmABMPedidoCompleto::SoloLectura(bool flag)
{
    TfrmZaqDlgABMDSIBFormCatalogo::SoloLectura(flag);
    AcInsertarArticulo->setEnabled(!flag);
    acEliminarArticulo->setEnabled(!flag);
    cxGrid1->SetEditable(!flag);
}

void TfrmABMPedidoCompleto::LocalizarItem(int id)
{
    if (auto* pedido = qobject_cast<TIBQuery*>(FDataSet))
        pedido->ParamByName(QStringLiteral("ID_PEDIDO")).SetAsInteger(id);
    TfrmZaqDlgABMDSIBFormCatalogo::LocalizarItem(id);
    // Editing an empty result would start a new order instead.
    if (FDataSet->IsEmpty())
        throw Exception(QStringLiteral("El pedido ya no existe."));
}

void TfrmABMPedidoCompleto::ConfigurarDescuentos()
{
    const bool visibles = DescuentosVisibles();
    Label7->setVisible(visibles);
    dbceDescuento->setVisible(visibles);
    TDataSetTableModel* m = cxGrid1->Model();
    cxGrid1->setColumnHidden(m->ColumnOfField(kDescuento), !visibles);
    cxGrid1->setColumnHidden(m->ColumnOfField(kTipoFacturacion), !visibles);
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
        .SetAsInteger(FDataSet->FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger());
    QryPedidoArt->Open();
    for (; !QryPedidoArt->Eof(); QryPedidoArt->Next()) {
        TMem->Append();
        TMem->FieldByName(kNombre).SetValue(QryPedidoArt->FieldByName(QStringLiteral("NOMBRE_ARTICULO")).Value());
        TMem->FieldByName(kCodigo).SetValue(QryPedidoArt->FieldByName(QStringLiteral("CODIGO")).Value());
        TMem->FieldByName(kCantidad).SetAsFloat(QryPedidoArt->FieldByName(QStringLiteral("CANTIDAD")).AsFloat());
        // DESCUENTO is exact: its number, not its scaled canonical value.
        const TField& descuento = QryPedidoArt->FieldByName(QStringLiteral("DESCUENTO"));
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
    TMem->First();
}

void TfrmABMPedidoCompleto::TMemBeforePost()
{
    const double d = Numero(TMem->FieldByName(kDescuento).Value());
    TField& cantidad = TMem->FieldByName(kCantidad);
    const double redondeada = TCalculoPedido::RedondearCantidad(cantidad.AsFloat());
    if (redondeada != cantidad.AsFloat())
        cantidad.SetAsFloat(redondeada);
    const double final = TCalculoPedido::ConDescuento(TMem->FieldByName(kPrecioFinal).AsFloat(), d);
    TMem->FieldByName(kPrecioNetoConDescuento)
        .SetAsFloat(TCalculoPedido::ConDescuento(TMem->FieldByName(kPrecioNeto).AsFloat(), d));
    TMem->FieldByName(kPrecioFinalConDescuento).SetAsFloat(final);
    TMem->FieldByName(kTotal).SetAsFloat(redondeada * final);
}

void TfrmABMPedidoCompleto::TMemAfterPost()
{
    if (!FEventosSuspendidos && (FAccion == 0 || FAccion == 1))
        CalcularTotal();
}

bool TfrmABMPedidoCompleto::EditandoCabecera() const
{
    return FDataSet && (FDataSet->State() == TDataSetState::dsEdit || FDataSet->State() == TDataSetState::dsInsert);
}

void TfrmABMPedidoCompleto::CalcularTotal()
{
    const int cCantidad = TMem->FieldByName(kCantidad).Index();
    const int cFinal = TMem->FieldByName(kPrecioFinal).Index();
    const int cDescuento = TMem->FieldByName(kDescuento).Index();
    std::vector<TCalculoPedido::Linea> lineas;
    for (int r = 0; r < TMem->RecordCount(); ++r)
        lineas.push_back({Numero(TMem->RowValue(r, cCantidad)), Numero(TMem->RowValue(r, cFinal)),
                          Numero(TMem->RowValue(r, cDescuento))});
    // An exact column: its canonical value is scaled, AsFloat is the number.
    const TField& descuento = FDataSet->FieldByName(QStringLiteral("DESCUENTO"));
    const double h = descuento.IsNull() ? 0 : descuento.AsFloat();
    FDataSet->FieldByName(QStringLiteral("TOTAL_FINAL")).SetAsScaled(TCalculoPedido::TotalFinal(lineas, h), 4);
    MostrarTotal();
}

void TfrmABMPedidoCompleto::MostrarTotal()
{
    const TField& total = FDataSet->FieldByName(QStringLiteral("TOTAL_FINAL"));
    dxdbceTotal->setText(FormatScaled(kMoneda, total.IsNull() ? 0 : total.AsScaled(4), 4));
}

void TfrmABMPedidoCompleto::MostrarDescuento()
{
    const TField& d = FDataSet->FieldByName(QStringLiteral("DESCUENTO"));
    dbceDescuento->setText(FormatScaled(QStringLiteral("0.00"), d.IsNull() ? 0 : d.AsScaled(4), 4));
}

void TfrmABMPedidoCompleto::dbceDescuentoChange(QObject*)
{
    if (!EditandoCabecera())
        return;
    const QString texto = dbceDescuento->text().trimmed();
    double valor = 0;
    if (!texto.isEmpty() && !TryStrToFloat(texto, valor)) {
        MostrarDescuento();
        MessageDlg(QStringLiteral("El valor ingresado no es un número válido."), mtError, mbOK);
        return;
    }
    if (valor < 0 || valor > 100) {
        MostrarDescuento();
        MessageDlg(QStringLiteral("El descuento debe estar entre 0 y 100."), mtError, mbOK);
        return;
    }
    FDataSet->FieldByName(QStringLiteral("DESCUENTO")).SetAsFloat(valor);
    MostrarDescuento();
    if (!FEventosSuspendidos)
        CalcularTotal();
}

void TfrmABMPedidoCompleto::PostearLinea()
{
    if (TMem->Active() && (TMem->State() == TDataSetState::dsEdit || TMem->State() == TDataSetState::dsInsert))
        TMem->Post();
}

void TfrmABMPedidoCompleto::SeleccionarArticulo()
{
    PostearLinea();
    const int id = TfrmSeleccionarArticuloXCodigo::ExecuteModal(this);
    if (id == -1 || ArticuloRepetido(id))
        return;
    QryArticulo->Close();
    QryArticulo->ParamByName(QStringLiteral("i_id_articulo")).SetAsInteger(id);
    QryArticulo->Open();
    if (QryArticulo->IsEmpty())
        return;
    AgregarLinea();
    const QModelIndex celda =
        cxGrid1->Model()->index(TMem->RecNo() - 1, cxGrid1->Model()->ColumnOfField(kCantidad));
    cxGrid1->setCurrentIndex(celda);
    cxGrid1->setFocus();
}

void TfrmABMPedidoCompleto::AgregarLinea()
{
    TMem->Append();
    TMem->FieldByName(kNombre).SetAsString(QryArticulo->FieldByName(QStringLiteral("NOMBRE_CORTO")).AsString());
    TMem->FieldByName(kCodigo).SetAsString(QryArticulo->FieldByName(QStringLiteral("CODIGO")).AsString());
    TMem->FieldByName(kCantidad).SetAsFloat(1);
    TMem->FieldByName(kDescuento).SetAsFloat(0);
    TMem->FieldByName(kPrecioNeto).SetAsFloat(QryArticulo->FieldByName(QStringLiteral("PRECIO_COSTO_NETO")).AsFloat());
    TMem->FieldByName(kPrecioFinal)
        .SetAsFloat(QryArticulo->FieldByName(QStringLiteral("PRECIO_COSTO_FINAL")).AsFloat());
    TMem->FieldByName(kIdArticulo).SetAsInteger(QryArticulo->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger());
    TMem->Post();
}

bool TfrmABMPedidoCompleto::ArticuloRepetido(int idArticulo)
{
    if (TMem->IsEmpty() || !TMem->Locate(kIdArticulo, idArticulo))
        return false;
    MessageDlg(QStringLiteral("El artículo ya se encuentra en el pedido"), mtInformation, mbOK);
    return true;
}

void TfrmABMPedidoCompleto::EliminarLinea()
{
    if (TMem->IsEmpty())
        return;
    TMem->Delete();
    CalcularTotal();
}

void TfrmABMPedidoCompleto::AcInsertarArticuloExecute(QObject*)
{
    SeleccionarArticulo();
}

void TfrmABMPedidoCompleto::acEliminarArticuloExecute(QObject*)
{
    EliminarLinea();
}

void TfrmABMPedidoCompleto::dxdbdeFechaEmisionExit(QObject*)
{
    ControlarFechaEmision(dxdbdeFechaEmision);
}

void TfrmABMPedidoCompleto::dxdbListaExit(QObject*)
{
    PostearLinea();
}

void TfrmABMPedidoCompleto::dxdbListaKeyDown(int& Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    // Enter in a cell's editor reaches the grid too: it only confirms the cell.
    const auto editores = cxGrid1->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* editor : editores)
        if (editor->isVisible())
            return;
    Key = 0;
    if (TMem->State() == TDataSetState::dsEdit || TMem->State() == TDataSetState::dsInsert)
        TMem->Post();
    else if (FAccion == 0 || FAccion == 1)
        SeleccionarArticulo();
}

void TfrmABMPedidoCompleto::dxdbListaKeyPress(QChar& Key)
{
    if (Key == QLatin1Char('.'))
        Key = FormatSettings().DecimalSeparator;
}

void TfrmABMPedidoCompleto::EjecutarAccion()
{
    PostearLinea();
    // An order needs lines to be stored; deleting or viewing one without
    // lines is allowed.
    if (TMem->IsEmpty() && (FAccion == 0 || FAccion == 1)) {
        MessageDlg(QStringLiteral("No se puede insertar un comprobante sin items."), mtInformation, mbOK);
        Abort();
    }
    TfrmZaqDlgABMDSIBFormCatalogo::EjecutarAccion();
}

void TfrmABMPedidoCompleto::Insertar()
{
    FDataSet->FieldByName(QStringLiteral("ESTADO")).SetAsString(QStringLiteral("A"));
    ReservarNumero();
    TfrmZaqDlgABMDSIBFormCatalogo::Insertar();
}

void TfrmABMPedidoCompleto::ReservarNumero()
{
    TField& numero = FDataSet->FieldByName(QStringLiteral("NUMERO"));
    TField& nombre = FDataSet->FieldByName(QStringLiteral("NOMBRE"));
    const bool nombrePorDefecto =
        nombre.AsString() == TNumeracionComprobante::NombreDocumento(TNumeracionComprobante::Pedido, numero.AsString());
    FNumeracion.Reservar(dmprincipal->IBD, Transaccion(), dmescritura->Set_NroComprobante);
    // The number shown may have been taken meanwhile; the default name
    // follows the number.
    numero.SetAsString(FNumeracion.Numero());
    if (nombrePorDefecto)
        nombre.SetAsString(FNumeracion.NombrePorDefecto());
}

void TfrmABMPedidoCompleto::DespuesDeAgregar()
{
    TfrmZaqDlgABMDSIBFormCatalogo::DespuesDeAgregar();
    GuardarLineas();
}

void TfrmABMPedidoCompleto::GuardarCambios()
{
    BorrarLineas();
    GuardarLineas();
    TfrmZaqDlgABMDSForm::GuardarCambios();
}

void TfrmABMPedidoCompleto::BorrarLineas()
{
    QryEliminar->ParamByName(QStringLiteral("i_id_pedido"))
        .SetAsInteger(FDataSet->FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger());
    QryEliminar->ExecSQL();
}

void TfrmABMPedidoCompleto::GuardarLineas()
{
    TIBDataSet& ds = dmescritura->ibPedidoArticulo;
    const int idPedido = FDataSet->FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger();
    try {
        ds.Close();
        ds.ParamByName(QStringLiteral("ID_PEDIDO_ARTICULO")).SetAsInteger(-1);
        ds.Open();
        auto valor = [this](int fila, const QString& campo) {
            return TMem->RowValue(fila, TMem->FieldByName(campo).Index());
        };
        for (int r = 0; r < TMem->RecordCount(); ++r) {
            ds.Append();
            ds.FieldByName(QStringLiteral("ID_PEDIDO")).SetAsInteger(idPedido);
            ds.FieldByName(QStringLiteral("ID_ARTICULO")).SetValue(valor(r, kIdArticulo));
            ds.FieldByName(QStringLiteral("NOMBRE_ARTICULO")).SetValue(valor(r, kNombre));
            ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(Numero(valor(r, kCantidad)));
            ds.FieldByName(QStringLiteral("PRECIO_NETO")).SetAsFloat(Numero(valor(r, kPrecioNeto)));
            ds.FieldByName(QStringLiteral("PRECIO_FINAL")).SetAsFloat(Numero(valor(r, kPrecioFinal)));
            ds.FieldByName(QStringLiteral("DESCUENTO")).SetValue(valor(r, kDescuento));
            ds.FieldByName(QStringLiteral("TIPO_FACTURACION")).SetValue(valor(r, kTipoFacturacion));
            ds.Post();
        }
    } catch (...) {
        if (ds.Active() && ds.State() == TDataSetState::dsInsert)
            ds.Cancel();
        throw;
    }
}
