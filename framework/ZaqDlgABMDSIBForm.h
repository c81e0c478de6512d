#pragma once

#include "ZaqDlgABMDSForm.h"

#include "TransactionGuard.h"

class TIBDataSet;
class TIBTransaction;

// The data-set edit dialog on a Firebird data set (a TIBQuery or TIBDataSet)
// and its own transaction: opening starts it when idle (and the dialog then
// commits it on a successful save, or rolls it back when it closes without
// one); a transaction found active is left to whoever started it. Each accept
// runs under a savepoint, so a failed save undoes exactly its own work, in
// either case; one whose work went with a lost connection rolls the
// transaction back and starts it again (see TfrmZaqDlgABMDSForm). After each
// action an attached access object with the security log switched on gets an
// entry (DescripcionLog).
class TfrmZaqDlgABMDSIBForm : public TfrmZaqDlgABMDSForm {
    Q_OBJECT
public:
    explicit TfrmZaqDlgABMDSIBForm(QWidget* AOwner = nullptr);

protected:
    // "Inserción de registro ID = ", "Modificación de registro ID = ",
    // "Eliminación de registro ID = " or "Visualización de registro ID = "
    // followed by the result; empty for any other action code.
    virtual QString DescripcionLog();

    // Starts the data set's transaction when idle (and marks it as this
    // dialog's).
    void IniciarTransaccion() override;
    // Commits what IniciarTransaccion started, when still active.
    void ConfirmarTransaccion() override;
    // Rolls back what IniciarTransaccion started, when still active.
    void CancelarTransaccion() override;
    // The security-log entry.
    void AccionTerminada() override;

    void IniciarPuntoGuardado() override;
    void DeshacerHastaPuntoGuardado() override;
    void LiberarPuntoGuardado() override;
    // The transaction this dialog started lost its work with the connection.
    bool TrabajoPerdido() const override;
    // Rolls it back (the server drops it once it sees the connection gone).
    void SoltarTrabajoPerdido() override;
    // Until the server has ended the transaction of the cut attempt.
    void EsperarTrabajoPerdido() override;
    // Reads the row by its key with the data set's refresh statement (whose
    // key parameter is named as the return field), in the transaction.
    std::optional<bool> RegistroPresente(int clave) override;
    // The attempt's commit went to the server and the connection was lost
    // before its answer.
    bool ConfirmacionCortada() const override;
    // The row as stored now was written by the cut attempt's transaction:
    // stored. Not written by it, when the attempt posted it: not stored.
    std::optional<bool> CambioGuardado(int clave, bool registroEscrito) override;
    // Whether a row of the table that `ds` writes, whose column `campo` is
    // `clave`, is stored as the cut attempt's transaction wrote it: so an
    // editor that writes other tables too can tell its save.
    bool EscritoPorIntentoCortado(const TIBDataSet& ds, const QString& campo, int clave);

    // The data set's transaction; EDatabaseError when the data set is not a
    // Firebird one or has none.
    TIBTransaction& Transaccion() const;

private:
    void EjecutarEnTransaccion(const QString& sql);

    bool FPuntoGuardado = false;
    // The engine's number of the transaction of the last attempt, and of one
    // cut with the connection that the server may not have ended yet.
    qint64 FTransaccionIntento = 0;
    qint64 FTransaccionCortada = 0;
    // The same, kept after the wait: its rows tell whether it committed.
    qint64 FTransaccionPorConsultar = 0;
    bool FConfirmacionCortada = false;
    // The transaction this dialog started, if any.
    TransactionGuard FTransaccion;
};
