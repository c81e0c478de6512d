/*
 * Implements the error dictionary: one shared instance whose prepared query looks up, in
 * DICCIO_ERROR, the message text for a constraint name. SetIBDConeccion points the query and the
 * dictionary's own transaction at a database; until it is called, every look-up answers empty.
 * BuscarDetalle first asks the system catalog whether the table exists, then reads the row, both
 * inside one guard on that transaction. MostrarMensajeIB turns a Firebird exception into an error
 * box from that text.
 */
#include "Diccionario.h"

#include "ZaqMensajesError.h"

#include "Application.h"
#include "IBQuery.h"
#include "MessageDlg.h"
#include "TransactionGuard.h"

TDiccionario::TDiccionario()
    : FibTransaction(std::make_unique<TIBTransaction>()), FQry(std::make_unique<TIBQuery>())
{
    FQry->SetSQL(QStringLiteral("select * from diccio_error where codigo_error = :iCodigo"));
}

TDiccionario::~TDiccionario()
{
    // The query goes before the transaction it runs in.
    FQry.reset();
}

void TDiccionario::SetIBDConeccion(TIBDatabase* pIBD)
{
    // Setting the same connection again does nothing, so the prepared query is kept.
    if (pIBD == FConeccionDiccionario)
        return;
    // An open query or active transaction belongs to the old database, so both are ended before
    // the switch.
    FQry->Close();
    if (FibTransaction->InTransaction())
        FibTransaction->Rollback();
    FConeccionDiccionario = pIBD;
    FibTransaction->SetDefaultDatabase(pIBD);
    FQry->SetDatabase(pIBD);
    FQry->SetTransaction(FibTransaction.get());
}

QString TDiccionario::BuscarDetalle(const QString& nombre)
{
    if (!FConeccionDiccionario)
        return QString();
    // One guard covers both the catalog probe and the row read.
    TransactionGuard lectura(*FibTransaction);

    bool hayTabla = false;
    {
        // Probing the catalog first lets a database without the table answer empty instead of
        // failing when the query is prepared.
        TIBQuery prueba;
        prueba.SetDatabase(FConeccionDiccionario);
        prueba.SetTransaction(FibTransaction.get());
        prueba.SetSQL(QStringLiteral(
            "SELECT RDB$RELATION_NAME as nombre FROM RDB$RELATIONS r where r.RDB$RELATION_NAME = :tabla"));
        prueba.ParamByName(QStringLiteral("tabla")).SetAsString(QStringLiteral("DICCIO_ERROR"));
        prueba.Prepare();
        prueba.Open();
        hayTabla = !prueba.IsEmpty();
        prueba.Close();
    }
    if (!hayTabla)
        return QString();

    FQry->Close();
    FQry->ParamByName(QStringLiteral("iCodigo")).SetAsString(nombre);
    // Prepared on first use after a switch; later look-ups reuse it.
    if (!FQry->Prepared())
        FQry->Prepare();
    QString texto;
    try {
        FQry->Open();
        if (!FQry->IsEmpty())
            texto = FQry->FieldByName(QStringLiteral("detalle_error")).AsString();
    } catch (...) {
        FQry->Close();
        throw;
    }
    FQry->Close();
    return texto;
}

bool TDiccionario::MostrarMensajeIB(const std::exception& E)
{
    if (!EsErrorFirebird(E))
        return false;
    const QString texto = BuscarDetalle(NombreRestriccion(E));
    if (!texto.isEmpty())
        MessageDlg(texto, mtError, mbOK);
    else
        MessageDlg(QStringLiteral("Mensaje: ") + ExceptionMessage(E), mtError, mbOK);
    return true;
}

TDiccionario& Diccionario()
{
    // Built on the first call and shared by every caller afterwards.
    static TDiccionario diccionario;
    return diccionario;
}
