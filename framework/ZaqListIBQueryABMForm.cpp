/*
 * Binds the query list to a TIBQuery that the window owns. InicializarForm points FDataSet at Qry
 * before the inherited steps so the grids show it. The transaction hooks go through a
 * TransactionGuard on Qry's transaction, and the query hooks map to Qry's prepare, close and SQL
 * text.
 */
#include "ZaqListIBQueryABMForm.h"

#include "IBError.h"
#include "IBQuery.h"
#include "IBTransaction.h"

TfrmZaqListIBQueryABMForm::TfrmZaqListIBQueryABMForm(QWidget* AOwner)
    : TfrmZaqListQueryABMForm(AOwner)
    , Qry(new TIBQuery(this))
{
    Qry->setObjectName(QStringLiteral("Qry"));
}

TfrmZaqListIBQueryABMForm::~TfrmZaqListIBQueryABMForm()
{
    // The grids go before the query they show.
    AsignarDataSetGrilla(nullptr);
}

void TfrmZaqListIBQueryABMForm::InicializarForm()
{
    // This must come before the inherited call, which hands FDataSet to the grids.
    FDataSet = Qry;
    TfrmZaqListQueryABMForm::InicializarForm();
}

TIBTransaction& TfrmZaqListIBQueryABMForm::Transaccion() const
{
    TIBTransaction* t = Qry->Transaction();
    // With no transaction assigned, opening fails here when IniciarTransaccion runs.
    if (!t)
        throw EDatabaseError(QStringLiteral("Transaction not assigned"));
    return *t;
}

void TfrmZaqListIBQueryABMForm::IniciarTransaccion()
{
    // The mark takes Begin's answer, so closing cancels only a transaction this window began.
    FInicioTransaccion = FTransaccion.Begin(Transaccion());
}

void TfrmZaqListIBQueryABMForm::ConfirmarTransaccion()
{
    FTransaccion.Commit();
    FInicioTransaccion = false;
}

void TfrmZaqListIBQueryABMForm::CancelarTransaccion()
{
    // A close must not fail on a transaction that has already ended: the
    // guard leaves an ended one alone.
    FTransaccion.Rollback();
    FInicioTransaccion = false;
}

void TfrmZaqListIBQueryABMForm::PrepararConsulta()
{
    Qry->Prepare();
}

void TfrmZaqListIBQueryABMForm::LiberarConsulta()
{
    // An unprepared query is left untouched.
    if (Qry->Prepared()) {
        Qry->Close();
        Qry->UnPrepare();
    }
}

void TfrmZaqListIBQueryABMForm::LimpiarConsulta()
{
    Qry->Close();
    Qry->SetSQL(QString());
}

void TfrmZaqListIBQueryABMForm::AgregarSQL(const QString& linea)
{
    const QString actual = Qry->SQL();
    // Lines are joined with a newline; the first line goes in without a leading one.
    Qry->SetSQL(actual.isEmpty() ? linea : actual + QLatin1Char('\n') + linea);
}
