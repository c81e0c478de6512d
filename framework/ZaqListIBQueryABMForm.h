#pragma once

#include "ZaqListQueryABMForm.h"

#include "TransactionGuard.h"

class TIBQuery;
class TIBTransaction;

// The query list on a Firebird query `Qry` (owned by the window). Descendants
// set its database and transaction before the inherited InicializarForm and
// fill its text in the clause steps (AgregarSQL adds a line).
//
// Transaction: opening starts Qry's transaction when it is idle, and the list
// then rolls it back when it closes; a transaction found active belongs to
// whoever started it and is left alone. Nothing commits it but
// ConfirmarTransaccion, which no base step calls.
class TfrmZaqListIBQueryABMForm : public TfrmZaqListQueryABMForm {
    Q_OBJECT
public:
    explicit TfrmZaqListIBQueryABMForm(QWidget* AOwner = nullptr);
    ~TfrmZaqListIBQueryABMForm() override;

protected:
    // FDataSet := Qry, then the inherited steps.
    void InicializarForm() override;
    // Starts Qry's transaction when idle (and marks it as this window's).
    void IniciarTransaccion() override;
    // Commits what IniciarTransaccion started, when still active; the mark is
    // cleared.
    void ConfirmarTransaccion() override;
    // Rolls back what IniciarTransaccion started, when still active; the mark
    // is cleared.
    void CancelarTransaccion() override;
    void PrepararConsulta() override;
    // Closes and unprepares Qry when it is prepared.
    void LiberarConsulta() override;
    // Closes Qry and clears its text (and with it its parameters).
    void LimpiarConsulta() override;

    // Appends a line to Qry's text (parameter values already set survive).
    void AgregarSQL(const QString& linea);

    // Qry's transaction; EDatabaseError when none is assigned.
    TIBTransaction& Transaccion() const;

    TIBQuery* Qry = nullptr;

private:
    // The transaction this window started, if any.
    TransactionGuard FTransaccion;
};
