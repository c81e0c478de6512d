/*
 * Creates and reads back a small test catalog database through the TIB classes, so that tests can
 * tell whether an update run lost or changed anything. CrearBasePrueba builds the file: a
 * CONFIGURACION row holding the version, and a DATOS table of numbered rows. LeerBasePrueba reads
 * the version, the rows and whether DATOS has an EXTRA column into a ContenidoBase.
 * ContenidoInicial builds, without touching a file, the ContenidoBase that a freshly created file
 * reads back as, so a test can compare the two with ==. Both database functions use the same
 * connection parameters from ParamsPrueba.
 */
#pragma once

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"

#include <QFile>
#include <QStringList>

// A small catalog database: the version row and a table of data whose rows
// tell whether anything was lost or changed.
struct ContenidoBase {
    QString version;
    // With two rows made by CrearBasePrueba this holds "1:fila 1", "2:fila 2"; the order comes
    // from the query's "order by ID".
    QStringList filas;     // "ID:TEXTO", ordered by ID
    bool tieneExtra = false;  // the column a version script adds
    // The defaulted comparison checks all three fields, so a changed version, a lost or altered
    // row, or an added column each makes two contents unequal.
    bool operator==(const ContenidoBase&) const = default;
};

inline QStringList ParamsPrueba()
{
    return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
            QStringLiteral("lc_ctype=ISO8859_1")};
}

inline void CrearBasePrueba(const QString& ruta, const QString& version, int filas = 3)
{
    TIBDatabase db;
    db.SetDatabaseName(ruta);
    db.Params() = ParamsPrueba();
    db.CreateDatabase();
    TIBTransaction tr(&db);
    TIBScript script;
    script.SetDatabase(&db);
    script.SetTransaction(&tr);
    // The version is pasted into the SQL as Latin-1 text between single quotes, so it is used
    // exactly as given.
    QByteArray texto =
        "CREATE TABLE CONFIGURACION (ID_EMPRESA INTEGER NOT NULL, VERSION_APLICACION VARCHAR(20));\n"
        "CREATE TABLE DATOS (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(40));\n"
        "INSERT INTO CONFIGURACION VALUES (1, '" + version.toLatin1() + "');\n";
    // Row i gets the text "fila i"; for example filas = 3 adds the rows (1,'fila 1'), (2,'fila 2')
    // and (3,'fila 3'), and filas = 0 leaves DATOS empty.
    for (int i = 1; i <= filas; ++i)
        texto += "INSERT INTO DATOS VALUES (" + QByteArray::number(i) + ", 'fila " + QByteArray::number(i) + "');\n";
    script.SetScript(texto);
    script.ExecuteScript();
    // Committing before Close is what keeps the tables and rows in the file.
    tr.Commit();
    db.Close();
}

inline ContenidoBase LeerBasePrueba(const QString& ruta)
{
    TIBDatabase db;
    db.SetDatabaseName(ruta);
    db.Params() = ParamsPrueba();
    db.Open();
    TIBTransaction tr(&db);
    tr.StartTransaction();
    ContenidoBase contenido;
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(QStringLiteral("select VERSION_APLICACION from CONFIGURACION"));
    q.Open();
    contenido.version = q.FieldByName(QStringLiteral("VERSION_APLICACION")).AsString();
    q.Close();
    q.SetSQL(QStringLiteral("select ID, TEXTO from DATOS order by ID"));
    q.Open();
    while (!q.Eof()) {
        contenido.filas << q.FieldByName(QStringLiteral("ID")).AsString() + QLatin1Char(':')
                + q.FieldByName(QStringLiteral("TEXTO")).AsString();
        q.Next();
    }
    q.Close();
    // Counts the system catalog entries for a column EXTRA in DATOS; any count other than "0"
    // means a version script added it.
    q.SetSQL(QStringLiteral("select count(*) as N from RDB$RELATION_FIELDS "
                            "where RDB$RELATION_NAME = 'DATOS' and RDB$FIELD_NAME = 'EXTRA'"));
    q.Open();
    contenido.tieneExtra = q.FieldByName(QStringLiteral("N")).AsString() != QLatin1String("0");
    q.Close();
    // Everything here only reads, so the transaction is rolled back rather than committed.
    tr.Rollback();
    db.Close();
    return contenido;
}

// tieneExtra keeps its default of false, as in a file just made by CrearBasePrueba.
inline ContenidoBase ContenidoInicial(const QString& version, int filas = 3)
{
    ContenidoBase c;
    c.version = version;
    for (int i = 1; i <= filas; ++i)
        c.filas << QStringLiteral("%1:fila %1").arg(i);
    return c;
}
