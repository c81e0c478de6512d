#include "NumeracionComprobante.h"

#include "IBError.h"
#include "IBQuery.h"
#include "IBStoredProc.h"

namespace {

// SET_PROXCODIGO's refusal of a number another save committed after it was
// read, and a first row of a kind stored by two saves at once: the number
// is read again.
const QString kNumeroUsado = QStringLiteral("E_NUMERO_COMPROBANTE_USADO");
constexpr qint64 kClaveRepetida[] = {335544665, 335544349};
// Reading again can lose to yet another save each time; past this the user
// is asked to accept again.
constexpr int kIntentos = 5;

bool NumeroUsado(const EIBInterBaseError& e)
{
    for (qint64 codigo : kClaveRepetida)
        if (e.HasErrorCode(codigo))
            return true;
    // A user exception carries its name among the status strings.
    for (const QString& s : e.StatusStrings())
        if (s.compare(kNumeroUsado, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Exception OtroGuardando()
{
    return Exception(QStringLiteral("Otro comprobante se está guardando con el mismo número. "
                                     "Intente aceptar nuevamente en unos instantes."));
}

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

    // A kind without its numbering row counts from nothing, though the
    // catalog may hold documents of it already: the number follows them.
    if (!TieneFila(db, transaccion)) {
        const qint64 siguiente = MayorNumeroGuardado(db, transaccion) + 1;
        bool numerico = false;
        const qint64 leido = FCodigo.trimmed().toLongLong(&numerico);
        if (!numerico || leido < siguiente) {
            FCodigo = QString::number(siguiente);
            FNroComprobante = FCodigo;
        }
    }
}

bool TNumeracionComprobante::TieneFila(TIBDatabase& db, TIBTransaction& transaccion) const
{
    TIBQuery qry;
    qry.SetDatabase(&db);
    qry.SetTransaction(&transaccion);
    qry.SetSQL(QStringLiteral("select 1 from numeracion where id_tabla = :id_tabla"));
    qry.ParamByName(QStringLiteral("id_tabla")).SetAsInteger(FTabla);
    qry.Open();
    return !qry.Eof();
}

QString TNumeracionComprobante::MayorNumeroSQL() const
{
    // Only numbers: a document numbered by other means with other text
    // takes no part, and 18 digits are the most a BIGINT holds whole.
    return QStringLiteral("select coalesce(max(cast(trim(numero) as bigint)), 0) from %1 "
                          "where trim(numero) similar to '[0-9]{1,18}'")
        .arg(FTabla == Presupuesto ? QStringLiteral("presupuesto") : QStringLiteral("pedido"));
}

qint64 TNumeracionComprobante::MayorNumeroGuardado(TIBDatabase& db, TIBTransaction& transaccion) const
{
    TIBQuery qry;
    qry.SetDatabase(&db);
    qry.SetTransaction(&transaccion);
    qry.SetSQL(MayorNumeroSQL());
    qry.Open();
    return qry.Fields(0).AsScaled(0);
}

void TNumeracionComprobante::Bloquear(TIBDatabase& db, TIBTransaction& escritura)
{
    // Changing the row to what it holds takes its lock.
    TIBQuery qry;
    qry.SetDatabase(&db);
    qry.SetTransaction(&escritura);
    qry.SetSQL(QStringLiteral("update numeracion set id_tabla = id_tabla where id_tabla = :id_tabla"));
    qry.ParamByName(QStringLiteral("id_tabla")).SetAsInteger(FTabla);
    qry.ExecSQL();
    if (qry.RowsAffected() > 0)
        return;
    // A kind without a row gets one that counts the documents already
    // stored; two saves creating it at once meet on its key, and the one
    // that loses reads again.
    TIBQuery alta;
    alta.SetDatabase(&db);
    alta.SetTransaction(&escritura);
    alta.SetSQL(QStringLiteral("insert into numeracion (id_tabla, ultimo_numero) values (:id_tabla, (%1))")
                    .arg(MayorNumeroSQL()));
    alta.ParamByName(QStringLiteral("id_tabla")).SetAsInteger(FTabla);
    alta.ExecSQL();
}

bool TNumeracionComprobante::Reservar(TIBDatabase& db, TIBTransaction& escritura, TIBStoredProc& setNro)
{
    const QString anterior = FNroComprobante;
    setNro.SetTransaction(&escritura);
    for (int intento = 1;; ++intento) {
        try {
            Bloquear(db, escritura);
            Leer(db, escritura);
            setNro.ParamByName(QStringLiteral("I_NRO_COMPROBANTE")).SetAsString(FNroComprobante);
            setNro.ParamByName(QStringLiteral("I_IDENTIFICADOR_TABLA")).SetAsInteger(FTabla);
            if (!setNro.Prepared())
                setNro.Prepare();
            setNro.ExecProc();
            break;
        } catch (const EIBInterBaseError& e) {
            // Another transaction holds the numbering row.
            if (IsLockConflict(e))
                throw OtroGuardando();
            if (!NumeroUsado(e))
                throw;
            if (intento == kIntentos)
                throw OtroGuardando();
        }
    }
    return FNroComprobante != anterior;
}
