/*
 * Tests how an error thrown in a handler is shown to the user. A database error that names a
 * constraint is looked up in a message dictionary filled from the [Constraints] section of
 * DiccioErrores.ini or from a DICCIO_ERROR table on the database that GetBaseDiccionario returns.
 * A hit gives a custom box titled with the application title; a miss gives an error box titled
 * "Error" with "Mensaje: " and the error text. Other errors show their own text with a period
 * added, under the application title, and Abort shows nothing. informar runs a thrower through
 * RunGuarded and returns the single box that was recorded; the last tests check what main window
 * creation fills in.
 */
#include "FrameworkFixture.h"

#include "Diccionario.h"
#include "ZaqMainSinFondo.h"
#include "ZaqMensajesError.h"
#include "ZaqStatusBar.h"

#include "CatalogDatabase.h"
#include "Exception.h"
#include "Guarded.h"
#include "IBError.h"
#include "IBQuery.h"
#include "TestDatabase.h"

#include <QFile>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

const QString kTitulo = QStringLiteral("Catálogo KVZ 4.1");

// A main window that may hand the error dictionary a database.
class VentanaPrincipal : public TfrmZaqMainSinFondo {
public:
    // Static because the window is created by a template that takes only an owner. SetUp and
    // TearDown reset it so that no test inherits a database.
    static inline TIBDatabase* base = nullptr;
    using TfrmZaqMainSinFondo::TfrmZaqMainSinFondo;
    QString Panel(int i) const { return StatusBar->TextoPanel(i); }

protected:
    TIBDatabase* GetBaseDiccionario() override { return base; }
};

// A Firebird error wrapped in a class of its own: not looked up.
class EErrorPropio : public EIBInterBaseError {
public:
    using EIBInterBaseError::EIBInterBaseError;
};

// Builds a foreign key violation that names the given constraint, the name the dictionary is
// searched by.
EIBInterBaseError errorDeRestriccion(const QString& restriccion)
{
    return EIBInterBaseError(
        QStringLiteral("violation of FOREIGN KEY constraint \"%1\" on table \"PEDIDO_ARTICULO\"").arg(restriccion),
        -530, 335544466, {restriccion, QStringLiteral("PEDIDO_ARTICULO")}, {335544466});
}

// The error a statement raises, captured as the windows would meet it.
std::exception_ptr errorDe(TIBDatabase& db, const QString& sql)
{
    TIBTransaction tr(&db);
    tr.StartTransaction();
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(sql);
    std::exception_ptr error;
    try {
        q.ExecSQL();
    } catch (...) {
        error = std::current_exception();
    }
    // Rolled back before it is reported: the error keeps what it carried.
    tr.Rollback();
    return error;
}

struct Caja {
    TMsgDlgType tipo;
    QString titulo;
    QString texto;
};

class ZaqExcepciones : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // This title is the caption both of dictionary hits and of errors that do not come from
        // the database.
        Application().SetTitle(kTitulo);
        VentanaPrincipal::base = nullptr;
        // The list lives for the whole process, as in the program.
        ListaRestricciones().clear();
    }
    void TearDown() override
    {
        // The window goes first, then the dictionary's connection, then the database pointer, so
        // nothing is left pointing at a database that a test is about to drop.
        ventana.reset();
        Diccionario().SetIBDConeccion(nullptr);
        VentanaPrincipal::base = nullptr;
        FrameworkTest::TearDown();
    }

    void crearVentana() { ventana.reset(TfrmZaqForm::Crear<VentanaPrincipal>(nullptr)); }

    // Raises the error inside a handler and answers the box the user saw.
    std::optional<Caja> informar(const std::function<void()>& lanzar)
    {
        cajas.Clear();
        RunGuarded(lanzar);
        if (cajas.Shown().empty())
            return std::nullopt;
        // Each thrown error must produce exactly one box.
        EXPECT_EQ(cajas.Shown().size(), 1u);
        const MessageRequest& r = cajas.Last();
        return Caja{r.kind, r.caption, r.text};
    }

    void esperarCaja(const std::optional<Caja>& vista, TMsgDlgType tipo, const QString& titulo, const QString& texto)
    {
        ASSERT_TRUE(vista.has_value());
        EXPECT_EQ(vista->tipo, tipo);
        EXPECT_EQ(vista->titulo, titulo);
        EXPECT_EQ(vista->texto, texto);
    }

    std::unique_ptr<VentanaPrincipal> ventana;
};

