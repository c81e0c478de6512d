/*
 * Exercises the add, edit, delete and view dialog on a two-table order schema. The fixture creates
 * PEDIDO and PEDIDO_ARTICULO, a generator for new order keys, and one existing order 100 with one
 * line, and it wires a data set to these tables through the shared transaction tr.
 * TfrmPedidoPrueba writes two lines after each insert. The global escDlg lets it throw in its
 * after-insert, after-modify or after-delete hook, and it also carries the steps that are played
 * once the form is shown. The tests check results, rows left behind, that the dialog ends only a
 * transaction it started itself, captions, view mode, and the security log.
 */
#include "FrameworkFixture.h"

#include <QTest>

#include "Exception.h"
#include "IBDataSet.h"
#include "ModalResult.h"
#include "TestDatabase.h"
#include "Acceso.h"
#include "Clock.h"
#include "UsuariosFixture.h"
#include "ZaqAccesoPermisos.h"
#include "ZaqBitBtn.h"
#include "ZaqDlgABMDSIBForm.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Where a save of the dialog under test fails (once armed).
enum class Falla { Ninguna, EnLineas, EnDespuesDeModificar, EnDespuesDeEliminar };

// Shared between the fixture and the form through escDlg, because the form is created by the
// Agregar, Modificar, Eliminar and Visualizar templates and gets no test arguments.
struct EscenarioDlg {
    // The transaction in which the line inserts run. The fixture points it at tr, so the lines
    // join the header's writes and are committed or rolled back with them.
    TIBTransaction* transaccion = nullptr;
    Falla falla = Falla::Ninguna;
    // DespuesDeModificar commits the dialog's transaction itself.
    bool confirmaEnDespuesDeModificar = false;
    // The user's steps. FormShow queues them on the event loop, so they act inside the modal run,
    // not before it starts.
    std::function<void(class TfrmPedidoPrueba&)> alMostrar;
};
// Set in SetUp and cleared in TearDown. The form reads it without a null check, so a form must
// only be shown while a test is running.
EscenarioDlg* escDlg = nullptr;

// An order editor in miniature: the header through the dialog's data set,
// two lines written in the same transaction after the header.
class TfrmPedidoPrueba : public TfrmZaqDlgABMDSIBForm {
public:
    explicit TfrmPedidoPrueba(QWidget* AOwner = nullptr)
        : TfrmZaqDlgABMDSIBForm(AOwner)
    {
        setWindowTitle(QStringLiteral("Pedido"));
        // The edit goes on pDatos, the data panel inherited from the base form, with the name of a
        // data-bound control.
        nombre = new QLineEdit(pDatos);
        nombre->setObjectName(QStringLiteral("dxdbeNombre"));
        auto* lay = new QVBoxLayout(pDatos);
        lay->addWidget(nombre);
        // Binds the edit to the NOMBRE column, which is NOT NULL. Typing changes the record, and
        // emptying the edit leaves a required field blank.
        Enlace.Bind(nombre, QStringLiteral("NOMBRE"));
    }

    // The base runs first, so the record is loaded and the caption is set before any scripted step
    // reads them. The zero-delay timer defers the steps until the modal loop is running.
    void FormShow(QObject* Sender) override
    {
        TfrmZaqDlgABMDSIBForm::FormShow(Sender);
        if (escDlg->alMostrar)
            QTimer::singleShot(0, qApp, [this] { escDlg->alMostrar(*this); });
    }

