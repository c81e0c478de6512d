/*
 * Runs the category picker. The constructor wires the form and the fixed query of non-excluded
 * categories. InicializarForm begins the read transaction, loads every row into a tree through
 * CargarArbol and positions on the requested category; Abrir reads the accepted ID and code back
 * after the modal run. A second query, created in InicializarForm, serves the name search and
 * keeps its cursor between calls, so repeated searches step through the matches. Terminar closes
 * both queries, and FinalizarForm or DeshacerInicializacion then rolls back what the picker
 * started.
 */
#include "SeleccionarRubro.h"

#include "ArbolRubros.h"
#include "Guarded.h"
#include "IBQuery.h"
#include "MessageDlg.h"
#include "SqlParams.h"
#include "TeclaControl.h"
#include "ZaqBitBtn.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_SeleccionarRubro.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Item data roles on column 0: the ID and code travel with each tree item, so accepting and
// locating never parse the visible text.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kCodigoRole = Qt::UserRole + 2;

}  // namespace

TfrmSeleccionarRubro::TfrmSeleccionarRubro(QWidget* AOwner)
    : TfrmZaqDlgOKForm(AOwner), Qry(std::make_unique<TIBQuery>())
{
    Ui::TfrmSeleccionarRubro ui;
    ui.setupUi(pDatos);
    setObjectName(QStringLiteral("frmSeleccionarRubro"));
    setWindowTitle(QStringLiteral("Seleccionar Rubro"));
    resize(560, 480);
    eNombre = ui.eNombre;
    // The width of RUBRO.NOMBRE: a longer name is none, and the database
    // takes it.
    eNombre->setMaxLength(50);
    SpeedButton1 = ui.SpeedButton1;
    dgrGrilla = ui.dgrGrilla;
    dgrGrilla->setColumnWidth(0, 435);
    dgrGrilla->setColumnWidth(1, 86);
    dgrGrilla->header()->setSectionsMovable(false);
    dgrGrilla->setUniformRowHeights(true);

    // Columns by position are 0 Id_Rubro, 1 Codigo, 2 Nombre and 3 Id_Padre, as CargarArbol and
    // InicializarForm read them; reordering the select list breaks both.
    Qry->SetSQL(QStringList{QStringLiteral("select r.Id_Rubro, r.Codigo, r.Nombre, r.Id_Padre"),
                            QStringLiteral("from Rubro r"), QStringLiteral("where (r.excluir = 'N')"),
                            QStringLiteral("Order by r.nombre")});

    connect(SpeedButton1, &QToolButton::clicked, this, Guard([this] { SpeedButton1Click(SpeedButton1); }));
    TTeclaControl::Enlazar(dgrGrilla, [this](int& key, Qt::KeyboardModifiers) { dgrGrillaKeyDown(key); });
    TTeclaControl::Enlazar(eNombre, [this](int& key, Qt::KeyboardModifiers) { eNombreKeyDown(key); });
}

TfrmSeleccionarRubro::~TfrmSeleccionarRubro() = default;

template <class R>
R TfrmSeleccionarRubro::Abrir(QWidget* AOwner, int idRubro, const QString& titulo, bool codigo)
{
    auto* d = Crear<TfrmSeleccionarRubro>(AOwner);
    int valor = -1;
    QString cod;
    // The window object outlives the modal run until control returns to
    // the event loop, unless its owner destroyed it while it ran: then
    // nothing was chosen.
    const bool vigente = EjecutarModal(d, [d, idRubro, titulo] {
        // Reset inside the setup run, so a dialog that closes without AlAceptar answers -1.
        d->FValorRetorno = -1;
        // A null title keeps the default caption. ExecuteModal(AOwner, titulo) turns a null titulo
        // into an empty non-null one, so that overload always sets the caption, even to nothing.
        if (!titulo.isNull())
            d->setWindowTitle(titulo);
        // Positioned after InicializarForm has loaded the tree.
        d->setProperty("ubicarEn", idRubro);
    });
    if (vigente) {
        valor = d->FValorRetorno;
        cod = d->Fcodigo;
    }
    // For ExecuteModalCodigo, R is QString and codigo is true. The result is the accepted code, or
    // empty when AlAceptar never ran or the owner destroyed the dialog.
    if constexpr (std::is_same_v<R, QString>)
        return codigo ? cod : QString();
    else
        return valor;
}

