#include "CatalogoFirebird.h"

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"

#include <QFile>

// While it lives, Interrumpir reaches the open connection. It lets go before
// the connection's transactions end and it detaches, dropping a cancellation
// that no statement met, so that they end normally.
class CatalogoFirebird::Abierta {
public:
    Abierta(CatalogoFirebird& catalogo, TIBDatabase& ibd) : m_catalogo(catalogo)
    {
        const std::lock_guard<std::mutex> guard(m_catalogo.m_mutex);
        m_catalogo.m_abierta = &ibd;
        if (m_catalogo.m_interrumpido)
            ibd.CancelOperation();
    }
    ~Abierta() { Soltar(); }
    Abierta(const Abierta&) = delete;
    Abierta& operator=(const Abierta&) = delete;

    void Soltar() noexcept
    {
        const std::lock_guard<std::mutex> guard(m_catalogo.m_mutex);
        if (m_catalogo.m_abierta && m_catalogo.m_interrumpido)
            m_catalogo.m_abierta->ClearCancellation();
        m_catalogo.m_abierta = nullptr;
    }

private:
    CatalogoFirebird& m_catalogo;
};

void CatalogoFirebird::Interrumpir() noexcept
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_interrumpido = true;
    if (m_abierta)
        m_abierta->CancelOperation();
}

QString CatalogoFirebird::LeerVersion(const QString& base, const QStringList& params)
{
    TIBDatabase ibd;
    ibd.SetDatabaseName(base);
    ibd.Params() = params;
    TIBTransaction ibt(&ibd);
    ibt.Params() = QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
    TIBQuery query;
    query.SetDatabase(&ibd);
    query.SetTransaction(&ibt);

    // Connection and transaction errors leave with their own text; the
    // destructors roll back and disconnect on every path.
    ibd.Open();
    // Declared after the transaction: lets go before it rolls back.
    Abierta abierta(*this, ibd);
    ibt.StartTransaction();
    QString version;
    try {
        query.SetSQL(QStringLiteral("select C.VERSION_APLICACION from CONFIGURACION C"));
        query.Open();
        const TField& campo = query.FieldByName(QStringLiteral("VERSION_APLICACION"));
        version = query.Eof() || campo.IsNull() ? QString() : campo.AsString();
        query.Close();
    } catch (const Exception& e) {
        throw EConsultaVersion(e.Message());
    }
    abierta.Soltar();
    if (ibt.InTransaction())
        ibt.Rollback();
    ibd.Close();
    return version;
}

void CatalogoFirebird::EjecutarScript(const QString& base, const QStringList& params, const QString& archivo,
                                      const EventosScript& eventos)
{
    TIBDatabase ibd;
    ibd.SetDatabaseName(base);
    ibd.SetSQLDialect(3);
    ibd.Params() = params;
    try {
        ibd.Open();
    } catch (const Exception& e) {
        throw EConexionScript(e.Message());
    }
    // Declared after the connection: destroyed first, rolling back what a
    // failed script left open.
    TIBTransaction ibt(&ibd);
    TIBScript script;
    script.SetDatabase(&ibd);
    script.SetTransaction(&ibt);
    // Declared last: lets go first, before the rollback and the detach.
    Abierta abierta(*this, ibd);
    script.LoadFromFile(archivo);
    script.BeforeStatement = [&eventos](const TIBScriptStatement& sentencia) {
        if (eventos.AntesSentencia)
            eventos.AntesSentencia(sentencia.Text(), QString());
    };
    script.OnError = [&eventos](const QString& sentencia, const QString& error) {
        if (eventos.Error)
            eventos.Error(sentencia, error);
    };
    script.ExecuteScript();
    if (ibt.InTransaction())
        ibt.Commit();
    abierta.Soltar();
    ibd.Close();
}
