/*
 * Sets up, for each margin test, a client installation whose catalog gets fixed discounts, general
 * margins, price-list names, categories, brands and articles, and runs ACTUALIZAR_PRECIOS once so
 * the articles start with prices. It then renames the real ACTUALIZAR_MARGENES body to
 * ACTUALIZAR_MARGENES_REAL and puts a wrapper under the old name. The wrapper logs each call into
 * LLAMADAS, fails when FALLAR has a row, and sets a transaction context so the RUBRO and MARCA
 * triggers log only updates made outside it. The helpers read the catalog back in transactions of
 * their own that are rolled back, and formula gives the nets the tests expect. SetUp must have run
 * before any helper; TearDown flushes deferred deletions before it releases the fixture.
 */
#include "MargenesFixture.h"

#include "Field.h"
#include "MessageRecorder.h"

void MargenesTest::SetUp()
{
    // The fixture is created first because exec and every helper reach the catalog through it.
    fx = std::make_unique<ClientFixture>();
    // Order matters in this script: the data is committed before ACTUALIZAR_PRECIOS runs, and
    // LLAMADAS and the triggers are created only afterwards, so the log starts empty. A trigger
    // logs only when EN_PROCEDIMIENTO is NULL, that is, when the update did not come from inside
    // the wrapper.
    exec(R"(
UPDATE CONFIGURACION SET DESCUENTO_1 = 10, DESCUENTO_2 = 5, DESCUENTO_3 = 0,
  MARGEN_LISTA_PRECIO_1 = 10, MARGEN_LISTA_PRECIO_2 = 20,
  MARGEN_LISTA_PRECIO_3 = 30, MARGEN_LISTA_PRECIO_4 = 40,
  LISTA_PRECIO_1 = 'Mostrador', LISTA_PRECIO_2 = 'Taller',
  LISTA_PRECIO_3 = 'Mayorista', LISTA_PRECIO_4 = 'Especial' WHERE ID_EMPRESA = 1;

INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (1, 100, -1, 'Motor', 'N');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (2, 110, 1, 'Filtros', 'N');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (3, 120, 1, 'Juntas', 'N');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (4, 200, -1, 'Frenos', 'N');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (5, 300, -1, 'Oculto', 'S');

INSERT INTO MARCA (ID_MARCA, NOMBRE, EXCLUIR) VALUES (1, 'Ferrox', 'N');
INSERT INTO MARCA (ID_MARCA, NOMBRE, EXCLUIR, MARGEN_PRECIO_LISTA_1, MARGEN_PRECIO_LISTA_2,
  MARGEN_PRECIO_LISTA_3, MARGEN_PRECIO_LISTA_4) VALUES (2, 'Nordtec', 'N', 15, 25, 35, 45);
INSERT INTO MARCA (ID_MARCA, NOMBRE, EXCLUIR) VALUES (3, 'Vialtra', 'S');

INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,
  ID_PROVEEDOR, PRECIO_COMPRA) VALUES (1, 'Filtro de aceite', 'Filtro', 'A1', 21, 2, 2, 1, 1000);
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,
  ID_PROVEEDOR, PRECIO_COMPRA) VALUES (2, 'Junta de tapa', 'Junta', 'A2', 21, 1, 3, 1, 1000);
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,
  ID_PROVEEDOR, PRECIO_COMPRA) VALUES (3, 'Pastilla', 'Pastilla', 'A3', 21, 1, 4, 1, 1000);
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,
  ID_PROVEEDOR, PRECIO_COMPRA) VALUES (4, 'Soporte de motor', 'Soporte', 'A4', 21, 1, 1, 1, 1000);
COMMIT;

EXECUTE PROCEDURE ACTUALIZAR_PRECIOS;
COMMIT;