    QLineEdit* nombre;
    TZaqbAceptar* Aceptar() { return bAceptar; }
    TZaqbCancelar* Cancelar() { return bCancelar; }

protected:
    // The select filters by :id_pedido, so the parameter must be set before the base locates the
    // record.
    void LocalizarItem(int id) override
    {
        qobject_cast<TIBDataSet*>(FDataSet)->ParamByName(QStringLiteral("ID_PEDIDO")).SetAsInteger(id);
        TfrmZaqDlgABMDSIBForm::LocalizarItem(id);
    }
    // Runs after the header insert, in the same transaction, and reads the header's generated
    // ID_PEDIDO from the data set. For example, a new key 101 adds the lines (101, 1) and (101,
    // 2), which takes the table from 1 row to the 3 rows that the accepted new cases expect.
    void DespuesDeInsertar() override
    {
        for (int i = 1; i <= 2; ++i) {
            TIBQuery q;
            q.SetTransaction(escDlg->transaccion);
            q.SetSQL(QStringLiteral("insert into pedido_articulo (id_pedido, cantidad) values (:p, :c)"));
            q.ParamByName(QStringLiteral("p")).SetAsInteger(FDataSet->FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger());
            q.ParamByName(QStringLiteral("c")).SetAsInteger(i);
            q.ExecSQL();
            // Throws after the first line has been written, so the expected counts show whether
            // the dialog rolled back that partly saved order.
            if (escDlg->falla == Falla::EnLineas)
                throw Exception(QStringLiteral("falla al grabar las líneas"));
        }
    }
    void DespuesDeModificar() override
    {
        if (escDlg->falla == Falla::EnDespuesDeModificar)
            throw Exception(QStringLiteral("falla al modificar"));
        // Ends the dialog's transaction from inside the hook, before the base gets to end it.
        if (escDlg->confirmaEnDespuesDeModificar)
            escDlg->transaccion->Commit();
    }
    void DespuesDeEliminar() override
    {
        if (escDlg->falla == Falla::EnDespuesDeEliminar)
            throw Exception(QStringLiteral("falla al eliminar"));
    }
};

// An access object that allows every action, answers form id 3 and keeps each log call as
// "action:description" in memory instead of writing it to a database.
class AccesoLog : public IAccesoPermisos {
public:
    int Id_Form() const override { return 0; }
    void SetId_Form(int) override {}
    int ObtenerIdForm(const QString&) override { return 3; }
    bool Puede_Insertar() override { return true; }
    bool Puede_Eliminar() override { return true; }
    bool Puede_Modificar() override { return true; }
    bool Puede_Visualizar() override { return true; }
    bool Puede_Imprimir() override { return true; }
    bool Puede_Refrescar() override { return true; }
    bool Hacer_Log_Seg() override { return true; }
    bool Registrar_Seg_Log_Usuario(int pAccion, const QString& pDescripcion) override
    {
        log << QString::number(pAccion) + QLatin1Char(':') + pDescripcion;
        return true;
    }
    QStringList log;
};

class DlgABMTest : public FrameworkTest {
protected:
    // The generator starts at 100, so the first new order gets a key above the existing one. Lines
    // take their keys from gen_linea through the before-insert trigger, and the cascade removes
    // lines together with their order.
    void SetUp() override
    {
        FrameworkTest::SetUp();
        tdb.runScript(
            "create table pedido (id_pedido integer not null primary key, nombre varchar(50) not null);\n"
            "create table pedido_articulo (id integer not null primary key,"
            " id_pedido integer not null references pedido (id_pedido) on delete cascade, cantidad integer);\n"
            "create generator gen_pedido;\n"
            "create generator gen_linea;\n"
            "set term ^ ;\n"
            "create trigger linea_bi for pedido_articulo before insert as begin"
            " if (new.id is null) then new.id = gen_id(gen_linea, 1); end ^\n"
            "set term ; ^\n"
            "insert into pedido values (100, 'Existente');\n"
            "insert into pedido_articulo (id_pedido, cantidad) values (100, 9);\n"
            "set generator gen_pedido to 100;\n");
        ds.SetTransaction(&tr);
        ds.SetSelectSQL(QStringLiteral("select * from pedido where id_pedido = :id_pedido"));
        ds.SetInsertSQL(QStringLiteral("insert into pedido (id_pedido, nombre) values (:id_pedido, :nombre)"));
        // Update and delete match on :old_id_pedido, the key as it was loaded, not as it may have
        // been edited.
        ds.SetModifySQL(QStringLiteral("update pedido set nombre = :nombre where id_pedido = :old_id_pedido"));
        ds.SetDeleteSQL(QStringLiteral("delete from pedido where id_pedido = :old_id_pedido"));
        // New ID_PEDIDO values come from GEN_PEDIDO with a step of 1, which gives 101 for the
        // first insert after the script.
        ds.GeneratorField() = TIBGeneratorField{QStringLiteral("GEN_PEDIDO"), QStringLiteral("ID_PEDIDO"), 1};
        esc.transaccion = &tr;
        // Published only after tr is wired, because a form shown later reads esc.transaccion
        // through this pointer.
        escDlg = &esc;
    }
    void TearDown() override
    {
        escDlg = nullptr;
        FrameworkTest::TearDown();
    }

