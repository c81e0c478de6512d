#include "NumeracionComprobante.h"

#include "IBError.h"
#include "IBQuery.h"
#include "IBStoredProc.h"

namespace {

// Lock conflict, update conflict and deadlock: another transaction holds the
// numbering row.
constexpr qint64 kConflictos[] = {335544345, 335544451, 335544336};

} // namespace

QString TNumeracionComprobante::NumeroDocumento(const QString& codigo)
{
    return codigo.rightJustified(8, QLatin1Char('0'));
}

QString TNumeracionComprobante::NombreDocumento(int tabla, const QString& numero)
{
    return (tabla == Presupuesto ? QStringLiteral("Presupuesto Nº ") : QStringLiteral("Pedido Nº ")) + numero;
}

void TNumeracionComprobante::Leer(TIBDatabase& db, TIBTransaction& transaccion)
{
    TIBQuery qry;
    qry.SetDatabase(&db);
    qry.SetTransaction(&transaccion);
    qry.SetSQL(QStringList{QStringLiteral("Select * "),
                           QStringLiteral("from get_poxcodigo(:i_identificador_tabla)")});
    qry.ParamByName(QStringLiteral("i_identificador_tabla")).SetAsInteger(FTabla);
    qry.Open();
    FCodigo = qry.FieldByName(QStringLiteral("O_CODIGO")).AsString();
    FNroComprobante = qry.FieldByName(QStringLiteral("O_NRO_COMPROBANTE")).AsString();
    qry.Close();
}

bool TNumeracionComprobante::Reservar(TIBDatabase& db, TIBTransaction& escritura, TIBStoredProc& setNro)
{
    const QString anterior = FNroComprobante;
    Leer(db, escritura);
    try {
        setNro.SetTransaction(&escritura);
        setNro.ParamByName(QStringLiteral("I_NRO_COMPROBANTE")).SetAsString(FNroComprobante);
        setNro.ParamByName(QStringLiteral("I_IDENTIFICADOR_TABLA")).SetAsInteger(FTabla);
        if (!setNro.Prepared())
            setNro.Prepare();
        setNro.ExecProc();
    } catch (const EIBInterBaseError& e) {
        for (qint64 codigo : kConflictos)
            if (e.HasErrorCode(codigo))
                throw Exception(QStringLiteral("Otro comprobante se está guardando con el mismo número. "
                                               "Intente aceptar nuevamente en unos instantes."));
        throw;
    }
    return FNroComprobante != anterior;
}
