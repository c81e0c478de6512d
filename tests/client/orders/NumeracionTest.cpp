// Document numbers: padding, reading, and reserving them at save time so
// that two windows never commit the same number.

#include "NumeracionComprobante.h"

#include "CatalogDatabase.h"
#include "Exception.h"
#include "IBDataSet.h"
#include "IBQuery.h"
#include "IBStoredProc.h"
#include "IBTransaction.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One program's connection with its write transaction, saving orders as the
// editors do: reserve the number, insert the header, commit.
class Conexion {
public:
    explicit Conexion(const QString& ruta) : escritura(&db)
    {
        db.SetDatabaseName(ruta);
        db.Params() = TestDatabase::params();
        db.Open();
        escritura.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version")
                           << QStringLiteral("nowait");
        lectura.Params() = escritura.Params();
        lectura.SetDefaultDatabase(&db);
        setNro.SetDatabase(&db);
        setNro.SetTransaction(&escritura);
        setNro.SetStoredProcName(QStringLiteral("SET_PROXCODIGO"));
    }

    // The number a window shows when it opens.
    void abrir(TNumeracionComprobante& n)
    {
        lectura.StartTransaction();
        n.Leer(db, lectura);
        lectura.Rollback();
    }
    // Reserve and insert, without committing.
    void guardar(TNumeracionComprobante& n, int id)
    {
        if (!escritura.InTransaction())
            escritura.StartTransaction();
        n.Reservar(db, escritura, setNro);
        TIBQuery q;
        q.SetDatabase(&db);
        q.SetTransaction(&escritura);
        q.SetSQL(QStringLiteral("insert into pedido (id_pedido, numero, nombre) values (:id, :numero, :nombre)"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        q.ParamByName(QStringLiteral("numero")).SetAsString(n.Numero());
        q.ParamByName(QStringLiteral("nombre")).SetAsString(n.NombrePorDefecto());
        q.ExecSQL();
    }

    TIBDatabase db;
    TIBTransaction escritura;
    TIBTransaction lectura;
    TIBStoredProc setNro;
};

class NumeracionTest : public ::testing::Test {
protected:
    CatalogDatabase catalogo;
    Conexion a{catalogo.path()};
    Conexion b{catalogo.path()};

    QStringList numeros()
    {
        QStringList r;
        TIBTransaction t(&catalogo.db());
        t.StartTransaction();
        TIBQuery q;
        q.SetDatabase(&catalogo.db());
        q.SetTransaction(&t);
        q.SetSQL(QStringLiteral("select numero from pedido order by numero"));
        q.Open();
        for (; !q.Eof(); q.Next())
            r << q.Fields(0).AsString();
        return r;
    }
};

} // namespace

TEST(NumeroDocumentoTest, CodesArePaddedToEightCharacters)
{
    EXPECT_EQ(TNumeracionComprobante::NumeroDocumento(QStringLiteral("12")), QStringLiteral("00000012"));
    EXPECT_EQ(TNumeracionComprobante::NumeroDocumento(QStringLiteral("123456789")), QStringLiteral("123456789"));
    EXPECT_EQ(TNumeracionComprobante::NumeroDocumento(QStringLiteral("12345678")), QStringLiteral("12345678"));
    EXPECT_EQ(TNumeracionComprobante::NumeroDocumento(QString()), QStringLiteral("00000000"));
    EXPECT_EQ(TNumeracionComprobante::NombreDocumento(1, QStringLiteral("00000012")),
              QStringLiteral("Pedido Nº 00000012"));
    EXPECT_EQ(TNumeracionComprobante::NombreDocumento(2, QStringLiteral("00000012")),
              QStringLiteral("Presupuesto Nº 00000012"));
}

TEST_F(NumeracionTest, TwoWindowsThatShowedTheSameNumberCommitDifferentNumbers)
{
    TNumeracionComprobante na(1), nb(1);
    a.abrir(na);
    b.abrir(nb);
    ASSERT_EQ(na.Numero(), QStringLiteral("00000001"));
    ASSERT_EQ(nb.Numero(), QStringLiteral("00000001"));

    a.guardar(na, 1);
    a.escritura.Commit();
    b.guardar(nb, 2);
    b.escritura.Commit();

    EXPECT_EQ(nb.Numero(), QStringLiteral("00000002"));
    EXPECT_EQ(nb.NombrePorDefecto(), QStringLiteral("Pedido Nº 00000002"));
    EXPECT_EQ(numeros(), (QStringList{QStringLiteral("00000001"), QStringLiteral("00000002")}));
    EXPECT_EQ(catalogo.value(QStringLiteral("select ultimo_numero from numeracion where id_tabla = 1")).toInt(), 2);
}

TEST_F(NumeracionTest, ASaveWhileAnotherHoldsTheNumberIsRefusedAndSucceedsWhenRetried)
{
    TNumeracionComprobante na(1), nb(1);
    a.abrir(na);
    b.abrir(nb);
    a.guardar(na, 1);

    b.escritura.StartTransaction();
    try {
        b.guardar(nb, 2);
        ADD_FAILURE() << "both saves hold number " << nb.Numero().toStdString();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Otro comprobante se está guardando"))) << e.what();
    }
    a.escritura.Commit();

    // The same transaction accepts again.
    b.guardar(nb, 2);
    b.escritura.Commit();
    EXPECT_EQ(numeros(), (QStringList{QStringLiteral("00000001"), QStringLiteral("00000002")}));
}

TEST_F(NumeracionTest, ARolledBackSaveConsumesNoNumberAndQuotesCountApart)
{
    TNumeracionComprobante na(1);
    a.abrir(na);
    a.guardar(na, 1);
    a.escritura.Rollback();

    TNumeracionComprobante otra(1), presupuesto(2);
    b.abrir(otra);
    b.abrir(presupuesto);
    EXPECT_EQ(otra.Numero(), QStringLiteral("00000001"));
    EXPECT_EQ(presupuesto.Numero(), QStringLiteral("00000001"));
    EXPECT_TRUE(numeros().isEmpty());
}
