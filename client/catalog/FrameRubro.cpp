/*
 * Implements the category filter frame: qryRubro holds every category row and its current row is
 * the current category, while the two helper queries fetch a category's descendant id list and its
 * ancestry path. Prepare opens the rows, and each move of the current row (Prepare, the F3 picker,
 * SetInicializar) goes through MostrarActual into RecalcularSeleccion, which fills id, name and
 * path and then calls OnChange. The box handlers are reached through the replaceable function
 * members at each event, so a host's replacement takes effect without reconnecting.
 */
#include "FrameRubro.h"

#include "Guarded.h"
#include "IBQuery.h"
#include "SeleccionarRubro.h"
#include "TeclaControl.h"
#include "TransactionGuard.h"
#include "ZaqUtilStrings.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_FrameRubro.h"

#include <QCheckBox>
#include <QLineEdit>

TfrmeRubro::TfrmeRubro(QWidget* parent)
    : QWidget(parent),
      qryRubro(std::make_unique<TIBQuery>()),
      qryRubroPadre(std::make_unique<TIBQuery>()),
      QryRubroPadreConHijos(std::make_unique<TIBQuery>())
{
    Ui::TfrmeRubro ui;
    ui.setupUi(this);
    chbRubro = ui.chbRubro;
    eRubro = ui.eRubro;
    chbSubRubro = ui.chbSubRubro;

    qryRubro->SetSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from rubro r")});
    qryRubroPadre->SetSQL(QStringList{QStringLiteral("select r.o_rubro"),
                                      QStringLiteral("from get_rubro_padre(:i_id_rubro) r")});
    QryRubroPadreConHijos->SetSQL(QStringLiteral("select * from get_rubropadreconhijos(:id_rubro)"));

    // The connections below call these members on every event; an empty member does nothing.
    chbRubroOnChange = [this] { chbRubroChange(chbRubro); };
    eRubroOnKeyDown = [this](int& key) { eRubroKeyDown(eRubro, key); };
    connect(chbRubro, &QCheckBox::toggled, this, Guard([this] {
                if (chbRubroOnChange)
                    chbRubroOnChange();
            }));
    connect(chbSubRubro, &QCheckBox::toggled, this, Guard([this] { chbSubRubroChange(chbSubRubro); }));
    TTeclaControl::Enlazar(eRubro, [this](int& key, Qt::KeyboardModifiers) {
        if (eRubroOnKeyDown)
            eRubroOnKeyDown(key);
    });
}

TfrmeRubro::~TfrmeRubro() = default;

void TfrmeRubro::Prepare()
{
    // -1 only until MostrarActual below recomputes the selection from the first row.
    FIdRubroSeleccionado = -1;
    FNombreRubro.clear();
    FNombreRubroConHijos.clear();
    FCheckRubro = false;
    FCheckSubRubro = false;

    qryRubro->Close();
    qryRubro->SetDatabase(&dmprincipal->IBD);
    // The transaction is used as given; Prepare does not start it.
    qryRubro->SetTransaction(FTrans ? FTrans : &dmlectura->IBTRead);
    if (!qryRubro->Prepared())
        qryRubro->Prepare();
    qryRubro->Open();
    MostrarActual();
}

void TfrmeRubro::UnPrepare()
{
    qryRubro->Close();
}

int TfrmeRubro::IdRubroActual() const
{
    // A closed query gives 0 instead of reading a field.
    return qryRubro->Active() ? qryRubro->FieldByName(QStringLiteral("ID_RUBRO")).AsInteger() : 0;
}

void TfrmeRubro::MostrarActual()
{
    // The box shows the current category; a change of it recomputes the
    // selection (also when two categories share a name).
    const QSignalBlocker quieto(eRubro);
    eRubro->setText(qryRubro->FieldByName(QStringLiteral("NOMBRE")).AsString());
    RecalcularSeleccion();
}

void TfrmeRubro::RecalcularSeleccion()
{
    const int id = qryRubro->FieldByName(QStringLiteral("ID_RUBRO")).AsInteger();
    // A hidden "Rubro" box (filter off) always gives the plain id; with both boxes checked, id 5
    // with children 12 and 13 gives the text "5,12,13", and id 0 gives the int 0.
    if (!chbRubro->isHidden() && chbRubro->isChecked()) {
        if (chbSubRubro->isChecked())
            FIdRubroSeleccionado = id != 0 ? QVariant(ObtenerRubroConHijos(id)) : QVariant(0);
        else
            FIdRubroSeleccionado = id;
    } else {
        FIdRubroSeleccionado = id;
    }
    FNombreRubro = qryRubro->FieldByName(QStringLiteral("NOMBRE")).AsString();
    // The path is looked up whatever the boxes say.
    FNombreRubroConHijos = ObtenerRutaRubro(id);
    if (OnChange)
        OnChange(nullptr);
}

