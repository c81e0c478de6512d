/*
 * Checks the three global data modules against the catalog that a ClientFixture builds. The first
 * test covers the connection taken from servidor.ini and what is left after a failed reconnect.
 * The second covers the category subtree ids read inside a caller-owned read transaction. The
 * third covers the order dataset, which gets its key when posted and removes its lines when the
 * order is deleted. Each test creates its own ClientFixture before it touches dmprincipal,
 * dmlectura or dmescritura.
 */
#include "ClientFixture.h"

#include "Clases.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include "IBError.h"
#include "TransactionGuard.h"

#include <gtest/gtest.h>

TEST(DataModules, ConnectWithTheServerIniSettings)
{
    ClientFixture fx;
    // A reference held across the reconnects below, so the later checks read the same database
    // object that setPathBaseDeDatos reconnects.
    TIBDatabase& db = dmprincipal->BaseDeDatos();
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.DatabaseName(), fx.catalog().path());
    // The parameters are compared in order, with the password last, which is what the check after
    // the password-less reconnect relies on.
    EXPECT_EQ(db.Params(), (QStringList{"lc_ctype=ISO8859_1", "user_name=sysdba", "password=masterkey"}));
    // Connecting opens neither the read transaction nor the write transaction; the tests below
    // start them themselves.
    EXPECT_FALSE(dmlectura->TransLectura().InTransaction());
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());

    // A wrong path: the connection error, and the old path put back.
    fx.programDir().write("servidor.ini", "[KVZ]\nDatabase=/no/existe.fdb\n");
    try {
        // setPathBaseDeDatos reads servidor.ini again and reconnects with the Database entry it
        // finds there.
        dmprincipal->setPathBaseDeDatos();
        // ADD_FAILURE rather than FAIL, so the checks after the catch still run when no exception
        // was thrown.
        ADD_FAILURE() << "connecting to a missing database must fail";
    } catch (const EExcepcionDBConexion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se puede establecer la conexión con la base de datos.\r"
                                              "Verifique la ruta de acceso o las conexiones de red."));
    }
    // After the failed attempt the database is left disconnected, yet it reports the previous,
    // working path as its name.
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(db.DatabaseName(), fx.catalog().path());

    // Without a password the parameter is sent empty.
    fx.programDir().write("servidor.ini", "[KVZ]\nDatabase=" + fx.catalog().path().toLocal8Bit() + "\n");
    // The ini now has no Password key, and the reconnect is still expected to succeed.
    dmprincipal->setPathBaseDeDatos();
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.Params().last(), QStringLiteral("password="));
}

TEST(DataModules, CategorySubtreeIds)
{
    ClientFixture fx;
    // Builds a tree where 12 holds 40 and 40 holds 41, while 50 stands alone, so a walk that
    // stopped one level down would miss 41.
    fx.catalog().exec(
        "insert into rubro (id_rubro, codigo, id_padre, nombre) values (12, 12, -1, 'Motor');"
        "insert into rubro (id_rubro, codigo, id_padre, nombre) values (40, 40, 12, 'Juntas');"
        "insert into rubro (id_rubro, codigo, id_padre, nombre) values (41, 41, 40, 'Tapa');"
        "insert into rubro (id_rubro, codigo, id_padre, nombre) values (50, 50, -1, 'Frenos');");
    TIBTransaction& read = dmlectura->TransLectura();
    // The transaction belongs to the caller: an idle one is an error.
    EXPECT_THROW(dmlectura->RubroPadreConHijosSTR_ID(12), EDatabaseError);

    read.StartTransaction();
    // Sorts the comma-separated ids so that the test does not depend on the order in which the
    // method lists them.
    auto sorted = [](const QString& ids) {
        QStringList l = ids.split(',');
        std::sort(l.begin(), l.end());
        return l.join(',');
    };
    // 41 is a grandchild of 12, so the result shows that the walk goes deeper than the direct
    // children.
    EXPECT_EQ(sorted(dmlectura->RubroPadreConHijosSTR_ID(12)), QStringLiteral("12,40,41"));
    // A category without children gives only its own id, with no trailing comma.
    EXPECT_EQ(dmlectura->RubroPadreConHijosSTR_ID(50), QStringLiteral("50"));
    // An id that matches no row gives an empty result rather than an exception.
    EXPECT_EQ(dmlectura->RubroPadreConHijosSTR_ID(999), QString());
    // The method leaves the caller's transaction open; the rollback that follows ends it without
    // writing anything.
    EXPECT_TRUE(read.InTransaction());
    read.Rollback();
}

