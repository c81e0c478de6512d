// Document numbers: padding, reading, and reserving them at save time so
// that two windows, or two programs saving at once, never commit the same
// number.

#include "NumeracionComprobante.h"

#include "CatalogDatabase.h"
#include "Exception.h"
#include "FirebirdTestServer.h"
#include "IBDataSet.h"
#include "IBError.h"
#include "IBQuery.h"
#include "IBStoredProc.h"
#include "IBTransaction.h"
#include "QtPrinters.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// One program's connection with its write transaction, saving documents as
// the editors do: reserve the number, insert the header, commit. `modo` is
// the write transaction's parameters (the program's own by default).
class Conexion {
public:
    explicit Conexion(const QString& ruta,
                      const QStringList& modo = {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                                 QStringLiteral("nowait")})
        : escritura(&db)
    {
        db.SetDatabaseName(ruta);
        db.Params() = TestDatabase::params();
        db.Open();
        escritura.Params() = modo;
        lectura.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version")
                         << QStringLiteral("nowait");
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
        insertar(n, id);
    }
    // The document's header with the number `n` holds now.
    void insertar(const TNumeracionComprobante& n, int id)
    {
        TIBQuery q;
        q.SetDatabase(&db);
        q.SetTransaction(&escritura);
        q.SetSQL(n.Tabla() == TNumeracionComprobante::Pedido
                     ? QStringLiteral("insert into pedido (id_pedido, numero, nombre) values (:id, :numero, :nombre)")
                     : QStringLiteral("insert into presupuesto (id_presupuesto, numero, nombre, cliente) "
                                      "values (:id, :numero, :nombre, 'Cliente')"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        q.ParamByName(QStringLiteral("numero")).SetAsString(n.Numero());
        q.ParamByName(QStringLiteral("nombre")).SetAsString(n.NombrePorDefecto());
        q.ExecSQL();
    }
    // SET_PROXCODIGO with a number read before, as a save does after reading.
    void marcar(const TNumeracionComprobante& n)
    {
        setNro.ParamByName(QStringLiteral("I_NRO_COMPROBANTE")).SetAsString(n.NroComprobante());
        setNro.ParamByName(QStringLiteral("I_IDENTIFICADOR_TABLA")).SetAsInteger(n.Tabla());
        setNro.ExecProc();
    }

    TIBDatabase db;
    TIBTransaction escritura;
    TIBTransaction lectura;
    TIBStoredProc setNro;
};

QStringList numerosDe(CatalogDatabase& catalogo, int tabla)
{
    QStringList r;
    TIBTransaction t(&catalogo.db());
    t.StartTransaction();
    TIBQuery q;
    q.SetDatabase(&catalogo.db());
    q.SetTransaction(&t);
    q.SetSQL(tabla == TNumeracionComprobante::Pedido ? QStringLiteral("select numero from pedido order by numero")
                                                     : QStringLiteral("select numero from presupuesto order by numero"));
    q.Open();
    for (; !q.Eof(); q.Next())
        r << q.Fields(0).AsString();
    return r;
}

bool OtroGuardando(const Exception& e)
{
    return e.Message().startsWith(QStringLiteral("Otro comprobante se está guardando"));
}

class NumeracionTest : public ::testing::Test {
protected:
    CatalogDatabase catalogo;
    Conexion a{catalogo.path()};
    Conexion b{catalogo.path()};

    QStringList numeros() { return numerosDe(catalogo, TNumeracionComprobante::Pedido); }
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

// A catalog kept by other means may hold documents of a kind that has no
// numbering row: the number shown and the one saved come after the highest
// stored, whatever else the stored numbers hold.
TEST_F(NumeracionTest, AKindWithoutItsNumberingRowGoesOnAfterTheDocumentsStored)
{
    catalogo.exec("delete from numeracion;"
                  "insert into pedido (id_pedido, numero, nombre) values (901, '00000007', 'a');"
                  "insert into pedido (id_pedido, numero, nombre) values (902, '00000041', 'b');"
                  "insert into pedido (id_pedido, numero, nombre) values (903, 'A-900', 'a mano');"
                  "insert into pedido (id_pedido, numero, nombre) values (904, '9999999999999999999999', 'largo');"
                  "insert into presupuesto (id_presupuesto, numero, nombre, cliente) "
                  "values (901, ' 00000012 ', 'c', 'Cliente');");
    struct Caso {
        int tabla;
        const char* siguiente;
    };
    for (const Caso c : {Caso{TNumeracionComprobante::Pedido, "00000042"},
                         Caso{TNumeracionComprobante::Presupuesto, "00000013"}}) {
        SCOPED_TRACE(c.tabla);
        TNumeracionComprobante n(c.tabla);
        a.abrir(n);
        EXPECT_EQ(n.Numero(), QString::fromLatin1(c.siguiente));
        a.guardar(n, 1);
        a.escritura.Commit();
        EXPECT_EQ(n.Numero(), QString::fromLatin1(c.siguiente));
        EXPECT_EQ(catalogo.value(QStringLiteral("select ultimo_numero from numeracion where id_tabla = %1")
                                     .arg(c.tabla))
                      .toString(),
                  QString::fromLatin1(c.siguiente).remove(QRegularExpression(QStringLiteral("^0+"))));
    }
}

namespace {

// A document kind with the write transaction's isolation and lock mode.
struct Modo {
    int tabla;
    QStringList parametros;
    const char* nombre;
};

const QStringList kLecturaConfirmada{QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                     QStringLiteral("nowait")};
const QStringList kLecturaConfirmadaEspera{QStringLiteral("read_committed"), QStringLiteral("no_rec_version"),
                                           QStringLiteral("wait")};
const QStringList kInstantanea{QStringLiteral("concurrency"), QStringLiteral("nowait")};
const QStringList kInstantaneaEspera{QStringLiteral("concurrency"), QStringLiteral("wait")};

const Modo kModos[] = {
    {TNumeracionComprobante::Pedido, kLecturaConfirmada, "PedidoLecturaConfirmada"},
    {TNumeracionComprobante::Presupuesto, kLecturaConfirmada, "PresupuestoLecturaConfirmada"},
    {TNumeracionComprobante::Pedido, kLecturaConfirmadaEspera, "PedidoLecturaConfirmadaConEspera"},
    {TNumeracionComprobante::Presupuesto, kLecturaConfirmadaEspera, "PresupuestoLecturaConfirmadaConEspera"},
    {TNumeracionComprobante::Pedido, kInstantanea, "PedidoInstantanea"},
    {TNumeracionComprobante::Presupuesto, kInstantaneaEspera, "PresupuestoInstantaneaConEspera"},
};

class NumeracionConcurrente : public ::testing::TestWithParam<Modo> {
protected:
    CatalogDatabase catalogo;
};

// Saves the document with id `id` on `c` until it is stored: a save refused
// because another holds the numbering is rolled back and accepted again, as
// the user would. Answers the number stored.
QString guardarHastaLograrlo(Conexion& c, int tabla, int id)
{
    for (int intento = 1;; ++intento) {
        TNumeracionComprobante n(tabla);
        try {
            c.guardar(n, id);
            c.escritura.Commit();
            return n.Numero();
        } catch (const Exception& e) {
            if (c.escritura.InTransaction())
                c.escritura.Rollback();
            if (!OtroGuardando(e) || intento == 10000)
                throw;
        }
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Modos, NumeracionConcurrente, ::testing::ValuesIn(kModos),
                         [](const ::testing::TestParamInfo<Modo>& i) { return std::string(i.param.nombre); });

TEST_P(NumeracionConcurrente, ANumberCommittedBetweenASaversReadAndItsReservationIsNotCommittedTwice)
{
    const int tabla = GetParam().tabla;
    Conexion a(catalogo.path(), GetParam().parametros);
    Conexion b(catalogo.path(), GetParam().parametros);

    // A starts saving: it reads the number in its saving transaction.
    TNumeracionComprobante na(tabla);
    a.escritura.StartTransaction();
    na.Leer(a.db, a.escritura);
    ASSERT_EQ(na.Numero(), QStringLiteral("00000001"));

    // B reserves the same number, stores its document and commits.
    EXPECT_EQ(guardarHastaLograrlo(b, tabla, 1), QStringLiteral("00000001"));

    // A goes on with the number it read: the database refuses it.
    bool rechazado = false;
    try {
        a.marcar(na);
        a.insertar(na, 2);
        a.escritura.Commit();
    } catch (const EIBInterBaseError&) {
        rechazado = true;
    }
    EXPECT_TRUE(rechazado);
    if (rechazado) {
        // Accepting again in the same transaction takes the next number, or
        // is refused with the message when its snapshot cannot see it.
        try {
            a.guardar(na, 2);
            a.escritura.Commit();
            EXPECT_EQ(na.Numero(), QStringLiteral("00000002"));
        } catch (const Exception& e) {
            EXPECT_TRUE(OtroGuardando(e)) << e.what();
            a.escritura.Rollback();
            EXPECT_EQ(guardarHastaLograrlo(a, tabla, 2), QStringLiteral("00000002"));
        }
    }
    EXPECT_EQ(numerosDe(catalogo, tabla), (QStringList{QStringLiteral("00000001"), QStringLiteral("00000002")}));
}

namespace {

// Two programs, each with its own connection to `ruta`, save documents of
// `tabla` at once: every row stored has a number of its own, and the
// numbering counts them all.
void dosProgramasGuardan(const QString& ruta, int tabla, const QStringList& modo, CatalogDatabase& catalogo)
{
    constexpr int kPorPrograma = 300;
    std::atomic<int> proximoId{1};
    auto programa = [&](std::string& error) {
        try {
            Conexion c(ruta, modo);
            for (int i = 0; i < kPorPrograma; ++i)
                guardarHastaLograrlo(c, tabla, proximoId++);
        } catch (const std::exception& e) {
            error = e.what();
        }
    };
    std::string error1, error2;
    std::thread uno(programa, std::ref(error1));
    std::thread otro(programa, std::ref(error2));
    uno.join();
    otro.join();
    EXPECT_EQ(error1, "");
    EXPECT_EQ(error2, "");

    QStringList numeros = numerosDe(catalogo, tabla);
    EXPECT_EQ(numeros.size(), 2 * kPorPrograma);
    const QStringList todos = numeros;
    numeros.removeDuplicates();
    EXPECT_EQ(numeros.size(), todos.size()) << "números repetidos";
    EXPECT_EQ(catalogo.value(QStringLiteral("select ultimo_numero from numeracion where id_tabla = %1").arg(tabla))
                  .toInt(),
              2 * kPorPrograma);
}

} // namespace

TEST_P(NumeracionConcurrente, TwoProgramsSavingAtOnceNeverCommitOneNumberTwice)
{
    dosProgramasGuardan(catalogo.path(), GetParam().tabla, GetParam().parametros, catalogo);
}

// The same where the programs reach the catalog through a Firebird server
// (host/port:path), with the programs' own transaction mode.
TEST(NumeracionServidor, TwoProgramsSavingThroughAServerNeverCommitOneNumberTwice)
{
    for (const int tabla : {int(TNumeracionComprobante::Pedido), int(TNumeracionComprobante::Presupuesto)}) {
        SCOPED_TRACE(tabla);
        CatalogDatabase catalogo;
        catalogo.db().Close();
        FirebirdTestServer servidor;
        servidor.Start();
        const QString direccion = servidor.Address(catalogo.path());
        catalogo.ConnectAs(direccion);
        dosProgramasGuardan(direccion, tabla, kLecturaConfirmada, catalogo);
    }
}

namespace {

// SET_PROXCODIGO as catalogs had it before it refused a used number: it only
// records the number. Shops keep it until the distributor's script replaces
// it.
const QByteArray kSetProxcodigoAnterior = R"(
SET TERM ^ ;
ALTER PROCEDURE SET_PROXCODIGO (I_NRO_COMPROBANTE VARCHAR(13), I_IDENTIFICADOR_TABLA INTEGER)
AS
DECLARE NUMERO BIGINT;
BEGIN
  NUMERO = CAST(TRIM(I_NRO_COMPROBANTE) AS BIGINT);
  UPDATE NUMERACION
     SET ULTIMO_NUMERO = MAXVALUE(ULTIMO_NUMERO, :NUMERO)
   WHERE ID_TABLA = :I_IDENTIFICADOR_TABLA;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO NUMERACION (ID_TABLA, ULTIMO_NUMERO)
    VALUES (:I_IDENTIFICADOR_TABLA, :NUMERO);
END^
SET TERM ; ^
)";

struct Procedimiento {
    const char* nombre;
    bool anterior;
};

const Procedimiento kProcedimientos[] = {{"Actual", false}, {"Anterior", true}};

// Another saver that commits between a save's reading of the number and its
// reservation: once a row of INTERCALAR names the kind, the next reading of
// its number (GET_POXCODIGO) in a write transaction lets another saver, in a
// transaction of its own, reserve that number and store a document with it
// (id 1000) first. The row goes with the transaction that read. Where the
// numbering is held, the other saver is refused and stores nothing.
const QByteArray kOtroGuardaEntreMedio = R"(
CREATE TABLE INTERCALAR (ID_TABLA INTEGER);
COMMIT;
SET TERM ^ ;
CREATE PROCEDURE GET_POXCODIGO_LEER (I_IDENTIFICADOR_TABLA INTEGER)
RETURNS (O_CODIGO VARCHAR(13), O_NRO_COMPROBANTE VARCHAR(13))
AS
DECLARE ULTIMO BIGINT;
BEGIN
  ULTIMO = 0;
  SELECT N.ULTIMO_NUMERO FROM NUMERACION N WHERE N.ID_TABLA = :I_IDENTIFICADOR_TABLA INTO :ULTIMO;
  O_CODIGO = CAST(COALESCE(ULTIMO, 0) + 1 AS VARCHAR(13));
  O_NRO_COMPROBANTE = O_CODIGO;
  SUSPEND;
END^
ALTER PROCEDURE GET_POXCODIGO (I_IDENTIFICADOR_TABLA INTEGER)
RETURNS (O_CODIGO VARCHAR(13), O_NRO_COMPROBANTE VARCHAR(13))
AS
BEGIN
  SELECT O_CODIGO, O_NRO_COMPROBANTE FROM GET_POXCODIGO_LEER(:I_IDENTIFICADOR_TABLA)
    INTO :O_CODIGO, :O_NRO_COMPROBANTE;
  IF (EXISTS(SELECT 1 FROM INTERCALAR WHERE ID_TABLA = :I_IDENTIFICADOR_TABLA)) THEN
  BEGIN
    DELETE FROM INTERCALAR WHERE ID_TABLA = :I_IDENTIFICADOR_TABLA;
    IN AUTONOMOUS TRANSACTION DO
    BEGIN
      BEGIN
        EXECUTE PROCEDURE SET_PROXCODIGO(:O_NRO_COMPROBANTE, :I_IDENTIFICADOR_TABLA);
        IF (I_IDENTIFICADOR_TABLA = 1) THEN
          INSERT INTO PEDIDO (ID_PEDIDO, NUMERO, NOMBRE)
          VALUES (1000, LPAD(:O_CODIGO, 8, '0'), 'Otro');
        ELSE
          INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE)
          VALUES (1000, LPAD(:O_CODIGO, 8, '0'), 'Otro', 'Cliente');
        WHEN ANY DO
        BEGIN
        END
      END
    END
  END
  SUSPEND;
END^
SET TERM ; ^
)";

class NumeracionProcedimientos : public ::testing::TestWithParam<Procedimiento> {
protected:
    void SetUp() override
    {
        catalogo.exec(kOtroGuardaEntreMedio);
        if (GetParam().anterior)
            catalogo.exec(kSetProxcodigoAnterior);
    }

    CatalogDatabase catalogo;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Versiones, NumeracionProcedimientos, ::testing::ValuesIn(kProcedimientos),
                         [](const ::testing::TestParamInfo<Procedimiento>& i) { return std::string(i.param.nombre); });

TEST_P(NumeracionProcedimientos, ASaverCommittingBetweenTheReadingAndTheReservationNeverSharesTheNumber)
{
    struct Caso {
        int tabla;
        bool sinFila; // the kind has no numbering row yet
    };
    for (const Caso c : {Caso{TNumeracionComprobante::Pedido, false}, Caso{TNumeracionComprobante::Presupuesto, true}}) {
        SCOPED_TRACE(c.tabla);
        if (c.sinFila)
            catalogo.exec(QStringLiteral("delete from numeracion where id_tabla = %1;").arg(c.tabla).toUtf8());
        Conexion a(catalogo.path());
        TNumeracionComprobante na(c.tabla);
        a.abrir(na);
        ASSERT_EQ(na.Numero(), QStringLiteral("00000001"));

        catalogo.exec(QStringLiteral("insert into intercalar values (%1);").arg(c.tabla).toUtf8());
        try {
            a.guardar(na, 1);
            a.escritura.Commit();
        } catch (const Exception& e) {
            // Refused, as the user is told; accepting again stores it.
            EXPECT_TRUE(OtroGuardando(e)) << e.what();
            a.escritura.Rollback();
            guardarHastaLograrlo(a, c.tabla, 1);
        }
        // The other saver, refused while the numbering was held, saves again.
        Conexion b(catalogo.path());
        if (numerosDe(catalogo, c.tabla).size() < 2)
            guardarHastaLograrlo(b, c.tabla, 1000);

        QStringList numeros = numerosDe(catalogo, c.tabla);
        EXPECT_EQ(numeros.size(), 2);
        numeros.removeDuplicates();
        EXPECT_EQ(numeros, (QStringList{QStringLiteral("00000001"), QStringLiteral("00000002")}));
        EXPECT_EQ(catalogo.value(QStringLiteral("select ultimo_numero from numeracion where id_tabla = %1")
                                     .arg(c.tabla))
                      .toInt(),
                  2);
    }
}

// The programs' own stress, on a catalog with the earlier procedure.
TEST(NumeracionProcedimientoAnterior, TwoProgramsSavingAtOnceNeverCommitOneNumberTwice)
{
    CatalogDatabase catalogo;
    catalogo.exec(kSetProxcodigoAnterior);
    dosProgramasGuardan(catalogo.path(), TNumeracionComprobante::Pedido, kLecturaConfirmada, catalogo);
}