QString TfrmeRubro::ObtenerRubroConHijos(int idRubro)
{
    TIBTransaction& tr = dmlectura->IBTRead;
    // Both helper queries run on the read transaction under a TransactionGuard, not on the one
    // given by SetTrans.
    TransactionGuard guard(tr);
    QryRubroPadreConHijos->Close();
    QryRubroPadreConHijos->SetDatabase(&dmprincipal->IBD);
    QryRubroPadreConHijos->SetTransaction(&tr);
    QryRubroPadreConHijos->ParamByName(QStringLiteral("id_rubro")).SetAsInteger(idRubro);
    QryRubroPadreConHijos->Open();
    QString lista;
    // Each row adds a leading comma, which mid(1) drops; no rows give an empty string.
    for (; !QryRubroPadreConHijos->Eof(); QryRubroPadreConHijos->Next())
        lista += QLatin1Char(',') + QryRubroPadreConHijos->FieldByName(QStringLiteral("ID_RUBRO")).AsString();
    QryRubroPadreConHijos->Close();
    return lista.mid(1);
}

QString TfrmeRubro::ObtenerRutaRubro(int idRubro)
{
    TIBTransaction& tr = dmlectura->IBTRead;
    TransactionGuard guard(tr);
    qryRubroPadre->Close();
    qryRubroPadre->SetDatabase(&dmprincipal->IBD);
    qryRubroPadre->SetTransaction(&tr);
    qryRubroPadre->ParamByName(QStringLiteral("i_id_rubro")).SetAsInteger(idRubro);
    qryRubroPadre->Open();
    QString ruta;
    for (; !qryRubroPadre->Eof(); qryRubroPadre->Next())
        ruta = qryRubroPadre->FieldByName(QStringLiteral("O_RUBRO")).AsString() + QStringLiteral("->") + ruta;
    qryRubroPadre->Close();
    guard.Rollback();
    if (!ruta.isEmpty())
        ruta = LeftChars(ruta, quint16(ruta.size() - 2));
    return ruta;
}

void TfrmeRubro::chbRubroChange(QObject*)
{
    FCheckRubro = chbRubro->isChecked();
    eRubro->setEnabled(FCheckRubro);
    chbSubRubro->setEnabled(FCheckRubro);
    // Checking "Rubro" also checks the sub-category box, whose own handler then recomputes;
    // unchecking clears it, and when it was checked that handler recomputes the plain id.
    chbSubRubro->setChecked(FCheckRubro);
    if (FCheckRubro) {
        eRubro->setFocus();
        RecalcularSeleccion();
    }
}

void TfrmeRubro::chbSubRubroChange(QObject*)
{
    FCheckSubRubro = chbSubRubro->isChecked();
    if (FCheckSubRubro)
        eRubro->setFocus();
    RecalcularSeleccion();
}

void TfrmeRubro::eRubroKeyDown(QObject*, int& Key)
{
    // Any key but F3 passes through untouched.
    if (Key != Qt::Key_F3)
        return;
    const int elegido = TfrmSeleccionarRubro::ExecuteModal(this, IdRubroActual());
    // -1 from the picker means nothing was chosen.
    if (elegido != -1)
        UbicarRubro(elegido);
}

void TfrmeRubro::UbicarRubro(int idRubro)
{
    // MostrarActual recomputes from whatever row is current after the search.
    qryRubro->Locate(QStringLiteral("ID_RUBRO"), idRubro);
    MostrarActual();
}

void TfrmeRubro::SetHabilitarFiltro(bool value)
{
    // With the filter on, the category box starts disabled and is enabled only by checking
    // "Rubro"; with it off, the boxes are hidden and the box is editable.
    chbRubro->setVisible(value);
    chbSubRubro->setVisible(value);
    eRubro->setEnabled(!value);
}

void TfrmeRubro::SetInicializar(int idRubro)
{
    UbicarRubro(idRubro);
}

void TfrmeRubro::SetHabilitarControles(bool value)
{
    chbRubro->setEnabled(value);
    chbSubRubro->setEnabled(value);
    eRubro->setEnabled(value);
    // The category box stays disabled while "Rubro" is unchecked, whatever value says.
    if (!chbRubro->isChecked())
        eRubro->setEnabled(false);
}