    // nombreDe gives an empty string for a missing order, because valor returns an invalid
    // QVariant on an empty result. The deleted case expects "" for this reason.
    QString nombreDe(int id) { return valor(QStringLiteral("select nombre from pedido where id_pedido = %1").arg(id)).toString(); }
    int cuenta(const QString& tabla) { return valor(QStringLiteral("select count(*) from ") + tabla).toInt(); }
    // Reads in a short transaction of its own and rolls it back, so checks see only committed rows
    // and never disturb tr.
    QVariant valor(const QString& sql)
    {
        TIBTransaction t(&tdb.db());
        t.StartTransaction();
        TIBQuery q;
        q.SetTransaction(&t);
        q.SetSQL(sql);
        q.Open();
        const QVariant v = q.IsEmpty() ? QVariant() : q.Fields(0).Value();
        q.Close();
        t.Rollback();
        return v;
    }

    TestDatabase tdb;
    // Declared after tdb, so the database already exists when the transaction is constructed on
    // it.
    TIBTransaction tr{&tdb.db()};
    TIBDataSet ds;
    EscenarioDlg esc;
};

// One step of the user inside the dialog.
enum class Paso { Aceptar, Cancelar, Armar, Sanar, Nombre, Vaciar, Si, No };

struct CasoDlg {
    const char* nombre;
    // Also indexes fallaDe, so that Armar arms the failure that belongs to the action.
    int accion;                  // 0 new, 1 edit, 2 delete
    std::vector<Paso> pasos;
    bool fallaEsperada;          // some accept failed and was reported
    // -1 when nothing was chosen or saved, 100 for the existing key, and -2 when the result must
    // be the newly generated key.
    int resultado;               // -2: the new key
    int pedidos;                 // PEDIDO rows afterwards
    int lineas;                  // PEDIDO_ARTICULO rows afterwards
    const char* nombreDe100;     // the existing order's name afterwards ("" when gone)
    const char* aviso = nullptr; // the first message box, when one is expected
};

