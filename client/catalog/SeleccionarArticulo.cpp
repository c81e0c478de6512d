/*
 * Implements the article search dialog. The constructor binds the generated form's controls,
 * builds a three-column grid over qryarticulos, and wires the buttons, double click and keys to
 * handlers, most of them run under zaq::Protegido. The first requested show asks for a category
 * and runs the search, and F3 does both again. BuscarArticulos rebuilds the SQL from the filters
 * each time and binds only the parameters it added; row changes refresh the name and code echo
 * edits. AceptarArticulo stores the requested column of the current row in FValorRetorno and
 * closes.
 */
#include "SeleccionarArticulo.h"

#include "DataGrid.h"
#include "Guarded.h"
#include "IBQuery.h"
#include "SeleccionarRubro.h"
#include "TeclaControl.h"
#include "ZaqBitBtn.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_TfrmSeleccionarArticulo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// One selector is shared by every instance; while it is empty, CambiarRubro opens the category
// picker dialog.
TfrmSeleccionarArticulo::SelectorRubro& selectorRubro()
{
    static TfrmSeleccionarArticulo::SelectorRubro selector;
    return selector;
}

// The key under which the chosen order (0 name, 1 code) is saved with the window's placement.
const QString kOrden = QStringLiteral("rgOrden");

// The code and part-number edits take capitals only.
void Mayusculas(QLineEdit* edit)
{
    // textEdited fires only on user edits, so the setText below does not re-enter. The cursor is
    // restored because setText moves it to the end.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
        const QString mayus = texto.toUpper();
        if (mayus == texto)
            return;
        const int pos = edit->cursorPosition();
        edit->setText(mayus);
        edit->setCursorPosition(pos);
    });
}

} // namespace

TfrmSeleccionarArticulo::TfrmSeleccionarArticulo(QWidget* AOwner)
    : TfrmZaqDlgForm(AOwner), qryarticulos(std::make_unique<TIBQuery>()), QryRubro(std::make_unique<TIBQuery>())
{
    Ui::TfrmSeleccionarArticulo ui;
    // The generated form fills pDatos; the control pointers are copied out because `ui` is local.
    ui.setupUi(pDatos);
    setObjectName(QStringLiteral("frmSeleccionarArticulo"));
    setWindowTitle(QStringLiteral("Seleccionar Artículo"));
    // A dialog of the window that opened it: it closes, it does not minimise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    eRubroSeleccionado = ui.eRubroSeleccionado;
    ChHijos = ui.ChHijos;
    EdContiene = ui.EdContiene;
    ecodigoarticulo = ui.ecodigoarticulo;
    eNumeroPieza = ui.eNumeroPieza;
    rgOrden = ui.rgOrden;
    rbArticulo = ui.rbArticulo;
    rbCodigo = ui.rbCodigo;
    eNombre = ui.eNombre;
    eCodigo = ui.eCodigo;
    Mayusculas(ecodigoarticulo);
    Mayusculas(eNumeroPieza);

    cxGrid2 = new TDataGrid(ui.pGrilla);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setToolTip(QStringLiteral("Enter o DblClick selecciona / F3 cambia rubro"));
    ui.pGrilla->layout()->addWidget(cxGrid2);
    // Gives the grid panel the spare height when the dialog grows; the static_cast relies on
    // pDatos having a vertical box layout.
    static_cast<QVBoxLayout*>(pDatos->layout())->setStretchFactor(ui.pGrilla, 1);
    cxGrid2->SetDataSet(qryarticulos.get());
    TGridColumn codigo{QStringLiteral("CODIGO"), QStringLiteral("Código"), 127};
    codigo.Whole = true;
    TGridColumn nombre{QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 384};
    TGridColumn marca{QStringLiteral("MARCA"), QStringLiteral("Marca"), 163};
    cxGrid2->SetColumns({codigo, nombre, marca});
    resize(760, 560);

    // Reads back one category by id, only to show its name.
    QryRubro->SetSQL(QStringLiteral("select codigo, nombre, id_rubro from rubro where id_rubro = :id_rubro"));

    connect(bAceptar, &QPushButton::clicked, this, [this] { zaq::Protegido(this, [this] { bAceptarClick(bAceptar); }); });
    for (QRadioButton* rb : {rbArticulo, rbCodigo})
        connect(rb, &QRadioButton::clicked, this, [this] { zaq::Protegido(this, [this] { rgOrdenClick(rgOrden); }); });
    connect(cxGrid2, &TDataGrid::DblClick, this,
            [this] { zaq::Protegido(this, [this] { GrdArticulosDblClick(cxGrid2); }); });
    // Both a row change and an opening refresh the echo edits, so an empty result clears them.
    connect(qryarticulos.get(), &TDataSet::currentChanged, this, [this] { MostrarSeleccionado(); });
    connect(qryarticulos.get(), &TDataSet::opened, this, [this] { MostrarSeleccionado(); });
    TTeclaControl::Enlazar(cxGrid2, [this](int& key, Qt::KeyboardModifiers) { GrdArticulosKeyDown(key); });
    TTeclaControl::Enlazar(EdContiene, [this](int& key, Qt::KeyboardModifiers) { EdContieneKeyDown(key); });
    TTeclaControl::Enlazar(ecodigoarticulo, [this](int& key, Qt::KeyboardModifiers) { ecodigoarticuloKeyDown(key); });
    TTeclaControl::Enlazar(eNumeroPieza, [this](int& key, Qt::KeyboardModifiers) { eNumeroPiezaKeyDown(key); });
}