CREATE SEQUENCE GEN_LLAMADAS;
CREATE TABLE LLAMADAS (N INTEGER, TEXTO VARCHAR(200));
CREATE TABLE FALLAR (X INTEGER);
CREATE EXCEPTION E_FALLO_PRUEBA 'falla de prueba';
COMMIT;

SET TERM ^ ;
CREATE TRIGGER RUBRO_LOG FOR RUBRO ACTIVE AFTER UPDATE AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'EN_PROCEDIMIENTO') IS NULL) THEN
    INSERT INTO LLAMADAS VALUES (NEXT VALUE FOR GEN_LLAMADAS,
      'RUBRO ' || NEW.ID_RUBRO || ' ' || NEW.MARGEN_PRECIO_LISTA_1 || ' ' || NEW.MARGEN_PRECIO_LISTA_2 || ' '
      || NEW.MARGEN_PRECIO_LISTA_3 || ' ' || NEW.MARGEN_PRECIO_LISTA_4);
END^
CREATE TRIGGER MARCA_LOG FOR MARCA ACTIVE AFTER UPDATE AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'EN_PROCEDIMIENTO') IS NULL) THEN
    INSERT INTO LLAMADAS VALUES (NEXT VALUE FOR GEN_LLAMADAS,
      'MARCA ' || NEW.ID_MARCA || ' ' || NEW.MARGEN_PRECIO_LISTA_1 || ' ' || NEW.MARGEN_PRECIO_LISTA_2 || ' '
      || NEW.MARGEN_PRECIO_LISTA_3 || ' ' || NEW.MARGEN_PRECIO_LISTA_4);
END^
SET TERM ; ^
COMMIT;
)");
    // The procedure under its own name logs each call and hands over to a
    // copy of the real one, so the real body is what runs.
    const QString cuerpo = fx->catalog()
                               .value(QStringLiteral("select rdb$procedure_source from rdb$procedures "
                                                     "where rdb$procedure_name = 'ACTUALIZAR_MARGENES'"))
                               .toString();
    // An empty source would make the copy below an empty procedure, so SetUp stops here instead.
    ASSERT_FALSE(cuerpo.isEmpty());
    // One parameter list serves both the copy and the wrapper, so callers still bind the same six
    // inputs by position.
    const QByteArray parametros = "(I_TIPO_MARGEN VARCHAR(1), I_DOMINIO INTEGER, I_MARGEN_1 DOUBLE PRECISION, "
                                  "I_MARGEN_2 DOUBLE PRECISION, I_MARGEN_3 DOUBLE PRECISION, "
                                  "I_MARGEN_4 DOUBLE PRECISION)";
    // The FALLAR check comes before any write, so a failing call leaves nothing behind. The
    // margins are logged as NUMERIC(9,4), so 12.5 logs as "12.5000", the form the tests build with
    // textos. The context is set to '1' only around the real call and is then cleared, which keeps
    // the procedure's own RUBRO and MARCA updates out of the log.
    exec("SET TERM ^ ;\nCREATE PROCEDURE ACTUALIZAR_MARGENES_REAL " + parametros + "\nAS\n" + cuerpo.toLatin1()
         + "^\nALTER PROCEDURE ACTUALIZAR_MARGENES " + parametros + R"(
AS
BEGIN
  INSERT INTO LLAMADAS VALUES (NEXT VALUE FOR GEN_LLAMADAS,
    'ACTUALIZAR_MARGENES ' || :I_TIPO_MARGEN || ' ' || :I_DOMINIO || ' ' || CAST(:I_MARGEN_1 AS NUMERIC(9,4))
    || ' ' || CAST(:I_MARGEN_2 AS NUMERIC(9,4)) || ' ' || CAST(:I_MARGEN_3 AS NUMERIC(9,4))
    || ' ' || CAST(:I_MARGEN_4 AS NUMERIC(9,4)));
  IF (EXISTS(SELECT 1 FROM FALLAR)) THEN
    EXCEPTION E_FALLO_PRUEBA;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'EN_PROCEDIMIENTO', '1');
  EXECUTE PROCEDURE ACTUALIZAR_MARGENES_REAL(:I_TIPO_MARGEN, :I_DOMINIO, :I_MARGEN_1, :I_MARGEN_2, :I_MARGEN_3, :I_MARGEN_4);
  RDB$SET_CONTEXT('USER_TRANSACTION', 'EN_PROCEDIMIENTO', NULL);