TEST_F(ZaqExcepciones, ConstraintMessagesFromTheIniFile)
{
    // The file is written before the window is created, because the list is loaded at creation.
    // The key uq_marca_nombre is in lower case but is matched by UQ_MARCA_NOMBRE below.
    programa.write(QStringLiteral("DiccioErrores.ini"),
                   QStringLiteral("[Constraints]\nFK_PEDIDO_ARTICULO=No puede eliminarse un pedido con ítems.\n"
                                  "uq_marca_nombre=Ya existe una marca con ese nombre.\n")
                       .toLatin1());
    crearVentana();
    // Taken from a fresh instance, because a miss shows the error's own message after "Mensaje: ".
    const QString otra = errorDeRestriccion(QStringLiteral("OTRA")).Message();
    struct Caso {
        const char* nombre;
        std::function<void()> lanzar;
        std::optional<Caja> caja;
    };
    const QList<Caso> casos = {
        {"restricción del archivo", [] { throw errorDeRestriccion(QStringLiteral("FK_PEDIDO_ARTICULO")); },
         Caja{mtCustom, kTitulo, QStringLiteral("No puede eliminarse un pedido con ítems.")}},
        {"clave en minúsculas", [] { throw errorDeRestriccion(QStringLiteral("UQ_MARCA_NOMBRE")); },
         Caja{mtCustom, kTitulo, QStringLiteral("Ya existe una marca con ese nombre.")}},
        {"restricción que no está", [] { throw errorDeRestriccion(QStringLiteral("OTRA")); },
         Caja{mtError, QStringLiteral("Error"), QStringLiteral("Mensaje: ") + otra}},
        {"error sin nombre", [] { throw EIBInterBaseError(QStringLiteral("lock conflict"), -901, 335544345, {}, {}); },
         Caja{mtError, QStringLiteral("Error"), QStringLiteral("Mensaje: lock conflict")}},
        {"error que no es de la base", [] { throw std::runtime_error("Division by zero"); },
         Caja{mtError, kTitulo, QStringLiteral("Division by zero.")}},
        {"clase derivada del error de Firebird",
         [] {
             // It names the same constraint that hits in the file, but as a derived class it is
             // shown like any other error: its text plus a period, under the application title.
             throw EErrorPropio(QStringLiteral("envuelto"), -530, 335544466, {QStringLiteral("FK_PEDIDO_ARTICULO")},
                                {335544466});
         },
         Caja{mtError, kTitulo, QStringLiteral("envuelto.")}},
        {"aborto silencioso", [] { Abort(); }, std::nullopt},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const auto vista = informar(caso.lanzar);
        if (!caso.caja) {
            EXPECT_FALSE(vista.has_value());
            continue;
        }
        esperarCaja(vista, caso.caja->tipo, caso.caja->titulo, caso.caja->texto);
    }
}

TEST_F(ZaqExcepciones, WithoutTheIniFileAndWithoutADatabaseTheErrorTextIsShown)
{
    crearVentana();
    const EIBInterBaseError error = errorDeRestriccion(QStringLiteral("FK_PEDIDO_ARTICULO"));
    esperarCaja(informar([&] { throw error; }), mtError, QStringLiteral("Error"),
                QStringLiteral("Mensaje: ") + error.Message());
    esperarCaja(informar([] { throw Exception(QStringLiteral("No se encuentra el reporte asociado.")); }), mtError,
                kTitulo, QStringLiteral("No se encuentra el reporte asociado."));

    // The list is loaded once, at creation: a file put in place later is
    // chosen, but its messages are not known.
    programa.write(QStringLiteral("DiccioErrores.ini"),
                   QByteArrayLiteral("[Constraints]\nFK_PEDIDO_ARTICULO=No puede eliminarse.\n"));
    // The constraint now has a line in the file, yet the box is unchanged from the one before the
    // file existed.
    esperarCaja(informar([&] { throw error; }), mtError, QStringLiteral("Error"),
                QStringLiteral("Mensaje: ") + error.Message());
}