int TfrmSeleccionarRubro::ExecuteModal(QWidget* AOwner)
{
    return Abrir<int>(AOwner, 0, QString(), false);
}

int TfrmSeleccionarRubro::ExecuteModal(QWidget* AOwner, int IdRubro)
{
    return Abrir<int>(AOwner, IdRubro, QString(), false);
}

int TfrmSeleccionarRubro::ExecuteModal(QWidget* AOwner, const QString& titulo)
{
    return Abrir<int>(AOwner, 0, titulo.isNull() ? QStringLiteral("") : titulo, false);
}

QString TfrmSeleccionarRubro::ExecuteModalCodigo(QWidget* AOwner)
{
    return Abrir<QString>(AOwner, 0, QString(), true);
}

void TfrmSeleccionarRubro::FormCreate(QObject* Sender)
{
    TfrmZaqDlgOKForm::FormCreate(Sender);
    SetExitWithEscape(true);
}

void TfrmSeleccionarRubro::InicializarForm()
{
    FValorRetorno = -1;
    TIBTransaction& tr = dmlectura->IBTRead;
    // Begun before Qry opens on this transaction; FinalizarForm and DeshacerInicializacion pair it
    // with a Rollback.
    FTransActiva.Begin(tr);
    Qry->SetDatabase(&dmprincipal->IBD);
    Qry->SetTransaction(&tr);
    TfrmZaqDlgOKForm::InicializarForm();
    FNombre.clear();
    FBusquedaHecha = false;
    // A fresh search query for each run. BuscarRubro dereferences it, and Terminar frees it at
    // close.
    FQryBusqueda = std::make_unique<TIBQuery>();
    Qry->Open();
    CargarArbol();
    dgrGrilla->expandAll();
    const QVariant ubicar = property("ubicarEn");
    // A requested category that is not listed (excluded, unknown, or the 0 of the plain
    // ExecuteModal when no row has ID 0) falls back to Qry's first row, the first by name, which
    // may be a child. Example: IdRubro 57 excluded puts the focus on the alphabetically first
    // category.
    if (!Ubicar(ubicar.isValid() ? ubicar.toInt() : 0) && dgrGrilla->topLevelItemCount() > 0)
        Ubicar(Qry->IsEmpty() ? -1 : Qry->RowValue(0, 0).toInt());
}

void TfrmSeleccionarRubro::CargarArbol()
{
    // Each category goes under the listed category whose ID_RUBRO is its
    // ID_PADRE; one whose parent is not listed (or whose parents lead round
    // in a circle) goes to the top level, so every category can be reached.
    struct Fila {
        int id, padre;
        QString codigo, nombre;
    };
    std::vector<Fila> filas;
    std::vector<TNodoRubro> nodos;
    Qry->FetchAll();
    for (int r = 0; r < Qry->RecordCount(); ++r) {
        Fila f{Qry->RowValue(r, 0).toInt(), Qry->RowValue(r, 3).toInt(), Qry->RowValue(r, 1).toString(),
               Qry->RowValue(r, 2).toString()};
        nodos.push_back({f.id, f.padre});
        filas.push_back(std::move(f));
    }
    // Per position in nodos, padres holds the position of the parent row, or a negative value for
    // a top-level row. Example: A (id 5, padre 9) and B (id 9, padre 0, no row 0) give {1, -1}, so
    // A goes under B.
    const std::vector<int> padres = PadresEnArbol(nodos);

    dgrGrilla->clear();
    // All items are built before any is linked, because the name order can put a child before its
    // parent.
    std::vector<QTreeWidgetItem*> items;
    items.reserve(filas.size());
    for (const Fila& f : filas) {
        auto* item = new QTreeWidgetItem(QStringList{f.nombre, f.codigo});
        item->setData(0, kIdRole, f.id);
        item->setData(0, kCodigoRole, f.codigo);
        items.push_back(item);
    }
    for (size_t i = 0; i < filas.size(); ++i) {
        if (padres[i] >= 0)
            items[size_t(padres[i])]->addChild(items[i]);
        else
            dgrGrilla->addTopLevelItem(items[i]);
    }
}

