/*
 * Tests of permission reading, sessions, authorization and the security log against a test
 * database, using TAcceso and TSesionUsuario. SetUp fills that database with the user tables. Each
 * test builds a TSesionUsuario and the TAcceso that reads it, calls the checks, and then looks at
 * three things: the returned values, the message boxes recorded in `cajas`, and whether the
 * session's user transaction was left open. The authorization dialog is either replaced by a hook
 * set through TAutorizacion::SetPedirAutorizacion or driven with real key events while it runs
 * modally. TearDown resets that hook.
 */
#include "FrameworkFixture.h"
#include "UsuariosFixture.h"

#include "Acceso.h"
#include "FAutorizacion.h"

#include "Clock.h"
#include "Exception.h"
#include "IBQuery.h"
#include "Shell.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <optional>

namespace {

// Expected recorded box when a check aborts because no grant row exists at all.
const QString kDenegado = QStringLiteral("Acceso denegado.");
// Expected recorded box when a window name or form cannot be found.
const QString kIncompleta = QStringLiteral("Configuración de sistema incompleta.");

class AccesoTest : public FrameworkTest {
protected:
    // The base SetUp runs first, so the program folder and exception hook exist before the tables
    // are created.
    void SetUp() override
    {
        FrameworkTest::SetUp();
        CrearTablasUsuarios(tdb);
    }
    void TearDown() override
    {
        // Drops any hook a test installed, since its lambda captures locals of a test that has
        // ended.
        TAutorizacion::SetPedirAutorizacion({});
        FrameworkTest::TearDown();
    }

    // A session of `usuario` in `sucursal` (of company `empresa`) with session
    // control on, and its access object on module 1 and the list window.
    struct Sesion {
        // Session control is switched on before ObtenerDatos loads the user's data. The access
        // object is then pointed at module 1 and form 1.
        Sesion(TIBDatabase& db, int usuario, int empresa, int sucursal)
            : sesion(usuario, empresa, sucursal, &db)
            , acceso(&sesion, &sesion.BDUsuario())
        {
            sesion.SetHacerControlSesion(true);
            sesion.ObtenerDatos();
            acceso.SetId_Modulo(1);
            acceso.SetId_Form(1);
        }
        // Declared before `acceso`, whose initializer takes this member's address and its
        // BDUsuario. Swapping the two would hand `acceso` an unbuilt session.
        TSesionUsuario sesion;
        TAcceso acceso;
    };

    // Returns the first column of the first row as an integer, so it suits single-value queries
    // such as count(*). The transaction ends when `t` leaves scope.
    int filas(const QString& sql)
    {
        TIBTransaction t(&tdb.db());
        t.StartTransaction();
        TIBQuery q;
        q.SetTransaction(&t);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }

    // Shared by every test; CrearTablasUsuarios fills it in SetUp.
    TestDatabase tdb;
};

// The six list permissions: any grant row of the session's branch with 'S'
// gives the permission; rows of other branches only never do, and no row at
// all ends the reading action.
TEST_F(AccesoTest, ListPermissionsFollowTheGroupsOfTheSessionsBranch)
{
    // One user, company and branch to test, with the six expected answers or none when every read
    // must abort.
    struct Caso {
        const char* quien;
        int usuario, empresa, sucursal;
        std::optional<std::array<bool, 6>> esperado; // ins, del, upd, vis, imp, refresh; none: denied
    };
    const Caso casos[] = {
        {"Ventas only", 4, 2, 3, std::array{true, false, true, false, false, true}},
        {"two rows in the branch, one N and one S", 1, 1, 1, std::array{true, true, true, true, true, true}},
        {"grants only in another branch", 2, 1, 3, std::array{false, false, false, false, false, false}},
        {"no group grants the window", 3, 1, 1, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quien);
        Sesion s(tdb.db(), c.usuario, c.empresa, c.sucursal);
        TAcceso& a = s.acceso;
        using Lectura = bool (TAcceso::*)();
        const Lectura lecturas[] = {&TAcceso::Puede_Insertar, &TAcceso::Puede_Eliminar, &TAcceso::Puede_Modificar,
                                    &TAcceso::Puede_Visualizar, &TAcceso::Puede_Imprimir, &TAcceso::Puede_Refrescar};
        for (int i = 0; i < 6; ++i) {
            // Cleared before each read so each read's boxes are checked on their own.
            cajas.Clear();
            if (c.esperado) {
                EXPECT_EQ((a.*lecturas[i])(), (*c.esperado)[i]) << "permission " << i;
                EXPECT_TRUE(cajas.Texts().isEmpty());
            } else {
                // With no grant row, every one of the six reads throws EAbort and shows kDenegado
                // exactly once.
                EXPECT_THROW((a.*lecturas[i])(), EAbort);
                EXPECT_EQ(cajas.Texts(), QStringList{kDenegado});
            }
        }
        // Checked after all reads of the case, including the ones that threw.
        EXPECT_FALSE(s.sesion.BDUsuario().IBTUsuario()->InTransaction()) << "each check ends what it started";
    }
}

TEST_F(AccesoTest, WithSessionControlOffTheGrantsAskNothing)
{
    // A database without any usr_ table: a query would fail.
    TestDatabase vacia;
    // SetHacerControlSesion is never called here, so every grant below answers true without
    // querying the empty database.
    TSesionUsuario sesion(3, 1, 1, &vacia.db());
    TAcceso acceso(&sesion, &sesion.BDUsuario());
    EXPECT_TRUE(acceso.Puede_Insertar());
    EXPECT_TRUE(acceso.Puede_Refrescar());
    EXPECT_TRUE(acceso.AccesoAModulo(2));
    EXPECT_TRUE(acceso.AccesoAFuncionalidad(1));
    EXPECT_TRUE(acceso.AccesoAListadoPersonalizado(77));
    EXPECT_TRUE(cajas.Texts().isEmpty());

    // The window must still be known.
    TSesionUsuario conTablas(1, 1, 1, &tdb.db());
    TAcceso a(&conTablas, &conTablas.BDUsuario());
    // A branch list is preset so the test can see that AccesoAForm, with control off, still runs
    // and leaves the list empty.
    conTablas.Usuario().SetIdsSucursalUsuario({QStringLiteral("9")});
    EXPECT_TRUE(a.AccesoAForm(QStringLiteral("frmZaqListIBQueryABMForm")));
    EXPECT_TRUE(conTablas.Usuario().IdsSucursalUsuario().isEmpty());
    // An unknown window is still an error even with control off: EAbort plus kIncompleta.
    EXPECT_THROW(a.AccesoAForm(QStringLiteral("frmNoExiste")), EAbort);
    EXPECT_EQ(cajas.Texts(), QStringList{kIncompleta});
}

TEST_F(AccesoTest, ModulesWindowsAndListings)
{
    Sesion ana(tdb.db(), 1, 1, 1);
    EXPECT_TRUE(ana.acceso.AccesoAModulo(1));
    EXPECT_TRUE(ana.acceso.AccesoAModulo(2)) << "Supervisores has module 2";
    EXPECT_TRUE(ana.acceso.AccesoAForm(QStringLiteral("frmZaqListIBQueryABMForm")));
    EXPECT_EQ(ana.sesion.IdsSucursalUsuario(), QStringLiteral("1"));
    // The session joins the user's group ids with ", ".
    EXPECT_EQ(ana.sesion.IdsGruposUsuario(), QStringLiteral("10, 20"));
    EXPECT_TRUE(ana.acceso.AccesoAListadoPersonalizado(77));
    EXPECT_EQ(ana.acceso.ObtenerIdModulo(QStringLiteral("Contabilidad")), 2);

    Sesion beto(tdb.db(), 2, 1, 2);
    EXPECT_TRUE(beto.acceso.AccesoAForm(QStringLiteral("frmZaqListIBQueryABMForm")));
    // User 2 belongs to branches 1 and 2, whereas user 1 has only branch 1.
    EXPECT_EQ(beto.sesion.Usuario().IdsSucursalUsuario(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    Sesion dario(tdb.db(), 4, 2, 3);
    EXPECT_FALSE(dario.acceso.AccesoAModulo(2));
    EXPECT_FALSE(dario.acceso.AccesoAListadoPersonalizado(77));

    // No group at all: no listing, and no "in ()" for the engine to refuse.
    Sesion carla(tdb.db(), 3, 1, 1);
    EXPECT_FALSE(carla.acceso.AccesoAListadoPersonalizado(77));
    EXPECT_FALSE(carla.acceso.AccesoAForm(QStringLiteral("frmZaqListIBQueryABMForm")));

    cajas.Clear();
    // A missing permission shows a different box from the one shown when no grant row exists, as
    // carla's case below shows.
    EXPECT_FALSE(dario.acceso.TieneAccesoAForm(QStringLiteral("frmZaqListIBQueryABMForm"), QStringLiteral("PERMISO_DEL")));
    EXPECT_EQ(cajas.Texts(), QStringList{QStringLiteral("El usuario no está autorizado para realizar la operación")});
    cajas.Clear();
    EXPECT_FALSE(carla.acceso.TieneAccesoAForm(QStringLiteral("frmZaqListIBQueryABMForm"), QStringLiteral("PERMISO_DEL")));
    EXPECT_EQ(cajas.Texts(), QStringList{kDenegado});
    EXPECT_TRUE(dario.acceso.TieneAccesoAForm(QStringLiteral("frmZaqListIBQueryABMForm"), QStringLiteral("PERMISO_UPD")));

    // A name with an apostrophe is a value, not SQL.
    cajas.Clear();
    // The apostrophe matches no form name, so the lookup ends with kIncompleta rather than finding
    // a form.
    EXPECT_THROW(ana.acceso.ObtenerIdForm(QStringLiteral("x') or (1=1")), EAbort);
    EXPECT_EQ(cajas.Texts(), QStringList{kIncompleta});
}

TEST_F(AccesoTest, SessionLoadsAndLoginData)
{
    // Company -1 is loaded as company 1, as the group check below shows.
    TSesionUsuario s(1, -1, 1, &tdb.db());
    TAcceso a(&s, &s.BDUsuario());
    // Before any branch is set, both names are empty and only the " - " separator remains.
    EXPECT_EQ(a.DatosLogin(), QStringLiteral(" - ")) << "nothing loaded before the branch is written";
    s.ObtenerDatos();
    EXPECT_EQ(s.NombreUsuario(), QStringLiteral("ana"));
    EXPECT_TRUE(s.Usuario().PermiteSyncPass());
    EXPECT_EQ(s.Usuario().IdsGrupoUsuario(), (QStringList{QStringLiteral("10"), QStringLiteral("20")}))
        << "company -1 stands for company 1";
    s.SetIdEmpresa(1);
    s.SetIdSucursal(2);
    EXPECT_EQ(a.DatosLogin(), QStringLiteral("Repuestos del Sur - Norte"));
    // An unknown branch does not clear the names read earlier.
    s.SetIdSucursal(3); // company 1 has no branch 3: the names stay
    EXPECT_EQ(a.DatosLogin(), QStringLiteral("Repuestos del Sur - Norte"));
}

TEST_F(AccesoTest, InvokingAModuleProgramPassesUserCompanyAndBranch)
{
    // Records launch requests instead of starting programs; `answer` is what each request reports
    // back.
    os::RecordingShell shell;
    Sesion ana(tdb.db(), 1, 1, 1);
    ana.acceso.InvocarModuloExe(2, QStringLiteral("/opt/contabilidad/programa"));
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].target, QStringLiteral("/opt/contabilidad/programa"));
    // The arguments are user, company and branch, in that order; for ana all three are 1.
    EXPECT_EQ(shell.requests[0].arguments, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));

