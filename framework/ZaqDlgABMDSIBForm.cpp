#include "ZaqDlgABMDSIBForm.h"

#include "ZaqAccesoPermisos.h"

#include "IBError.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "Savepoint.h"

namespace {
const QString kPunto = QStringLiteral("ZAQ_ABM_ACEPTAR");
}

TfrmZaqDlgABMDSIBForm::TfrmZaqDlgABMDSIBForm(QWidget* AOwner)
    : TfrmZaqDlgABMDSForm(AOwner)
{
}

QString TfrmZaqDlgABMDSIBForm::DescripcionLog()
{
    const QString id = QString::number(Resultado());
    switch (FAccion) {
    case 0: return QStringLiteral("Inserción de registro ID = ") + id;
    case 1: return QStringLiteral("Modificación de registro ID = ") + id;
    case 2: return QStringLiteral("Eliminación de registro ID = ") + id;
    case 3: return QStringLiteral("Visualización de registro ID = ") + id;
    default: return {};
    }
}

TIBTransaction& TfrmZaqDlgABMDSIBForm::Transaccion() const
{
    auto* qry = qobject_cast<TIBQuery*>(FDataSet);
    if (!qry)
        throw EDatabaseError(QStringLiteral("Dataset is not a Firebird dataset"));
    TIBTransaction* t = qry->Transaction();
    if (!t)
        throw EDatabaseError(QStringLiteral("Transaction not assigned"));
    return *t;
}

void TfrmZaqDlgABMDSIBForm::IniciarTransaccion()
{
    FInicioTransaccion = FTransaccion.Begin(Transaccion());
}

void TfrmZaqDlgABMDSIBForm::ConfirmarTransaccion()
{
    FTransaccion.Commit();
    FInicioTransaccion = false;
}

void TfrmZaqDlgABMDSIBForm::CancelarTransaccion()
{
    FTransaccion.Rollback();
    FInicioTransaccion = false;
}

void TfrmZaqDlgABMDSIBForm::EjecutarAccion()
{
    TfrmZaqDlgABMDSForm::EjecutarAccion();
    auto* acceso = dynamic_cast<IAccesoPermisos*>(FAccesoUsr);
    if (acceso && acceso->Hacer_Log_Seg())
        acceso->Registrar_Seg_Log_Usuario(FAccion, DescripcionLog());
}

void TfrmZaqDlgABMDSIBForm::EjecutarEnTransaccion(const QString& sql)
{
    Savepoint::Execute(Transaccion(), sql, qobject_cast<TIBQuery*>(FDataSet)->Database());
}

void TfrmZaqDlgABMDSIBForm::IniciarPuntoGuardado()
{
    FPuntoGuardado = false;
    if (!qobject_cast<TIBQuery*>(FDataSet) || !Transaccion().InTransaction())
        return;
    EjecutarEnTransaccion(QStringLiteral("SAVEPOINT ") + kPunto);
    FPuntoGuardado = true;
}

void TfrmZaqDlgABMDSIBForm::DeshacerHastaPuntoGuardado()
{
    if (!FPuntoGuardado)
        return;
    FPuntoGuardado = false;
    if (Transaccion().InTransaction())
        EjecutarEnTransaccion(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kPunto);
}

void TfrmZaqDlgABMDSIBForm::LiberarPuntoGuardado()
{
    if (!FPuntoGuardado)
        return;
    FPuntoGuardado = false;
    // A committed transaction took its savepoints with it.
    if (Transaccion().InTransaction())
        EjecutarEnTransaccion(QStringLiteral("RELEASE SAVEPOINT ") + kPunto + QStringLiteral(" ONLY"));
}