bool TfrmSeleccionarRubro::Ubicar(int idRubro)
{
    // Walks the whole tree depth first and stops at the first item with that ID; on a miss the
    // current item is left as it was.
    for (QTreeWidgetItemIterator it(dgrGrilla); *it; ++it) {
        if ((*it)->data(0, kIdRole).toInt() == idRubro) {
            dgrGrilla->setCurrentItem(*it);
            dgrGrilla->scrollToItem(*it);
            return true;
        }
    }
    return false;
}

int TfrmSeleccionarRubro::IdRubroActual() const
{
    const QTreeWidgetItem* item = dgrGrilla->currentItem();
    return item ? item->data(0, kIdRole).toInt() : -1;
}

void TfrmSeleccionarRubro::AlAceptar()
{
    // With no current item, nothing is stored, so the dialog answers -1 and an empty code.
    if (const QTreeWidgetItem* item = dgrGrilla->currentItem()) {
        FValorRetorno = item->data(0, kIdRole).toInt();
        Fcodigo = item->data(0, kCodigoRole).toString();
    }
}

void TfrmSeleccionarRubro::dgrGrillaKeyDown(int& Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        // Zeroed so the tree does not also act on Enter; the OK button is clicked as the mouse
        // would.
        Key = 0;
        bAceptar->click();
    }
}

void TfrmSeleccionarRubro::eNombreKeyDown(int& Key)
{
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !eNombre->text().isEmpty()) {
        Key = 0;
        BuscarRubro(eNombre->text());
    }
}

void TfrmSeleccionarRubro::SpeedButton1Click(QObject*)
{
    BuscarRubro(eNombre->text());
}

void TfrmSeleccionarRubro::BuscarRubro(const QString& texto)
{
    // Example: "caño" with three matches. The first Enter shows match 1; further Enters with the
    // same text show 2, then 3, then stay on 3, since Eof sends the cursor back to Last and there
    // is no wrap.
    if (texto != FNombre && !texto.isEmpty()) {
        FNombre = texto;
        FQryBusqueda->Close();
        FQryBusqueda->SetDatabase(&dmprincipal->IBD);
        FQryBusqueda->SetTransaction(&dmlectura->IBTRead);
        FQryBusqueda->SetSQL(QStringList{
            QStringLiteral(" select r.Id_Rubro, r.Codigo, r.Nombre from Rubro r where (r.excluir = 'N') "),
            QStringLiteral(" and (r.Nombre containing %1) Order By r.Nombre ")
                .arg(TextParamOfLength(QStringLiteral("Nombre"), texto))});
        FQryBusqueda->ParamByName(QStringLiteral("Nombre")).SetAsString(texto);
        FQryBusqueda->Open();
        // Set even when nothing matched, so a repeated Enter with the same text returns quietly at
        // the IsEmpty check instead of repeating the message.
        FBusquedaHecha = true;
        if (FQryBusqueda->IsEmpty()) {
            MessageDlg(QStringLiteral("No se encontró el rubro ingresado."), mtInformation, mbOK);
            return;
        }
        FQryBusqueda->First();
    } else {
        if (!FBusquedaHecha || !FQryBusqueda->Active() || FQryBusqueda->IsEmpty())
            return;
        FQryBusqueda->Next();
        if (FQryBusqueda->Eof())
            FQryBusqueda->Last();
    }
    // The focus moves to the tree only when the match is listed there; otherwise it stays in the
    // edit.
    if (Ubicar(FQryBusqueda->FieldByName(QStringLiteral("Id_Rubro")).AsInteger()))
        dgrGrilla->setFocus();
}

void TfrmSeleccionarRubro::Terminar()
{
    Qry->Close();
    // FQryBusqueda is null when initialization stopped before creating it, or after an earlier
    // Terminar.
    if (FQryBusqueda)
        FQryBusqueda->Close();
    FQryBusqueda.reset();
}

void TfrmSeleccionarRubro::FinalizarForm()
{
    Terminar();
    TfrmZaqDlgOKForm::FinalizarForm();
    FTransActiva.Rollback();
}

void TfrmSeleccionarRubro::DeshacerInicializacion()
{
    // Undoes a partial InicializarForm: the same closing and rollback, without the base class
    // FinalizarForm.
    Terminar();
    FTransActiva.Rollback();
}