    Sesion dario(tdb.db(), 4, 2, 3);
    // Dario has no access to module 2, so no request is made and a box with its own capitalization
    // is shown.
    dario.acceso.InvocarModuloExe(2, QStringLiteral("/opt/contabilidad/programa"));
    EXPECT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(cajas.Texts(), QStringList{QStringLiteral("Acceso Denegado.")});

    // A program that cannot be started is said.
    shell.answer = false;
    cajas.Clear();
    ana.acceso.InvocarModuloExe(2, QStringLiteral("/opt/contabilidad/programa"));
    EXPECT_EQ(cajas.Texts(), QStringList{QStringLiteral("No se pudo iniciar el programa /opt/contabilidad/programa.")});
    EXPECT_EQ(cajas.Last().kind, mtError);
}

// Functionalities: state, authorization and the security log, as a table.
TEST_F(AccesoTest, FunctionalitiesAskForAuthorizationAndLeaveATrace)
{
    // The fixed time lets the log row's FECHA and HORA be compared exactly.
    FixedClock reloj(QDateTime(QDate(2026, 12, 10), QTime(9, 30, 15)));
    // Per case: the grant state expected, the dialog's answer (none when it must not be asked),
    // the result, the log row's responsible user, and whether a row is written.
    struct Caso {
        const char* quien;
        int usuario, empresa, sucursal, funcionalidad;
        QChar estado;
        std::optional<bool> dialogo; // the dialog's answer when it is asked
        bool esperado;
        QString responsable;          // of the log row; none when no row
        bool logueada;
    };
    const Caso casos[] = {
        {"one group without, another with authorization", 1, 1, 1, 1, QLatin1Char('S'), {}, true, QString(), true},
        {"the user authorizes himself", 1, 1, 1, 3, QLatin1Char('A'), {}, true, QStringLiteral("ana"), true},
        {"another user authorizes", 4, 2, 3, 3, QLatin1Char('A'), true, true, QStringLiteral("beto"), true},
        {"the authorization is refused", 4, 2, 3, 3, QLatin1Char('A'), false, false, QString(), false},
        {"granted, not logged", 4, 2, 3, 2, QLatin1Char('S'), {}, true, QString(), false},
        {"not granted", 3, 1, 1, 1, QLatin1Char('N'), {}, false, QString(), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quien);
        // Each case starts with an empty log, so a row found afterwards belongs to this case.
        tdb.exec(QStringLiteral("delete from usr_seg_log_usuario"));
        cajas.Clear();
        Sesion s(tdb.db(), c.usuario, c.empresa, c.sucursal);
        s.acceso.SetId_Form(2);
        bool preguntado = false;
        // Stands in for the dialog. It grants only when the case's answer is true and beto's name
        // and password pass UsuarioAutorizado for functionality 3.
        TAutorizacion::SetPedirAutorizacion([&](TAutorizacion& a, int) {
            preguntado = true;
            EXPECT_EQ(a.Descripcion(), QStringLiteral("Autorización para cerrar caja"));
            return c.dialogo.value_or(false)
                && a.UsuarioAutorizado(3, QStringLiteral("beto"), QStringLiteral("b2"), 3);
        });
        // The state is the grant letter: 'S' granted, 'A' needs authorization, 'N' not granted.
        EXPECT_EQ(s.acceso.TieneAccesoAFuncionalidad(c.funcionalidad), c.estado);
        EXPECT_EQ(s.acceso.AccesoAFuncionalidad(c.funcionalidad, QStringLiteral("Nro 15")), c.esperado);
        // When the user can authorize functionality 3 himself (ana), no dialog is asked and he is
        // recorded as responsible.
        EXPECT_EQ(preguntado, c.dialogo.has_value());
        EXPECT_TRUE(s.acceso.Autorizacion().ResponsableAutorizacion().isEmpty()) << "cleared after the check";
        EXPECT_FALSE(s.sesion.BDUsuario().IBTUsuario()->InTransaction());

        TIBTransaction t(&tdb.db());
        t.StartTransaction();
        TIBQuery q;
        q.SetTransaction(&t);
        q.SetSQL(QStringLiteral("select * from usr_seg_log_usuario"));
        q.Open();
        // A row is written only when the use is granted and that functionality is logged. Case
        // "granted, not logged" shows the two differ.
        EXPECT_EQ(!q.IsEmpty(), c.logueada);
        if (c.logueada) {
            // The same action value that the check constraint in the next test forbids.
            EXPECT_EQ(q.FieldByName(QStringLiteral("ACCION")).AsInteger(), 4);
            EXPECT_EQ(q.FieldByName(QStringLiteral("ID_USR_FORM_SISTEMA")).AsInteger(), 2);
            EXPECT_EQ(q.FieldByName(QStringLiteral("ID_USR_USUARIO")).AsInteger(), c.usuario);
            EXPECT_EQ(q.FieldByName(QStringLiteral("RESPONSABLE_AUTORIZACION")).AsString(), c.responsable);
            EXPECT_EQ(q.FieldByName(QStringLiteral("FECHA")).AsDate(), QDate(2026, 12, 10));
            EXPECT_EQ(q.FieldByName(QStringLiteral("HORA")).AsTime(), QTime(9, 30, 15));
            EXPECT_TRUE(q.FieldByName(QStringLiteral("DESCRIPCION")).AsString().endsWith(QStringLiteral(" - Nro 15")));
        }
    }
    // Boxes are cleared per case, so this is the last case's refusal. It names the functionality
    // and appends the extra text.
    EXPECT_EQ(cajas.Texts(), QStringList{QStringLiteral("El usuario no está autorizado para anular factura Nro 15")});
}

