#pragma once

#include "IBParams.h"
#include "IBSqlClient.h"

#include <memory>

class IBStatement;

// A stored-procedure call (TIBStoredProc). Its parameters are read from the
// database (RDB$PROCEDURE_PARAMETERS) when it is prepared: inputs in their
// declared order, then outputs. ParamByName prepares on first use and throws
// for a name the procedure does not declare. ExecProc runs the procedure on
// the (active) transaction and fills the output parameters.
//
// Database and transaction: IBSqlClient.
class TIBStoredProc : public IBSqlClient {
public:
    TIBStoredProc();
    ~TIBStoredProc();

    QString StoredProcName() const { return m_name; }
    void SetStoredProcName(const QString& name);

    void Prepare();
    void UnPrepare() override;
    bool Prepared() const;
    TParams& Params();
    TParam& ParamByName(const QString& name);
    void ExecProc();

protected:
    void DatabaseClosing() override { UnPrepare(); }
    void TransactionEnding() override {}

private:
    QString m_name;
    TParams m_params;
    QStringList m_inputs;
    QStringList m_outputs;
    std::unique_ptr<IBStatement> m_stmt;
};
