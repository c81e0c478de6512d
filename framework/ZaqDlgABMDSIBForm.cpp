/*
 * Runs the Firebird side of the record dialog's save: each transaction, the savepoint around each
 * accept and the security-log entry after each action. IniciarPuntoGuardado sets the savepoint and
 * notes the engine's number for the attempt's transaction. DeshacerHastaPuntoGuardado and
 * LiberarPuntoGuardado then undo or drop that savepoint. When the connection is cut,
 * SoltarTrabajoPerdido hands the number on to FTransaccionCortada and FTransaccionPorConsultar.
 * EsperarTrabajoPerdido polls the server until that transaction is gone. CambioGuardado then reads
 * row versions against the number to tell whether the cut save was stored.
 */
#include "ZaqDlgABMDSIBForm.h"

#include "ZaqAccesoPermisos.h"

#include "IBDataSet.h"
#include "IBError.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "Savepoint.h"
#include "TransactionGuard.h"

#include "BusyCursor.h"
#include "Exception.h"

#include <QRegularExpression>

#include <chrono>
#include <thread>

namespace {
// The savepoint name shared by the SAVEPOINT, ROLLBACK TO and RELEASE statements, so all three
// address the same savepoint.
const QString kPunto = QStringLiteral("ZAQ_ABM_ACEPTAR");
// How long the next accept waits for the server to end a cut transaction.
constexpr std::chrono::seconds kEsperaTransaccionCortada{5};
}

TfrmZaqDlgABMDSIBForm::TfrmZaqDlgABMDSIBForm(QWidget* AOwner)
    : TfrmZaqDlgABMDSForm(AOwner)
{
}

QString TfrmZaqDlgABMDSIBForm::DescripcionLog()
{
    // Resultado is -1 when no key was stored, so an unsaved action logs "ID = -1".
    const QString id = QString::number(Resultado());
    switch (FAccion) {
    case 0: return QStringLiteral("Inserción de registro ID = ") + id;
    case 1: return QStringLiteral("Modificación de registro ID = ") + id;
    case 2: return QStringLiteral("Eliminación de registro ID = ") + id;
    case 3: return QStringLiteral("Visualización de registro ID = ") + id;
    default: return {};
    }
}

// Both failures throw, so callers always get a live transaction and never check for null.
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
    // Keeps what Begin answers, so commit and rollback act only on a transaction this dialog
    // began.
    FInicioTransaccion = FTransaccion.Begin(Transaccion());
}

void TfrmZaqDlgABMDSIBForm::ConfirmarTransaccion()
{
    // One already lost is refused without the server.
    const bool alServidor = FTransaccion.Started() && !Transaccion().Lost();
    try {
        FTransaccion.Commit();
    } catch (const EIBConnectionLost&) {
        // Only a lost connection sets the flag, and it is rethrown so the caller still sees the
        // failure; other errors leave it false as IniciarPuntoGuardado reset it.
        FConfirmacionCortada = alServidor;
        throw;
    }
    // Reached only on success; after a failed commit FInicioTransaccion stays set.
    FInicioTransaccion = false;
}

bool TfrmZaqDlgABMDSIBForm::ConfirmacionCortada() const
{
    return FConfirmacionCortada;
}

void TfrmZaqDlgABMDSIBForm::CancelarTransaccion()
{
    FTransaccion.Rollback();
    FInicioTransaccion = false;
}

void TfrmZaqDlgABMDSIBForm::AccionTerminada()
{
    TfrmZaqDlgABMDSForm::AccionTerminada();
    // Only an access object that also implements IAccesoPermisos is logged to; a null or other one
    // gets no entry.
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
    // Cleared at each attempt so flags from an earlier accept do not carry over.
    FPuntoGuardado = false;
    FConfirmacionCortada = false;
    // With no active transaction no savepoint is set, and FPuntoGuardado stays false so undo and
    // release do nothing.
    if (!qobject_cast<TIBQuery*>(FDataSet) || !Transaccion().InTransaction())
        return;
    EjecutarEnTransaccion(QStringLiteral("SAVEPOINT ") + kPunto);
    // Set as soon as the savepoint exists, before the number query, so a failing query still
    // leaves the savepoint to be undone.
    FPuntoGuardado = true;
    TIBQuery qry;
    qry.SetDatabase(qobject_cast<TIBQuery*>(FDataSet)->Database());
    qry.SetTransaction(&Transaccion());
    // current_transaction is the engine's number for this transaction, kept in case the connection
    // is cut.
    qry.SetSQL(QStringLiteral("select current_transaction from rdb$database"));
    qry.Open();
    FTransaccionIntento = qry.Fields(0).AsInt64();
}