TEST_F(AccesoTest, ALogRowThatCannotBeWrittenIsReportedAndRefusesTheUse)
{
    // Forbids action 4 so that the log insert made by a functionality use fails.
    tdb.exec(QStringLiteral("alter table usr_seg_log_usuario add constraint sin_cuatro check (accion <> 4)"));
    Sesion beto(tdb.db(), 2, 1, 1);
    // When the log row cannot be written, the use is refused, an error box is shown and the
    // transaction is ended.
    EXPECT_FALSE(beto.acceso.AccesoAFuncionalidad(1));
    EXPECT_EQ(cajas.Texts(), QStringList{QStringLiteral("Ocurrió un error al registrar la operación del usuario.")});
    EXPECT_FALSE(beto.sesion.BDUsuario().IBTUsuario()->InTransaction());
    // Other actions are still written; the single row counted is this one.
    EXPECT_TRUE(beto.acceso.Registrar_Seg_Log_Usuario(1, QStringLiteral("Modificación")));
    EXPECT_EQ(filas(QStringLiteral("select count(*) from usr_seg_log_usuario")), 1);
}

TEST_F(AccesoTest, AConnectionWithoutADatabaseFailsClearlyAndNeverClosesTheCallers)
{
    {
        // A null database is reported by a box from the constructor, which does not throw.
        TConexionDBUsuario sinBase(nullptr);
        EXPECT_EQ(cajas.Texts(), QStringList{QStringLiteral("Ocurrió un error al conectar la base de datos.")});
        EXPECT_FALSE(sinBase.Conectada());
        EXPECT_THROW(sinBase.AbrirTransaccion(), Exception);
        EXPECT_THROW(sinBase.Consultar(QStringLiteral("select 1 from rdb$database"), {}, [](TIBQuery&) {}), Exception);
        // Closing and disconnecting a connection that never opened must not throw.
        sinBase.CerrarTransaccion();
        sinBase.Desconectar();
    }
    {
        TSesionUsuario s(1, 1, 1, &tdb.db());
        s.ObtenerDatos();
    }
    // Destroying the session at the end of the block leaves the caller's database connected.
    EXPECT_TRUE(tdb.db().Connected()) << "the session's connection never opened the database";
}