END^
SET TERM ; ^
COMMIT;
)");
    // Exceptions the application would report are collected in errores instead, so tests can
    // assert that none occurred.
    Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
}

void MargenesTest::TearDown()
{
    // Windows closed during the test with deferred deletion are destroyed here, while the
    // exception handler and the fixture still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Application().SetOnException({});
    fx.reset();
}

QStringList MargenesTest::columna(const QString& sql)
{
    // Each read has its own transaction, rolled back at the end, so a helper never leaves a
    // transaction open and never uses the program's write transaction.
    TIBTransaction tr(&fx->catalog().db());
    tr.StartTransaction();
    TIBQuery q;
    q.SetDatabase(&fx->catalog().db());
    q.SetTransaction(&tr);
    q.SetSQL(sql);
    q.Open();
    QStringList r;
    // Only column 0 of each row is read; a query with no rows gives an empty list.
    for (; !q.Eof(); q.Next())
        r << q.Fields(0).AsString();
    q.Close();
    tr.Rollback();
    return r;
}

std::array<qint64, 4> MargenesTest::netos(int idArticulo)
{
    TIBTransaction tr(&fx->catalog().db());
    tr.StartTransaction();
    TIBQuery q;
    q.SetDatabase(&fx->catalog().db());
    q.SetTransaction(&tr);
    q.SetSQL(QStringLiteral("select pv_neto1, pv_neto2, pv_neto3, pv_neto4 from articulo where id_articulo = %1")
                 .arg(idArticulo));
    q.Open();
    std::array<qint64, 4> r{};
    for (int i = 0; i < 4; ++i)
        r[size_t(i)] = q.Fields(i).AsScaled(4);
    q.Close();
    tr.Rollback();
    return r;
}

QString MargenesTest::tipoMargen(int idArticulo)
{
    // value(0) gives an empty string when the article has no row.
    return columna(QStringLiteral("select tipo_margen from articulo where id_articulo = %1").arg(idArticulo)).value(0);
}

std::array<qint64, 4> MargenesTest::formula(const std::array<double, 4>& margenes)
{
    // Cost: the purchase price less each general discount in turn; net: the
    // cost plus the margin's percentage of it.
    const double costo = 1000.0 * (1 - 10 / 100.0) * (1 - 5 / 100.0) * (1 - 0 / 100.0);
    std::array<qint64, 4> r{};
    for (size_t i = 0; i < 4; ++i)
        r[i] = qint64(std::llround((costo + costo * margenes[i] / 100.0) * 10000.0));
    return r;
}

QStringList MargenesTest::margenes(const char* tabla, int id)
{
    // Any table name other than "rubro" is keyed by id_marca.
    const QString clave = QString::fromLatin1(tabla) == QLatin1String("rubro") ? QStringLiteral("id_rubro")
                                                                               : QStringLiteral("id_marca");
    // In SQL, a NULL margin makes the whole concatenation NULL, so a row without margins comes
    // back as one value rather than four.
    const QStringList fila = columna(
        QStringLiteral("select margen_precio_lista_1 || ' ' || margen_precio_lista_2 || ' ' || margen_precio_lista_3 "
                       "|| ' ' || margen_precio_lista_4 from %1 where %2 = %3")
            .arg(QString::fromLatin1(tabla), clave)
            .arg(id));
    // Splitting an empty text gives a one-element list holding an empty string, the shape
    // kSinMargenes expects; otherwise there are four texts such as "12.5000".
    return fila.value(0).split(QLatin1Char(' '));
}