// Detaches the grid before the member unique_ptrs destroy the query it shows. The grid is a child
// widget, so the base QWidget destructor deletes it later, after the members are gone.
TfrmSeleccionarArticulo::~TfrmSeleccionarArticulo()
{
    cxGrid2->SetDataSet(nullptr);
}

// Swaps in the new selector and hands back the old one, so a caller can restore it.
TfrmSeleccionarArticulo::SelectorRubro TfrmSeleccionarArticulo::SetSelectorRubro(SelectorRubro selector)
{
    SelectorRubro anterior = std::move(selectorRubro());
    selectorRubro() = std::move(selector);
    return anterior;
}

QString TfrmSeleccionarArticulo::ExecuteModal(QWidget* AOwner, const QString& pFieldReturn)
{
    auto* d = Crear<TfrmSeleccionarArticulo>(AOwner);
    // The setup lambda presets the answer to "-1" and records which column to return; only
    // AceptarArticulo replaces that answer.
    const bool vigente = EjecutarModal(d, [d, pFieldReturn] {
        d->FValorRetorno = QStringLiteral("-1");
        d->FFieldReturn = pFieldReturn;
    });
    // Destroyed with its owner during its run: nothing was chosen.
    if (!vigente)
        return QStringLiteral("-1");
    return d->FValorRetorno.toString();
}

void TfrmSeleccionarArticulo::InicializarForm()
{
    qryarticulos->SetDatabase(&dmprincipal->IBD);
    qryarticulos->SetTransaction(&dmlectura->IBTRead);
    QryRubro->SetDatabase(&dmprincipal->IBD);
    QryRubro->SetTransaction(&dmlectura->IBTRead);
    TfrmZaqDlgForm::InicializarForm();
    SetExitWithEscape(true);
    (FSavePosition.ReadInteger(this, kOrden, 0) == 1 ? rbCodigo : rbArticulo)->setChecked(true);
}

void TfrmSeleccionarArticulo::FinalizarForm()
{
    TfrmZaqDlgForm::FinalizarForm();
    // Saves 0 for name order and 1 for code order; InicializarForm reads it back with 0 as the
    // default.
    FSavePosition.WriteInteger(this, kOrden, OrdenIndex());
    qryarticulos->Close();
    QryRubro->Close();
}

void TfrmSeleccionarArticulo::showEvent(QShowEvent* event)
{
    TfrmZaqDlgForm::showEvent(event);
    // Runs once per instance, and only on a show the program requests, not on one the window
    // system generates, such as restoring from minimised.
    if (!event->spontaneous() && !FMostrada) {
        FMostrada = true;
        zaq::Protegido(this, [this] { FormShow(this); });
    }
}

void TfrmSeleccionarArticulo::FormShow(QObject*)
{
    CambiarRubroYBuscar();
    EdContiene->setFocus();
}

void TfrmSeleccionarArticulo::FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
    TfrmZaqDlgForm::FormKeyDown(Sender, Key, Shift);
    if (Key == Qt::Key_F3) {
        // Zeroing Key consumes F3 after the base handler has seen it.
        Key = 0;
        CambiarRubroYBuscar();
        EdContiene->setFocus();
    }
}

void TfrmSeleccionarArticulo::CambiarRubroYBuscar()
{
    CambiarRubro();
    BuscarArticulos();
}

void TfrmSeleccionarArticulo::CambiarRubro()
{
    // The selector answers -1 on cancel. The previous Fid_Rubro (0 before any choice) is then kept
    // and read again, so the name shown matches it.
    const int id = selectorRubro() ? selectorRubro()(this)
                                   : TfrmSeleccionarRubro::ExecuteModal(this, QStringLiteral("Seleccionar el Rubro"));
    if (id >= 0)
        Fid_Rubro = id;
    QryRubro->Close();
    QryRubro->ParamByName(QStringLiteral("id_rubro")).SetAsInteger(Fid_Rubro);
    QryRubro->Open();
    // An id with no category row leaves the name blank.
    eRubroSeleccionado->setText(QryRubro->IsEmpty() ? QString()
                                                    : QryRubro->FieldByName(QStringLiteral("NOMBRE")).AsString());
}

int TfrmSeleccionarArticulo::OrdenIndex() const
{
    return rbCodigo->isChecked() ? 1 : 0;
}