TEST(DataModules, OrderDatasetTakesItsKeyFromTheGeneratorAndDeletesLinesWithIt)
{
    ClientFixture fx;
    // The article row needs a category and a brand row to refer to, so those two are inserted
    // first.
    fx.catalog().exec(
        "insert into rubro (id_rubro, codigo, id_padre, nombre) values (1, 1, -1, 'R');"
        "insert into marca (id_marca, nombre) values (1, 'M');"
        "insert into articulo (id_articulo, nombre, nombre_corto, codigo, id_marca, id_rubro, id_proveedor)"
        " values (1, 'A', 'A', 'A1', 1, 1, 1);");
    Tdmescritura& w = *dmescritura;
    TransactionGuard guard(w.TransEscritura());
    // A key of -1 opens the dataset on no rows, so Append starts from an empty set and ID_PEDIDO
    // is never set by the test.
    w.ibPedido.ParamByName("ID_PEDIDO").SetAsInteger(-1);
    w.ibPedido.Open();
    w.ibPedido.Append();
    w.ibPedido.FieldByName("NUMERO").SetAsString("00000001");
    w.ibPedido.FieldByName("NOMBRE").SetAsString("Pedido Nº 00000001");
    w.ibPedido.FieldByName("ESTADO").SetAsString("A");
    w.ibPedido.FieldByName("ENVIADO").SetAsString("N");
    w.ibPedido.Post();
    const int id = w.ibPedido.FieldByName("ID_PEDIDO").AsInteger();
    // Because the test never set ID_PEDIDO, a positive value here shows the key was filled in when
    // the row was posted.
    EXPECT_GT(id, 0);

    w.ibPedidoArticulo.ParamByName("ID_PEDIDO_ARTICULO").SetAsInteger(-1);
    w.ibPedidoArticulo.Open();
    w.ibPedidoArticulo.Append();
    w.ibPedidoArticulo.FieldByName("ID_PEDIDO").SetAsInteger(id);
    w.ibPedidoArticulo.FieldByName("ID_ARTICULO").SetAsInteger(1);
    w.ibPedidoArticulo.FieldByName("CANTIDAD").SetAsFloat(2);
    w.ibPedidoArticulo.FieldByName("PRECIO_NETO").SetAsFloat(10.5);
    w.ibPedidoArticulo.FieldByName("PRECIO_FINAL").SetAsFloat(12.705);
    w.ibPedidoArticulo.Post();
    guard.Commit();
    // Counted through the fixture's own connection, which only sees the line once the guard has
    // committed.
    EXPECT_EQ(fx.catalog().value("select count(*) from pedido_articulo").toInt(), 1);

    // Deleting the order takes its lines with it.
    TransactionGuard again(w.TransEscritura());
    // The dataset is closed before its parameter changes, so the next Open runs the query again
    // for the new key.
    w.ibPedido.Close();
    w.ibPedido.ParamByName("ID_PEDIDO").SetAsInteger(id);
    w.ibPedido.Open();
    // ASSERT stops the test before Delete could run on an empty dataset.
    ASSERT_FALSE(w.ibPedido.IsEmpty());
    w.ibPedido.Delete();
    again.Commit();
    EXPECT_EQ(fx.catalog().value("select count(*) from pedido").toInt(), 0);
    EXPECT_EQ(fx.catalog().value("select count(*) from pedido_articulo").toInt(), 0);
}