// The dialog, driven as a person would: wrong password, apostrophes, the card.
TEST_F(AccesoTest, AuthorizationDialog)
{
    Sesion dario(tdb.db(), 4, 2, 3);
    TAutorizacion& a = dario.acceso.Autorizacion();
    const QString kMal =
        QStringLiteral("El Nombre de Usuario y Contraseña ingresada no corresponden a un usuario autorizado.");
    const QString kBien = QStringLiteral("La autorización se realizó con éxito.");

    // Schedules the steps to run once the modal loop starts. It finds the running dialog among the
    // top-level windows and closes it if the steps left it open, so Autoriza returns. Windows
    // released meanwhile are then freed.
    auto abrir = [&](int funcionalidad, std::function<void(TfrmAutorizacion&)> pasos) {
        cajas.Clear();
        Luego([pasos] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TfrmAutorizacion*>(w); d && d->EnEjecucionModal()) {
                    // Guards against the steps having closed and deleted the dialog.
                    QPointer<TfrmAutorizacion> vigente(d);
                    QApplication::setActiveWindow(d);
                    pasos(*d);
                    if (vigente && vigente->EnEjecucionModal())
                        vigente->Close();
                    return;
                }
        });
        const bool r = TfrmAutorizacion::Autoriza(nullptr, &a, funcionalidad);
        LiberarPendientes();
        return r;
    };
    // Focuses the field, empties it and types through key events, as a user would.
    auto escribir = [](TfrmAutorizacion& d, const char* campo, const QString& texto) {
        auto* e = d.findChild<QLineEdit*>(QString::fromLatin1(campo));
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, texto);
    };

    // A wrong password keeps the dialog open; the right one closes it.
    EXPECT_TRUE(abrir(3, [&](TfrmAutorizacion& d) {
        escribir(d, "EUsuario", QStringLiteral("beto"));
        escribir(d, "EClave", QStringLiteral("nada"));
        // Return in the password field submits the dialog.
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("EClave")), Qt::Key_Return);
        EXPECT_TRUE(d.EnEjecucionModal());
        // A rejected password is cleared and the dialog stays modal.
        EXPECT_TRUE(d.findChild<QLineEdit*>(QStringLiteral("EClave"))->text().isEmpty());
        escribir(d, "EClave", QStringLiteral("b2"));
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("EClave")), Qt::Key_Return);
    }));
    // First the rejection box, then the success box.
    EXPECT_EQ(cajas.Texts(), (QStringList{kMal, kBien}));
    EXPECT_EQ(a.ResponsableAutorizacion(), QStringLiteral("beto"));

    // An authorizer of another branch only is refused.
    EXPECT_FALSE(abrir(1, [&](TfrmAutorizacion& d) {
        escribir(d, "EUsuario", QStringLiteral("beto"));
        escribir(d, "EClave", QStringLiteral("b2"));
        d.findChild<QPushButton*>(QStringLiteral("bAceptar"))->click();
    }));
    EXPECT_EQ(cajas.Texts(), QStringList{kMal});

    // The card: "|" switches to it, goes nowhere and moves the focus; card
    // mode then stays, so a name and password typed later are a card too.
    EXPECT_FALSE(abrir(3, [&](TfrmAutorizacion& d) {
        auto* usuario = d.findChild<QLineEdit*>(QStringLiteral("EUsuario"));
        usuario->setFocus();
        // "|" starts card mode. It is not written into the name field and moves focus to the
        // password field.
        QTest::keyClicks(usuario, QStringLiteral("|"));
        EXPECT_TRUE(d.ModoTarjeta());
        EXPECT_TRUE(usuario->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), d.findChild<QLineEdit*>(QStringLiteral("EClave")));
        // The bad card gives kMal. The name and password typed afterwards are read as a card too,
        // giving a second kMal.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("NO-ES"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        escribir(d, "EUsuario", QStringLiteral("beto"));
        escribir(d, "EClave", QStringLiteral("b2"));
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("EClave")), Qt::Key_Return);
        EXPECT_TRUE(d.EnEjecucionModal()) << "still a card";
    }));
    EXPECT_EQ(cajas.Texts(), (QStringList{kMal, kMal}));

    EXPECT_TRUE(abrir(3, [&](TfrmAutorizacion& d) {
        auto* usuario = d.findChild<QLineEdit*>(QStringLiteral("EUsuario"));
        usuario->setFocus();
        // The ç key event starts card mode just as "|" does.
        QKeyEvent cedilla(QEvent::KeyPress, Qt::Key_Ccedilla, Qt::NoModifier, QString(QChar(0x00E7)));
        QApplication::sendEvent(usuario, &cedilla);
        EXPECT_TRUE(usuario->text().isEmpty());
        // TARJ-BETO is accepted for functionality 3 in dario's branch, making beto responsible.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("TARJ-BETO"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }));
    EXPECT_EQ(a.ResponsableAutorizacion(), QStringLiteral("beto"));

    // Cancel says so and answers no.
    EXPECT_FALSE(abrir(3, [&](TfrmAutorizacion& d) { d.findChild<QPushButton*>(QStringLiteral("bCancelar"))->click(); }));
    EXPECT_EQ(cajas.Texts(), QStringList{QStringLiteral("Autorización Cancelada.")});
}

TEST_F(AccesoTest, NamesAndPasswordsAreValuesNeverSql)
{
    Sesion ana(tdb.db(), 1, 1, 1);
    TAutorizacion& a = ana.acceso.Autorizacion();
    // A stored password containing an apostrophe matches when typed literally.
    EXPECT_TRUE(a.UsuarioAutorizado(3, QStringLiteral("ana"), QStringLiteral("a'1"), 1));
    EXPECT_FALSE(a.UsuarioAutorizado(3, QStringLiteral("ana"), QStringLiteral("x' or '1'='1"), 1));
    // A name carrying quote and comment text matches no user.
    EXPECT_FALSE(a.UsuarioAutorizado(3, QStringLiteral("ana' --"), QStringLiteral(""), 1));
    EXPECT_FALSE(a.UsuarioAutorizadoPorTarjeta(3, QString(), 1)) << "an empty card is nobody's";
    // Beto's card authorizes functionality 3 only in a branch other than 1.
    EXPECT_FALSE(a.UsuarioAutorizadoPorTarjeta(3, QStringLiteral("TARJ-BETO"), 1)) << "beto authorizes it elsewhere";
    EXPECT_TRUE(a.UsuarioAutorizadoPorTarjeta(3, QStringLiteral("TARJ-ANA"), 1));
    EXPECT_EQ(a.ResponsableAutorizacion(), QStringLiteral("ana"));
}

} // namespace