TEST_F(DlgABMTest, FourActionsAcceptCancelAndFailureInTheMiddle)
{
    // Indexed by accion: an armed insert fails while writing lines, an armed edit in its
    // after-modify hook, and an armed delete in its after-delete hook.
    const Falla fallaDe[] = {Falla::EnLineas, Falla::EnDespuesDeModificar, Falla::EnDespuesDeEliminar};
    // For example, "nuevo falla y reintenta" fails after one line, is reported, stays open, and is
    // accepted again after Sanar; it must end with 2 orders and 3 lines, so nothing from the
    // failed attempt may remain.
    const CasoDlg casos[] = {
        {"nuevo aceptado", 0, {Paso::Nombre, Paso::Aceptar}, false, -2, 2, 3, "Existente"},
        {"nuevo cancelado", 0, {Paso::Nombre, Paso::Cancelar}, false, -1, 1, 1, "Existente"},
        {"nuevo falla y cancela", 0, {Paso::Armar, Paso::Nombre, Paso::Aceptar, Paso::Cancelar}, true, -1, 1, 1, "Existente"},
        {"nuevo falla y reintenta", 0, {Paso::Armar, Paso::Nombre, Paso::Aceptar, Paso::Sanar, Paso::Aceptar}, true, -2, 2, 3, "Existente"},
        // A required field left empty is said in Spanish before anything is written.
        {"nuevo sin nombre y corrige", 0, {Paso::Aceptar, Paso::Nombre, Paso::Aceptar}, false, -2, 2, 3, "Existente",
         "Debe completar los campos que contienen *."},
        {"editar aceptado", 1, {Paso::Nombre, Paso::Aceptar}, false, 100, 1, 1, "Nuevo nombre"},
        {"editar sin cambios", 1, {Paso::Aceptar}, false, -1, 1, 1, "Existente"},
        {"editar falla y cancela", 1, {Paso::Armar, Paso::Nombre, Paso::Aceptar, Paso::Cancelar}, true, -1, 1, 1, "Existente"},
        {"editar falla y reintenta", 1, {Paso::Armar, Paso::Nombre, Paso::Aceptar, Paso::Sanar, Paso::Aceptar}, true, 100, 1, 1, "Nuevo nombre"},
        {"editar vacía el nombre y cancela", 1, {Paso::Vaciar, Paso::Aceptar, Paso::Cancelar}, false, -1, 1, 1, "Existente",
         "Debe completar los campos que contienen *."},
        {"eliminar sí", 2, {Paso::Si, Paso::Aceptar}, false, 100, 0, 0, ""},
        {"eliminar no", 2, {Paso::No, Paso::Aceptar}, false, -1, 1, 1, "Existente"},
        {"eliminar falla y cancela", 2, {Paso::Armar, Paso::Si, Paso::Aceptar, Paso::Cancelar}, true, -1, 1, 1, "Existente"},
    };
    for (const CasoDlg& c : casos) {
        SCOPED_TRACE(c.nombre);
        TestDatabase* base = &tdb;
        (void)base;
        // Every case starts from the fixture's rows.
        tdb.exec(QStringLiteral("delete from pedido where id_pedido <> 100"));
        if (cuenta(QStringLiteral("pedido")) == 0)
            tdb.exec(QStringLiteral("insert into pedido values (100, 'Existente');"
                                    "insert into pedido_articulo (id_pedido, cantidad) values (100, 9)"));
        tdb.exec(QStringLiteral("update pedido set nombre = 'Existente' where id_pedido = 100"));
        // A failure armed in the previous case must not carry over into this one.
        esc.falla = Falla::Ninguna;
        errores.clear();
        cajas.Clear();

        esc.alMostrar = [&](TfrmPedidoPrueba& d) {
            for (Paso p : c.pasos) {
                switch (p) {
                case Paso::Aceptar: d.Aceptar()->click(); break;
                case Paso::Cancelar: d.Cancelar()->click(); break;
                case Paso::Armar: esc.falla = fallaDe[c.accion]; break;
                case Paso::Sanar: esc.falla = Falla::Ninguna; break;
                case Paso::Nombre:
                    d.nombre->setFocus();
                    // Selecting all first makes the typing replace the current text. In an edit
                    // case "Existente" becomes "Nuevo nombre"; in a new case the edit starts
                    // empty.
                    d.nombre->selectAll();
                    QTest::keyClicks(d.nombre, QStringLiteral("Nuevo nombre"));
                    break;
                case Paso::Vaciar:
                    d.nombre->selectAll();
                    QTest::keyClick(d.nombre, Qt::Key_Backspace);
                    break;
                // Queues the answer before Aceptar raises the delete confirmation box, so the
                // recorder can answer it.
                case Paso::Si: cajas.Answer(mrYes); break;
                case Paso::No: cajas.Answer(mrNo); break;
                }
            }
        };
        int resultado = 0;
        switch (c.accion) {
        case 0: resultado = TfrmZaqDlgABMDSForm::Agregar<TfrmPedidoPrueba>(nullptr, &ds, QStringLiteral("Id_Pedido")); break;
        case 1: resultado = TfrmZaqDlgABMDSForm::Modificar<TfrmPedidoPrueba>(nullptr, &ds, QStringLiteral("Id_Pedido"), 100); break;
        // Each template blocks until the scripted steps close the dialog and then returns the key
        // it reports, or -1.
        case 2: resultado = TfrmZaqDlgABMDSForm::Eliminar<TfrmPedidoPrueba>(nullptr, &ds, QStringLiteral("Id_Pedido"), 100); break;
        }
        LiberarPendientes();

        EXPECT_EQ(!errores.isEmpty(), c.fallaEsperada) << errores.join(QLatin1Char('\n')).toStdString();
        // In these cases the dialog started tr itself, so it must commit or roll it back before
        // returning.
        EXPECT_FALSE(tr.InTransaction()) << "the dialog ends what it started";
        const int pedidos = cuenta(QStringLiteral("pedido"));
        EXPECT_EQ(pedidos, c.pedidos);
        EXPECT_EQ(cuenta(QStringLiteral("pedido_articulo")), c.lineas);
        EXPECT_EQ(nombreDe(100), QString::fromUtf8(c.nombreDe100));
        if (c.resultado == -2) {
            // Earlier orders above 100 were deleted at the start of the case, so the highest key
            // is the order this case created.
            const int nuevo = valor(QStringLiteral("select max(id_pedido) from pedido")).toInt();
            EXPECT_GT(nuevo, 100);
            EXPECT_EQ(resultado, nuevo);
            EXPECT_EQ(nombreDe(nuevo), QStringLiteral("Nuevo nombre"));
            EXPECT_EQ(valor(QStringLiteral("select count(*) from pedido_articulo where id_pedido = %1").arg(nuevo)).toInt(), 2);
        } else {
            EXPECT_EQ(resultado, c.resultado);
        }
        // Every delete case shows the confirmation question first, even when the answer is No.
        if (c.accion == 2)
            EXPECT_EQ(cajas.Texts().value(0), QStringLiteral("¿Desea eliminar el registro?."));
        if (c.aviso)
            EXPECT_EQ(cajas.Texts().value(0), QString::fromUtf8(c.aviso));
    }
}