TEST_F(ZaqExcepciones, DictionaryTableOnTheCatalogDatabase)
{
    CatalogDatabase catalogo;
    catalogo.exec(QStringLiteral("INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES "
                                 "('PK_DICCIO_ERROR', 'Ese código de error ya está en el diccionario.');")
                      .toLatin1());
    VentanaPrincipal::base = &catalogo.db();
    crearVentana();

    // The expected text is the detail inserted above, so the constraint this statement breaks is
    // looked up in the table as PK_DICCIO_ERROR.
    const std::exception_ptr repetido =
        errorDe(catalogo.db(), QStringLiteral("INSERT INTO DICCIO_ERROR (CODIGO_ERROR) VALUES ('PK_PEDIDO')"));
    ASSERT_TRUE(repetido);
    esperarCaja(informar([&] { std::rethrow_exception(repetido); }), mtError, QStringLiteral("Error"),
                QStringLiteral("Ese código de error ya está en el diccionario."));

    const std::exception_ptr otro = errorDe(
        catalogo.db(), QStringLiteral("INSERT INTO NUMERACION (ID_TABLA, DESCRIPCION, ULTIMO_NUMERO) VALUES (1, 'X', 0)"));
    ASSERT_TRUE(otro);
    QString mensaje;
    try {
        std::rethrow_exception(otro);
    } catch (const EIBInterBaseError& e) {
        mensaje = e.Message();
        // Only checks that a constraint is named, so the fallback below comes from a name that has
        // no dictionary row, not from a missing name.
        EXPECT_FALSE(e.ConstraintName().isEmpty());
    }
    esperarCaja(informar([&] { std::rethrow_exception(otro); }), mtError, QStringLiteral("Error"),
                QStringLiteral("Mensaje: ") + mensaje);
    esperarCaja(informar([] { throw std::runtime_error("Division by zero"); }), mtError, kTitulo,
                QStringLiteral("Division by zero."));

    // The look-ups leave no transaction of theirs open on the connection:
    // only the one that counts is active.
    TIBTransaction tr(&catalogo.db());
    tr.StartTransaction();
    TIBQuery activas;
    activas.SetTransaction(&tr);
    activas.SetSQL(QStringLiteral("select count(*) from mon$transactions where mon$attachment_id = current_connection"));
    activas.Open();
    // A count of 1 means only tr is active on this connection.
    EXPECT_EQ(activas.Fields(0).AsInteger(), 1);
}

TEST_F(ZaqExcepciones, DictionaryWithoutItsTableShowsTheErrorText)
{
    // A database without a DICCIO_ERROR table: the lookup finds nothing, and the error text is
    // shown under "Error".
    TestDatabase base;
    base.exec(QStringLiteral("CREATE TABLE MARCA (ID INTEGER NOT NULL, CONSTRAINT PK_MARCA PRIMARY KEY (ID));"
                             "INSERT INTO MARCA VALUES (1);"));
    VentanaPrincipal::base = &base.db();
    crearVentana();
    const std::exception_ptr repetido = errorDe(base.db(), QStringLiteral("INSERT INTO MARCA VALUES (1)"));
    ASSERT_TRUE(repetido);
    QString mensaje;
    try {
        std::rethrow_exception(repetido);
    } catch (const EIBInterBaseError& e) {
        mensaje = e.Message();
        EXPECT_EQ(e.ConstraintName(), QStringLiteral("PK_MARCA"));
    }
    esperarCaja(informar([&] { std::rethrow_exception(repetido); }), mtError, QStringLiteral("Error"),
                QStringLiteral("Mensaje: ") + mensaje);
}

TEST_F(ZaqExcepciones, MainWindowCreationFillsTheStatusBarAndTheLocalizerFile)
{
    crearVentana();
    // Panel 1 holds the application title and panel 2 the version label.
    EXPECT_EQ(ventana->Panel(1), kTitulo);
    EXPECT_EQ(ventana->Panel(2), QStringLiteral("Versión 4.1.2.0"));
    EXPECT_EQ(ventana->Version(), QStringLiteral("4.1.2.0"));
    EXPECT_TRUE(ventana->windowTitle().startsWith(kTitulo + QStringLiteral(" - ")));
    QFile recursos(programa.file(QStringLiteral("devexpress_recursos_es.ini")));
    ASSERT_TRUE(recursos.open(QIODevice::ReadOnly));
    // Creation writes the localizer file into the program folder; it must begin with its first
    // section header.
    EXPECT_TRUE(recursos.readAll().startsWith("[11274]"));
    EXPECT_TRUE(cajas.Shown().empty());
}

TEST_F(ZaqExcepciones, UnwritableLocalizerFileSkipsTheRestOfTheCreation)
{
    // Before the handler is installed, errors get the standard error box.
    Application().SetOnException({});
    const QString carpeta = programa.file(QStringLiteral("no_existe"));
    // Points the program folder at a path that does not exist, so writing the localizer file
    // fails.
    qputenv("ARVENDIA_PROGRAM_DIR", carpeta.toUtf8());
    crearVentana();
    ASSERT_EQ(cajas.Shown().size(), 1u);
    EXPECT_EQ(cajas.Last().text,
              QStringLiteral("No pudo escribirse en ") + carpeta + QStringLiteral("/devexpress_recursos_es.ini."));
    EXPECT_EQ(cajas.Last().caption, kTitulo);
    // The empty panel, the default "Versión 1.0", the unprefixed title and the handler that is
    // still missing show that creation stopped at the failed write.
    EXPECT_EQ(ventana->Panel(1), QString());
    EXPECT_EQ(ventana->Version(), QStringLiteral("Versión 1.0"));
    EXPECT_FALSE(ventana->windowTitle().startsWith(kTitulo));
    EXPECT_FALSE(Application().HasOnException());
}

} // namespace
