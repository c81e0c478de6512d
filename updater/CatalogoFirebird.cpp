#include "CatalogoFirebird.h"

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"

#include <QFile>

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
    ibd.Close();
}