TEST_F(DlgABMTest, ADialogLeavesATransactionItDidNotStartAlone)
{
    // Started by the caller, so the dialog must leave it open: the insert is neither committed nor
    // rolled back.
    tr.StartTransaction();
    esc.alMostrar = [&](TfrmPedidoPrueba& d) {
        QTest::keyClicks(d.nombre, QStringLiteral("Ajeno"));
        d.Aceptar()->click();
    };
    const int nuevo = TfrmZaqDlgABMDSForm::Agregar<TfrmPedidoPrueba>(nullptr, &ds, QStringLiteral("ID_PEDIDO"));
    LiberarPendientes();
    ASSERT_TRUE(tr.InTransaction()) << "neither committed nor rolled back";
    EXPECT_GT(nuevo, 100);
    // The count is still 1 because valor reads through a separate transaction, which cannot see
    // the uncommitted insert.
    EXPECT_EQ(cuenta(QStringLiteral("pedido")), 1) << "not committed";
    tr.Commit();
    EXPECT_EQ(nombreDe(nuevo), QStringLiteral("Ajeno"));

    // Cancelled inside someone else's transaction: the transaction stays.
    tr.StartTransaction();
    esc.alMostrar = [&](TfrmPedidoPrueba& d) { d.Cancelar()->click(); };
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Modificar<TfrmPedidoPrueba>(nullptr, &ds, QStringLiteral("ID_PEDIDO"), 100), -1);
    LiberarPendientes();
    EXPECT_TRUE(tr.InTransaction());
    tr.Rollback();
}

// A hook that has already committed the dialog's transaction leaves nothing
// to commit: the save stands and no error is reported.
TEST_F(DlgABMTest, ATransactionEndedByAHookIsNotCommittedAgain)
{
    esc.confirmaEnDespuesDeModificar = true;
    esc.alMostrar = [&](TfrmPedidoPrueba& d) {
        d.nombre->selectAll();
        QTest::keyClicks(d.nombre, QStringLiteral("Otro"));
        d.Aceptar()->click();
        // A failed accept keeps the dialog open: leave it rather than wait.
        QTimer::singleShot(0, qApp, [v = QPointer<TfrmPedidoPrueba>(&d)] {
            if (v && v->EnEjecucionModal())
                v->Cancelar()->click();
        });
    };
    // A result of 100 with no error shows that the save stood and that the dialog did not try to
    // commit again after the hook.
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Modificar<TfrmPedidoPrueba>(nullptr, &ds, QStringLiteral("ID_PEDIDO"), 100), 100);
    LiberarPendientes();
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(tr.InTransaction());
    EXPECT_EQ(nombreDe(100), QStringLiteral("Otro"));
}

