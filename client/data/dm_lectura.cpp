/*
 * Sets up the shared read transaction on the principal connection and the category-subtree query,
 * and turns that query's rows into one comma-joined id string.
 */
#include "dm_lectura.h"

#include "dm_principal.h"

Tdmlectura* dmlectura = nullptr;

Tdmlectura::Tdmlectura()
    : IBTRead(&dmprincipal->BaseDeDatos())
{
    // Read-committed parameters: each statement sees rows committed before it, so windows sharing
    // this one transaction see other windows' saves.
    IBTRead.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version")
                     << QStringLiteral("nowait");
    QryRubroPadreConHijos.SetDatabase(&dmprincipal->BaseDeDatos());
    QryRubroPadreConHijos.SetTransaction(&IBTRead);
    QryRubroPadreConHijos.SetSQL(QStringLiteral("select * from get_rubropadreconhijos(:id_rubro)"));
}

QString Tdmlectura::RubroPadreConHijosSTR_ID(int pId_rubro)
{
    QryRubroPadreConHijos.Close();
    QryRubroPadreConHijos.ParamByName(QStringLiteral("id_rubro")).SetAsInteger(pId_rubro);
    QryRubroPadreConHijos.Open();
    QryRubroPadreConHijos.First();
    QStringList ids;
    // The field is looked up once and read on each row as Next moves the cursor.
    TField& id = QryRubroPadreConHijos.FieldByName(QStringLiteral("ID_RUBRO"));
    while (!QryRubroPadreConHijos.Eof()) {
        ids << id.AsString();
        QryRubroPadreConHijos.Next();
    }
    return ids.join(QLatin1Char(','));
}