void TfrmSeleccionarArticulo::BuscarArticulos()
{
    qryarticulos->Close();
    const bool conPieza = !eNumeroPieza->text().isEmpty();
    QStringList sql{QStringLiteral(" select A.nombre, A.codigo, A.id_articulo, A.id_rubro, "),
                    QStringLiteral("M.nombre as Marca "),
                    QStringLiteral(" from articulo A inner join marca M on (A.id_marca = M.id_marca) ")};
    // The part-number join is added only when filtering by it; an article with several matching
    // part numbers can then appear once per match.
    if (conPieza)
        sql << QStringLiteral(" left join numero_pieza np on (np.id_articulo = a.id_articulo) ");
    sql << QStringLiteral(" where (a.EXCLUIR = 'N')");
    bool porRubro = false;
    // With sub-categories, Fid_Rubro 0 adds no category filter, so every non-excluded article is
    // listed; an empty id list matches nothing.
    if (ChHijos->isChecked()) {
        if (Fid_Rubro != 0) {
            // The ids come from the database, never from typed text.
            const QString ids = dmlectura->RubroPadreConHijosSTR_ID(Fid_Rubro);
            sql << (ids.isEmpty() ? QStringLiteral(" and (1 = 0) ")
                                  : QStringLiteral(" and (A.id_rubro in (") + ids + QStringLiteral(")) "));
        }
    } else {
        // Without sub-categories the id is bound as a parameter; with Fid_Rubro 0, only articles
        // whose id_rubro is 0 match.
        sql << QStringLiteral(" and (A.id_rubro = :id_rubro) ");
        porRubro = true;
    }
    if (!EdContiene->text().isEmpty())
        sql << QStringLiteral(" and A.nombre containing :contiene ");
    if (!ecodigoarticulo->text().isEmpty())
        sql << QStringLiteral(" and (A.Codigo containing :I_CODIGO ) ");
    if (conPieza)
        sql << QStringLiteral(" and (np.numero containing :i_numero ) ");
    // Orders by select-list position: 1 is A.nombre for name order, 2 is A.codigo for code order.
    sql << QStringLiteral(" order by ") + QString::number(OrdenIndex() + 1);
    qryarticulos->SetSQL(sql);
    // Each parameter is bound under the same condition that wrote it into the SQL, so every bound
    // name is present in the text.
    if (porRubro)
        qryarticulos->ParamByName(QStringLiteral("id_rubro")).SetAsInteger(Fid_Rubro);
    if (!EdContiene->text().isEmpty())
        qryarticulos->ParamByName(QStringLiteral("contiene")).SetAsString(EdContiene->text());
    if (!ecodigoarticulo->text().isEmpty())
        qryarticulos->ParamByName(QStringLiteral("I_CODIGO")).SetAsString(ecodigoarticulo->text());
    if (conPieza)
        qryarticulos->ParamByName(QStringLiteral("i_numero")).SetAsString(eNumeroPieza->text());
    if (!qryarticulos->Prepared())
        qryarticulos->Prepare();
    qryarticulos->Open();
}

void TfrmSeleccionarArticulo::MostrarSeleccionado()
{
    // A closed or empty query clears both echo edits.
    const bool fila = qryarticulos->Active() && !qryarticulos->IsEmpty();
    eNombre->setText(fila ? qryarticulos->FieldByName(QStringLiteral("NOMBRE")).AsString() : QString());
    eCodigo->setText(fila ? qryarticulos->FieldByName(QStringLiteral("CODIGO")).AsString() : QString());
}

void TfrmSeleccionarArticulo::AceptarArticulo()
{
    if (!qryarticulos->Active() || qryarticulos->IsEmpty())
        return;
    // A row whose ID_ARTICULO is 0 or negative is refused, and the dialog stays open.
    if (qryarticulos->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger() <= 0)
        return;
    // The column the caller named, read as text; for example, "codigo" gives the article's code.
    FValorRetorno = qryarticulos->FieldByName(FFieldReturn).AsString();
    Close();
}

void TfrmSeleccionarArticulo::bAceptarClick(QObject*)
{
    AceptarArticulo();
}

void TfrmSeleccionarArticulo::rgOrdenClick(QObject*)
{
    BuscarArticulos();
}

void TfrmSeleccionarArticulo::GrdArticulosDblClick(QObject*)
{
    AceptarArticulo();
}

void TfrmSeleccionarArticulo::GrdArticulosKeyDown(int& Key)
{
    // Enter on the grid accepts the row instead of reaching the dialog's default handling.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        AceptarArticulo();
    }
}

void TfrmSeleccionarArticulo::EdContieneKeyDown(int& Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        BuscarArticulos();
    }
}

void TfrmSeleccionarArticulo::ecodigoarticuloKeyDown(int& Key)
{
    // Enter in the code or part-number edit searches, just as it does in the name edit.
    EdContieneKeyDown(Key);
}

void TfrmSeleccionarArticulo::eNumeroPiezaKeyDown(int& Key)
{
    EdContieneKeyDown(Key);
}