void TfrmZaqDlgABMDSIBForm::DeshacerHastaPuntoGuardado()
{
    if (!FPuntoGuardado)
        return;
    // Cleared before the statement, so a failing rollback is not tried again on the next call.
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

bool TfrmZaqDlgABMDSIBForm::TrabajoPerdido() const
{
    auto* qry = qobject_cast<TIBQuery*>(FDataSet);
    // Only a transaction this dialog started counts; one begun elsewhere is never reported as lost
    // here.
    return qry && qry->Transaction() && FTransaccion.Started() && qry->Transaction()->Lost();
}

void TfrmZaqDlgABMDSIBForm::SoltarTrabajoPerdido()
{
    FPuntoGuardado = false;
    // Both get the attempt's number: the first is cleared after the wait, the second stays for
    // CambioGuardado.
    FTransaccionCortada = FTransaccionIntento;
    FTransaccionPorConsultar = FTransaccionIntento;
    CancelarTransaccion();
}

void TfrmZaqDlgABMDSIBForm::EsperarTrabajoPerdido()
{
    // Zero means there is nothing to wait for: no cut attempt, or a wait that already finished.
    if (FTransaccionCortada == 0)
        return;
    // A stalled server that goes on again first finishes what it had been
    // sent (a commit, maybe) and only then sees the connection gone: until
    // then the cut transaction holds its rows and may still commit.
    TIBDatabase* base = qobject_cast<TIBQuery*>(FDataSet)->Database();
    const BusyCursor reloj;
    // A five-second limit polled every 100 ms, so about fifty checks at most.
    const auto limite = std::chrono::steady_clock::now() + kEsperaTransaccionCortada;
    for (;;) {
        // A fresh read-only transaction each round, because the monitoring tables keep one
        // snapshot per transaction.
        TIBTransaction lectura(base);
        lectura.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version")
                         << QStringLiteral("nowait") << QStringLiteral("read");
        TransactionGuard guarda(lectura);
        TIBQuery qry;
        qry.SetDatabase(base);
        qry.SetTransaction(&lectura);
        // Not this connection's: a restarted server may number anew.
        qry.SetSQL(QStringLiteral("select count(*) from mon$transactions where mon$transaction_id = :id "
                                  "and mon$attachment_id <> current_connection"));
        qry.ParamByName(QStringLiteral("id")).SetAsInt64(FTransaccionCortada);
        qry.Open();
        const bool viva = qry.Fields(0).AsInteger() > 0;
        qry.Close();
        guarda.Rollback();
        if (!viva)
            break;
        // Checked after a poll, so at least one check runs. On throw FTransaccionCortada stays
        // set, so the next accept waits again.
        if (std::chrono::steady_clock::now() >= limite)
            throw Exception(QStringLiteral("El servidor de la base de datos todavía no terminó lo que se estaba "
                                           "guardando cuando se perdió la conexión. Intente aceptar nuevamente en "
                                           "unos instantes."));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // FTransaccionPorConsultar is left as it was, so the rows can still be checked.
    FTransaccionCortada = 0;
}

std::optional<bool> TfrmZaqDlgABMDSIBForm::RegistroPresente(int clave)
{
    auto* ds = qobject_cast<TIBDataSet*>(FDataSet);
    // With no refresh statement the row cannot be read, so the answer is unknown.
    if (!ds || ds->RefreshSQL().trimmed().isEmpty())
        return std::nullopt;
    TIBQuery qry;
    qry.SetDatabase(ds->Database());
    qry.SetTransaction(&Transaccion());
    qry.SetSQL(ds->RefreshSQL());
    TParam* parametro = qry.Params().FindParam(FFieldReturn);
    // The statement must have exactly one parameter, named as FFieldReturn, e.g. "where ID = :ID"
    // with FFieldReturn "ID"; anything else gives unknown.
    if (!parametro || qry.Params().Count() != 1)
        return std::nullopt;
    parametro->SetAsInteger(clave);
    qry.Open();
    return !qry.IsEmpty();
}

std::optional<bool> TfrmZaqDlgABMDSIBForm::CambioGuardado(int clave, bool registroEscrito)
{
    auto* ds = qobject_cast<TIBDataSet*>(FDataSet);
    // Without the cut transaction's number there is nothing to look for.
    if (!ds || FTransaccionPorConsultar == 0)
        return std::nullopt;
    // Three outcomes: a row version written by the cut transaction means stored; a row this
    // attempt wrote without that version means not stored; otherwise unknown.
    if (EscritoPorIntentoCortado(*ds, FFieldReturn, clave))
        return true;
    if (registroEscrito)
        return false;
    return std::nullopt;
}

bool TfrmZaqDlgABMDSIBForm::EscritoPorIntentoCortado(const TIBDataSet& ds, const QString& campo, int clave)
{
    if (FTransaccionPorConsultar == 0)
        return false;
    // The table is the one its statements write.
    static const QRegularExpression tablaEscrita(QStringLiteral(R"(^\s*(?:insert\s+into|update)\s+("[^"]+"|\w+))"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // ModifySQL is tried first and InsertSQL only when it does not match; e.g. "update CLIENTES
    // set ..." captures CLIENTES.
    QRegularExpressionMatch m = tablaEscrita.match(ds.ModifySQL());
    if (!m.hasMatch())
        m = tablaEscrita.match(ds.InsertSQL());
    if (!m.hasMatch())
        return false;
    TIBQuery qry;
    qry.SetDatabase(ds.Database());
    qry.SetTransaction(&Transaccion());
    // Each row version carries the number of the transaction that wrote it;
    // one that did not commit leaves none to read.
    qry.SetSQL(QStringLiteral("select first 1 1 from %1 where %2 = :clave and rdb$record_version = :intento")
                   .arg(m.captured(1), campo));
    qry.ParamByName(QStringLiteral("clave")).SetAsInteger(clave);
    qry.ParamByName(QStringLiteral("intento")).SetAsInt64(FTransaccionPorConsultar);
    qry.Open();
    return !qry.IsEmpty();
}