TEST_F(DlgABMTest, CaptionsViewModeAndSecurityLog)
{
    Application().SetTitle(QStringLiteral("Catálogo"));
    AccesoLog acceso;
    QString titulo;
    bool cancelarVisible = true, nombreSoloLectura = false;
    esc.alMostrar = [&](TfrmPedidoPrueba& d) {
        titulo = d.windowTitle();
        cancelarVisible = d.Cancelar()->isVisible();
        // Either read-only or disabled counts as view mode.
        nombreSoloLectura = d.nombre->isReadOnly() || !d.nombre->isEnabled();
        EXPECT_EQ(d.nombre->text(), QStringLiteral("Existente"));
        d.Aceptar()->click();
    };
    TfrmZaqDlgABMDSForm::Visualizar<TfrmPedidoPrueba>(nullptr, &ds, 100, &acceso);
    LiberarPendientes();
    EXPECT_EQ(titulo, QStringLiteral("Catálogo - Pedido - Visualizar"));
    EXPECT_FALSE(cancelarVisible);
    EXPECT_TRUE(nombreSoloLectura);
    // Action 3 is logged for viewing. The view entry carries ID = -1 even though order 100 is
    // shown.
    EXPECT_EQ(acceso.log, QStringList{QStringLiteral("3:Visualización de registro ID = -1")});
    EXPECT_EQ(nombreDe(100), QStringLiteral("Existente"));

    acceso.log.clear();
    esc.alMostrar = [&](TfrmPedidoPrueba& d) {
        titulo = d.windowTitle();
        QTest::keyClicks(d.nombre, QStringLiteral("Otro"));
        d.Aceptar()->click();
    };
    const int nuevo = TfrmZaqDlgABMDSForm::Agregar<TfrmPedidoPrueba>(nullptr, &ds, QStringLiteral("ID_PEDIDO"), &acceso);
    LiberarPendientes();
    EXPECT_EQ(titulo, QStringLiteral("Catálogo - Pedido - Nuevo/a"));
    // Action 0 is logged for an insert, with the new key.
    EXPECT_EQ(acceso.log, QStringList{QStringLiteral("0:Inserción de registro ID = %1").arg(nuevo)});
}

} // namespace

namespace {

// The access model's own object: a logged window leaves one row per action in
// the security log, for the session user and the window.
TEST_F(DlgABMTest, ALoggedWindowWritesTheSecurityLog)
{
    // Uses the real access model over the tables from usuarios.sql. The fixed clock sets the date
    // written in fecha, and the session is for user 1 and module 1.
    CrearTablasUsuarios(tdb);
    FixedClock reloj(QDateTime(QDate(2026, 12, 10), QTime(11, 5, 0)));
    TSesionUsuario sesion(1, 1, 1, &tdb.db());
    sesion.SetHacerControlSesion(true);
    TAcceso acceso(&sesion, &sesion.BDUsuario());
    acceso.SetId_Modulo(1);

    esc.alMostrar = [&](TfrmPedidoPrueba& d) {
        QTest::keyClicks(d.nombre, QStringLiteral("Nuevo"));
        d.Aceptar()->click();
    };
    const int nuevo = TfrmZaqDlgABMDSForm::Agregar<TfrmPedidoPrueba>(nullptr, &ds, QStringLiteral("ID_PEDIDO"), &acceso);
    LiberarPendientes();
    esc.alMostrar = [&](TfrmPedidoPrueba& d) { d.Aceptar()->click(); };
    TfrmZaqDlgABMDSForm::Visualizar<TfrmPedidoPrueba>(nullptr, &ds, 100, &acceso);
    LiberarPendientes();

    // Joins every log row as accion:form:user:description:date, ordered by action, so one string
    // checks both rows. The form id 2 comes from the access tables, not from the dialog.
    EXPECT_EQ(valor(QStringLiteral("select list(accion || ':' || id_usr_form_sistema || ':' || id_usr_usuario || ':' "
                                   "|| descripcion || ':' || fecha, '|') from (select * from usr_seg_log_usuario "
                                   "order by accion)"))
                  .toString(),
              QStringLiteral("0:2:1:Inserción de registro ID = %1:2026-12-10|3:2:1:Visualización de registro ID = -1:2026-12-10")
                  .arg(nuevo));
    // The log writes leave no transaction open on the user database.
    EXPECT_FALSE(sesion.BDUsuario().IBTUsuario()->InTransaction());
}

} // namespace
