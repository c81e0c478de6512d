#pragma once

#include "IBTransaction.h"

#include <functional>
#include <utility>

// Runs `accion` once, when the transaction is next about to end: a commit
// then goes to the server right after (what a save does last).
class AlTerminarTransaccion : private IBTransactionClient {
public:
    AlTerminarTransaccion(TIBTransaction& t, std::function<void()> accion)
        : m_transaccion(&t), m_accion(std::move(accion))
    {
        t.AddClient(this);
    }
    ~AlTerminarTransaccion()
    {
        if (m_transaccion)
            m_transaccion->RemoveClient(this);
    }
    AlTerminarTransaccion(const AlTerminarTransaccion&) = delete;
    AlTerminarTransaccion& operator=(const AlTerminarTransaccion&) = delete;

private:
    void TransactionEnding() override
    {
        if (auto accion = std::exchange(m_accion, {}))
            accion();
    }
    void TransactionLost() override {}
    void TransactionDestroyed() override { m_transaccion = nullptr; }

    TIBTransaction* m_transaccion;
    std::function<void()> m_accion;
};
