#pragma once

#include "IBDatabase.h"
#include "IBParams.h"
#include "IBTransaction.h"

#include <memory>

class IBStatement;

// A stored-procedure call (TIBStoredProc). Its parameters are read from the
// database (RDB$PROCEDURE_PARAMETERS) when it is prepared: inputs in their
// declared order, then outputs. ParamByName prepares on first use and throws
// for a name the procedure does not declare. ExecProc runs the procedure on
// the (active) transaction and fills the output parameters.
class TIBStoredProc : protected IBDatabaseClient, protected IBTransactionClient {
public:
    TIBStoredProc();
    ~TIBStoredProc();
    TIBStoredProc(const TIBStoredProc&) = delete;
    TIBStoredProc& operator=(const TIBStoredProc&) = delete;

    TIBDatabase* Database() const;
    void SetDatabase(TIBDatabase* db);
    TIBTransaction* Transaction() const { return m_transaction; }
    void SetTransaction(TIBTransaction* tra);

    QString StoredProcName() const { return m_name; }
    void SetStoredProcName(const QString& name);

    void Prepare();
    void UnPrepare();
    bool Prepared() const;
    TParams& Params();
    TParam& ParamByName(const QString& name);
    void ExecProc();

protected:
    void DatabaseClosing() override { UnPrepare(); }
    void DatabaseDestroyed() override;
    void TransactionEnding() override {}
    void TransactionDestroyed() override { m_transaction = nullptr; }

private:
    void reRegister();

    TIBDatabase* m_database = nullptr;
    TIBDatabase* m_clientOf = nullptr;
    TIBTransaction* m_transaction = nullptr;
    QString m_name;
    TParams m_params;
    QStringList m_inputs;
    QStringList m_outputs;
    std::unique_ptr<IBStatement> m_stmt;
};
