/*
 * Drives a real list window over a scratch pedido table of eight rows and checks what it builds,
 * fetches, shows and asks. TfrmListaPrueba overrides every query-building hook and the new and
 * edit hooks, and each of them writes its step name into the global Escenario. The fixture's SetUp
 * points that global at its own esc, and TearDown clears it. Each test puts its checks in
 * esc.alMostrar and calls ExecuteModal. FormShow queues those checks for the event loop, runs them
 * once the modal window is up, then closes it, so assertions after ExecuteModal see what the
 * closed form left behind.
 */
#include "FrameworkFixture.h"

#include "DataGrid.h"
#include "IBQuery.h"
#include "IniFile.h"
#include "TestDatabase.h"
#include "Acceso.h"
#include "Exception.h"
#include "UsuariosFixture.h"
#include "ZaqAccesoPermisos.h"
#include "ZaqListIBQueryABMForm.h"

#include <QAction>
#include <QApplication>

namespace {

// What the list under test runs on and answers; set by each test.
struct Escenario {
    // The fixture's transaction; InicializarForm hands it to the list's query before the base
    // initialization runs.
    TIBTransaction* transaccion = nullptr;
    QString filtro;              // where clause; empty lists every row
    // What the NuevoRegistro override returns: -1 leaves the list as it is, and any other value
    // makes it refresh, as the first test checks.
    int respuestaNuevo = 0;
    // What the EditarRegistro override returns; the first test uses 5, so an edit is followed by a
    // refresh.
    int respuestaEditar = 0;
    QStringList pasos;           // the steps the list ran, in order
    // Runs from the event loop once the window is shown, and the window closes as soon as it
    // returns; a test that leaves it empty gets no queued step.
    std::function<void(class TfrmListaPrueba&)> alMostrar;
};
// A global because ExecuteModal builds the form with nothing but its owner, so the hooks can only
// reach the test's scenario through it; it is valid only between SetUp and TearDown.
Escenario* escenario = nullptr;

class TfrmListaPrueba : public TfrmZaqListIBQueryABMForm {
public:
    explicit TfrmListaPrueba(QWidget* AOwner = nullptr)
        : TfrmZaqListIBQueryABMForm(AOwner)
    {
        // The object name is the section the placement file uses, as the column-width test reads
        // back under "frmListaPrueba".
        setObjectName(QStringLiteral("frmListaPrueba"));
        // Column 0 is the hidden key, so model column 1 is NOMBRE at 120 pixels: the width the
        // column-width test expects before it changes it, and the field in its "dgrLista.NOMBRE"
        // key.
        std::vector<TGridColumn> columnas(2);
        columnas[0].FieldName = QStringLiteral("ID_PEDIDO");
        columnas[0].Visible = false;
        columnas[1].FieldName = QStringLiteral("NOMBRE");
        columnas[1].Caption = QStringLiteral("Nombre");
        columnas[1].Width = 120;
        dgrLista->SetColumns(columnas);
    }

    // The test drives the list from here, once it runs modally.
    void FormShow(QObject* Sender) override
    {
        // The base show runs first; by the time the queued step runs, the first test expects one
        // whole refresh already recorded.
        TfrmZaqListIBQueryABMForm::FormShow(Sender);
        if (escenario->alMostrar)
            Luego([this] {
                escenario->alMostrar(*this);
                Close();
            });
    }

    // A zero-delay single shot with the application as context runs the step on the next pass of
    // the event loop.
    static void Luego(std::function<void()> paso) { QTimer::singleShot(0, qApp, std::move(paso)); }

    TIBQuery& Consulta() { return *Qry; }
    void Reporte() { ImprimirReporte(); }
    TDataGrid& Grilla() { return *dgrLista; }
    // Looks the action up among the form's children by object name, e.g. "acEditar".
    QAction& Accion(const char* nombre) { return *findChild<QAction*>(QString::fromLatin1(nombre)); }
    // True only when the form started the transaction itself; the transaction test expects that
    // exactly when the transaction was inactive before the window opened.
    bool Inicio() const { return FInicioTransaccion; }

protected:
    void InicializarForm() override
    {
        // The query gets the scenario's transaction before the base initialization, which comes
        // next.
        Qry->SetTransaction(escenario->transaccion);
        TfrmZaqListIBQueryABMForm::InicializarForm();
    }
    // Each hook records its name, and one refresh records them in the order of
    // kPasosDeUnaConsulta; GroupBy and Having add no SQL.
    void AntesDeArmarConsulta() override { escenario->pasos << QStringLiteral("Antes"); }
    void ArmarSelect() override { escenario->pasos << QStringLiteral("Select"); AgregarSQL(QStringLiteral(" Select * ")); }
    void ArmarFrom() override { escenario->pasos << QStringLiteral("From"); AgregarSQL(QStringLiteral(" From pedido p ")); }
    void ArmarWhere() override
    {
        escenario->pasos << QStringLiteral("Where");
        // The always-true condition lets the optional filter start with " and " whether or not
        // other conditions exist.
        AgregarSQL(QStringLiteral(" where (1 = 1) "));
        if (!escenario->filtro.isEmpty()) {
            AgregarSQL(QStringLiteral(" and (p.nombre containing :i_nombre) "));
            // The lookup is in capitals while the text says :i_nombre; the filter step of the
            // first test reaching the row with ID 2 shows it finds the parameter.
            Qry->ParamByName(QStringLiteral("I_NOMBRE")).SetAsString(escenario->filtro);
        }
    }
    void ArmarGroupBy() override { escenario->pasos << QStringLiteral("GroupBy"); }
    void ArmarHaving() override { escenario->pasos << QStringLiteral("Having"); }
    // Ordering by key keeps record numbers equal to IDs for the unfiltered list, e.g. RecNo 12 is
    // ID_PEDIDO 12 in the long-list test.
    void ArmarOrderBy() override { escenario->pasos << QStringLiteral("OrderBy"); AgregarSQL(QStringLiteral(" Order by p.id_pedido ")); }
    void DespuesDeArmarConsulta() override { escenario->pasos << QStringLiteral("Despues"); }
    int NuevoRegistro() override
    {
        // The base runs first: with insert denied, the permission test sees no "Nuevo" step, so
        // the denial ends the call before the step is recorded.
        TfrmZaqListIBQueryABMForm::NuevoRegistro();
        escenario->pasos << QStringLiteral("Nuevo");
        return escenario->respuestaNuevo;
    }
    int EditarRegistro() override
    {
        // Same order as for a new record: the base check, then the step, then the scripted answer.
        TfrmZaqListIBQueryABMForm::EditarRegistro();
        escenario->pasos << QStringLiteral("Editar");
        return escenario->respuestaEditar;
    }
};

// An access object that grants everything but what a test takes away.
class AccesoPrueba : public IAccesoPermisos {
public:
    // Id_Form is read and written by the form; the permission test expects idForm back at its
    // starting value once the window has closed.
    int Id_Form() const override { return idForm; }
    void SetId_Form(int value) override { idForm = value; }
    // Every window name gets the same id here.
    int ObtenerIdForm(const QString&) override { return 7; }
    bool Puede_Insertar() override { return insertar; }
    bool Puede_Eliminar() override { return true; }
    bool Puede_Modificar() override { return true; }
    bool Puede_Visualizar() override { return true; }
    bool Puede_Imprimir() override { return true; }
    bool Puede_Refrescar() override { return refrescar; }
    bool Hacer_Log_Seg() override { return false; }
    bool Registrar_Seg_Log_Usuario(int, const QString&) override { return true; }

    // Starting id, checked again after the window closes.
    int idForm = 1;
    // Only insert and refresh can be taken away; every other permission is always granted and no
    // security log is ever kept.
    bool insertar = true;
    bool refrescar = true;
};

class ListasTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // Eight rows, ID i with name "Pedido i", so row 1 reads "Pedido 1" and a filter on "Pedido
        // 2" matches one row only.
        tdb.exec(QStringLiteral(
            "create table pedido (id_pedido integer not null primary key, nombre varchar(50) not null)"));
        QStringList filas;
        for (int i = 1; i <= 8; ++i)
            filas << QStringLiteral("insert into pedido values (%1, 'Pedido %1')").arg(i);
        // All eight inserts go to the database as one text, joined by semicolons.
        tdb.exec(filas.join(QLatin1Char(';')));
        esc.transaccion = &tr;
        // The global is pointed here last, once the scenario holds its transaction.
        escenario = &esc;
    }
    void TearDown() override
    {
        // Cleared before the base teardown so no hook can reach the fixture's scenario after this
        // point.
        escenario = nullptr;
        FrameworkTest::TearDown();
    }

    static const QString kSinRegistros;

    TestDatabase tdb;
    // Declared after tdb, so it is built on an open database and destroyed before it.
    TIBTransaction tr{&tdb.db()};
    Escenario esc;
};

// The message the list shows when a refresh returns no rows.
const QString ListasTest::kSinRegistros = QStringLiteral("No hay registros según las opciones seleccionadas.");

// The hook order of one full query build, from Antes to Despues.
const QStringList kPasosDeUnaConsulta = {
    QStringLiteral("Antes"), QStringLiteral("Select"), QStringLiteral("From"), QStringLiteral("Where"),
    QStringLiteral("GroupBy"), QStringLiteral("Having"), QStringLiteral("OrderBy"), QStringLiteral("Despues")};

TEST_F(ListasTest, EveryRefreshRebuildsTheQueryInClauseStepsAndComesBackToTheRow)
{
    QString textoPrimero, textoSegundo;
    int filaTrasEditar = 0;
    // A nonzero answer, so the edit below is followed by a refresh.
    esc.respuestaEditar = 5;
    esc.alMostrar = [&](TfrmListaPrueba& lista) {
        textoPrimero = lista.Consulta().SQL();
        EXPECT_EQ(esc.pasos, kPasosDeUnaConsulta) << "showing the list refreshes it once";
        // Model column 1 is NOMBRE; the key column is hidden.
        EXPECT_EQ(lista.Grilla().Model()->data(lista.Grilla().Model()->index(0, 1)).toString(), QStringLiteral("Pedido 1"));
        esc.pasos.clear();

        // Editing the fifth row refreshes the list, which stands on it again.
        lista.Consulta().SetRecNo(5);
        lista.Accion("acEditar").trigger();
        // One edit gives the hook's step followed by one whole rebuild.
        EXPECT_EQ(esc.pasos, QStringList{QStringLiteral("Editar")} + kPasosDeUnaConsulta);
        filaTrasEditar = lista.Consulta().RecNo();
        EXPECT_EQ(lista.Grilla().currentIndex().row(), 4);
        textoSegundo = lista.Consulta().SQL();

        // A hook answering -1 leaves the list alone; any other value refreshes.
        esc.pasos.clear();
        esc.respuestaNuevo = -1;
        lista.Accion("acNuevo").trigger();
        // The -1 answer records the hook and runs no query steps at all.
        EXPECT_EQ(esc.pasos, QStringList{QStringLiteral("Nuevo")});
        esc.pasos.clear();
        esc.respuestaNuevo = 0;
        lista.Accion("acNuevo").trigger();
        EXPECT_EQ(esc.pasos, QStringList{QStringLiteral("Nuevo")} + kPasosDeUnaConsulta);

        // A shorter result: the remembered position is gone, the list stays on its first row.
        lista.Consulta().SetRecNo(7);
        esc.filtro = QStringLiteral("Pedido 2");
        lista.Accion("acRefrescar").trigger();
        EXPECT_EQ(lista.Consulta().RecNo(), 1);
        EXPECT_EQ(lista.Consulta().FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger(), 2);
    };
    // Returns once the queued checks have run and closed the window.
    TfrmZaqForm::ExecuteModal<TfrmListaPrueba>(nullptr);
    EXPECT_EQ(filaTrasEditar, 5);
    // The clause pieces are joined with line breaks, each keeping the spaces its hook wrote.
    EXPECT_EQ(textoPrimero, QStringLiteral(" Select * \n From pedido p \n where (1 = 1) \n Order by p.id_pedido "));
    EXPECT_EQ(textoSegundo, textoPrimero) << "the text is built anew, never appended to";
    // No message box appeared during any step.
    EXPECT_TRUE(cajas.Texts().isEmpty());
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ListasTest, ALongListReadsWhatFillsTheGridThenMoreAsItScrolls)
{
    // Adds IDs 9 to 2000, so the table holds 2000 rows; the term switch lets the execute block
    // carry its own semicolons.
    tdb.runScript(QByteArrayLiteral(
        "set term ^ ;\n"
        "execute block as declare i integer = 9; begin while (i <= 2000) do begin"
        " insert into pedido values (:i, 'Pedido ' || :i); i = i + 1; end end ^\n"
        "set term ; ^\n"));
    // Several event passes let the resize, the layout and any fetch it triggers finish before
    // counting rows.
    auto asentar = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    esc.alMostrar = [&](TfrmListaPrueba& lista) {
        lista.resize(500, 400);
        asentar();
        auto* modelo = lista.Grilla().Model();
        // Rows held right after show: at least one screenful, yet well under a block.
        const int primeraPantalla = modelo->rowCount();
        EXPECT_GE(primeraPantalla, 5) << "the grid is filled";
        EXPECT_LT(primeraPantalla, 100) << "no whole block before the first screen";

        // A refresh comes back to the row and reads no more than before.
        lista.Consulta().SetRecNo(12);
        // Refresh returns to record 12, which is ID 12 and grid row 11, without reading more than
        // the first screen did.
        lista.Accion("acRefrescar").trigger();
        asentar();
        EXPECT_EQ(lista.Consulta().FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger(), 12);
        EXPECT_EQ(lista.Grilla().currentIndex().row(), 11);
        EXPECT_LT(modelo->rowCount(), 100);

        // Scrolling to the end reads more, not everything.
        const int antes = modelo->rowCount();
        // Scrolling to the bottom must trigger further reads while the model still holds fewer
        // than the 2000 rows.
        lista.Grilla().scrollToBottom();
        asentar();
        EXPECT_GT(modelo->rowCount(), antes);
        EXPECT_LT(modelo->rowCount(), 2000);
    };
    TfrmZaqForm::ExecuteModal<TfrmListaPrueba>(nullptr);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ListasTest, AnEmptyResultSaysSoOncePerRefreshAndRecordActionsDoNothing)
{
    // A filter no name contains, so every refresh returns no rows.
    esc.filtro = QStringLiteral("no existe");
    esc.alMostrar = [&](TfrmListaPrueba& lista) {
        // The show refresh gave exactly one empty-result message.
        EXPECT_EQ(cajas.Texts(), QStringList{kSinRegistros});
        esc.pasos.clear();
        lista.Accion("acEditar").trigger();
        lista.Accion("acEliminar").trigger();
        lista.Accion("acVisualizar").trigger();
        lista.Grilla().DblClick();
        // Edit, delete, view and double-click run no hook on an empty list.
        EXPECT_TRUE(esc.pasos.isEmpty()) << esc.pasos.join(QLatin1Char(',')).toStdString();
        lista.Accion("acImprimir").trigger();
        lista.Accion("acRefrescar").trigger();
        EXPECT_EQ(lista.Grilla().Model()->rowCount(), 0);
    };
    TfrmZaqForm::ExecuteModal<TfrmListaPrueba>(nullptr);
    // In order: the show refresh, the print attempt, then the second refresh, one message each.
    EXPECT_EQ(cajas.Texts(), (QStringList{kSinRegistros, QStringLiteral("No hay registros para imprimir."), kSinRegistros}));
    EXPECT_TRUE(errores.isEmpty());
}

TEST_F(ListasTest, TheListRollsBackOnlyTheTransactionItStarted)
{
    struct Caso { bool activaAntes; bool activaDespues; };
    // Two cases: inactive before, where the form starts and rolls back its own transaction; and
    // active before, where it is left active.
    for (const Caso c : {Caso{false, false}, Caso{true, true}}) {
        if (c.activaAntes)
            tr.StartTransaction();
        bool inicio = false;
        esc.alMostrar = [&](TfrmListaPrueba& lista) { inicio = lista.Inicio(); };
        TfrmZaqForm::ExecuteModal<TfrmListaPrueba>(nullptr);
        EXPECT_EQ(inicio, !c.activaAntes);
        EXPECT_EQ(tr.InTransaction(), c.activaDespues) << "active before: " << c.activaAntes;
        // Ended here so the next case starts with an inactive transaction.
        if (tr.InTransaction())
            tr.Rollback();
    }
    // A transaction someone ended while the list was open: closing still works.
    esc.alMostrar = [&](TfrmListaPrueba&) { tr.Commit(); };
    TfrmZaqForm::ExecuteModal<TfrmListaPrueba>(nullptr);
    EXPECT_FALSE(tr.InTransaction());
    // One someone ended and started again is theirs: closing leaves it alone.
    esc.alMostrar = [&](TfrmListaPrueba&) {
        tr.Commit();
        tr.StartTransaction();
    };
    TfrmZaqForm::ExecuteModal<TfrmListaPrueba>(nullptr);
    EXPECT_TRUE(tr.InTransaction());
    if (tr.InTransaction())
        tr.Rollback();
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ListasTest, DeniedPermissionsShowTheirMessageAndStopTheAction)
{
    const QString kSinPermiso = QStringLiteral("El usuario no tiene permiso para realizar esta operación.");
    AccesoPrueba acceso;
    // Only insert is denied at first; refresh is denied later, inside the checks.
    acceso.insertar = false;
    esc.alMostrar = [&](TfrmListaPrueba& lista) {
        // The show refresh may have left texts and steps; clearing both isolates the new-record
        // attempt.
        cajas.Clear();
        esc.pasos.clear();
        lista.Accion("acNuevo").trigger();
        EXPECT_EQ(cajas.Texts(), QStringList{kSinPermiso});
        EXPECT_TRUE(esc.pasos.isEmpty()) << "the hook stops at its check";
        // The refresh check comes after the query has run.
        cajas.Clear();
        acceso.refrescar = false;
        lista.Accion("acRefrescar").trigger();
        EXPECT_EQ(esc.pasos, kPasosDeUnaConsulta);
        EXPECT_EQ(cajas.Texts(), QStringList{kSinPermiso});
        // The query already ran before the denial, so the grid still holds rows.
        EXPECT_EQ(lista.Grilla().Model()->rowCount() > 0, true);
    };
    // The access object is passed as the second argument; the form may set its own id on it while
    // open.
    TfrmZaqForm::ExecuteModal<TfrmListaPrueba>(nullptr, &acceso);
    EXPECT_EQ(acceso.idForm, 1) << "the form id is given back";

    // Without an access object nothing is ever checked.
    cajas.Clear();
    esc.alMostrar = [&](TfrmListaPrueba& lista) { lista.Accion("acNuevo").trigger(); };
    // No access object: the same new-record action shows no message.
    TfrmZaqForm::ExecuteModal<TfrmListaPrueba>(nullptr);
    EXPECT_TRUE(cajas.Texts().isEmpty());
}

// The access model's own object behind a real list: the user's grants in the
// session's branch decide each action.
TEST_F(ListasTest, TheUsersGrantsDecideTheListActions)
{
    CrearTablasUsuarios(tdb);
    const QString kSinPermiso = QStringLiteral("El usuario no tiene permiso para realizar esta operación.");
    // Both hooks answer -1, so no action triggers an extra refresh between the probes.
    esc.respuestaNuevo = -1;
    esc.respuestaEditar = -1;
    struct Caso {
        const char* quien;
        int usuario, empresa, sucursal;
        QStringList esperado;
    };
    // dario's group may add, edit and refresh, not delete, view or print;
    // ana's groups together may do everything in her branch. (A user without
    // any grant of the window cannot even see its first refresh: the model's
    // own tests cover that.)
    const Caso casos[] = {
        {"Ventas", 4, 2, 3,
         {QStringLiteral("acNuevo: -"), QStringLiteral("acEditar: -"), QStringLiteral("acEliminar: ") + kSinPermiso,
          QStringLiteral("acVisualizar: ") + kSinPermiso, QStringLiteral("acRefrescar: -"),
          QStringLiteral("imprimir: ") + kSinPermiso}},
        {"Ventas and Supervisores", 1, 1, 1,
         {QStringLiteral("acNuevo: -"), QStringLiteral("acEditar: -"), QStringLiteral("acEliminar: -"),
          QStringLiteral("acVisualizar: -"), QStringLiteral("acRefrescar: -"),
          QStringLiteral("imprimir: No se encuentra el reporte asociado.")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quien);
        // A session for that user, company and branch on the test database, with session control
        // on.
        TSesionUsuario sesion(c.usuario, c.empresa, c.sucursal, &tdb.db());
        sesion.SetHacerControlSesion(true);
        TAcceso acceso(&sesion, &sesion.BDUsuario());
        acceso.SetId_Modulo(1);
        // A form id the window must give back after closing.
        acceso.SetId_Form(99);
        QStringList respuestas;
        esc.alMostrar = [&](TfrmListaPrueba& lista) {
            for (const char* nombre : {"acNuevo", "acEditar", "acEliminar", "acVisualizar", "acRefrescar"}) {
                cajas.Clear();
                // Each action gets a fresh message list; no message is written as "-", several are
                // joined with '|'.
                lista.Accion(nombre).trigger();
                respuestas << QString::fromLatin1(nombre) + QStringLiteral(": ")
                        + (cajas.Texts().isEmpty() ? QStringLiteral("-") : cajas.Texts().join(QLatin1Char('|')));
            }
            cajas.Clear();
            // The report call can end in EAbort after showing its message, so the abort is caught
            // and the message still recorded.
            try {
                lista.Reporte();
            } catch (const EAbort&) {
            }
            respuestas << QStringLiteral("imprimir: ") + cajas.Texts().join(QLatin1Char('|'));
        };
        TfrmZaqForm::ExecuteModal<TfrmListaPrueba>(nullptr, &acceso);
        LiberarPendientes();
        EXPECT_EQ(respuestas, c.esperado);
        EXPECT_EQ(acceso.Id_Form(), 99) << "the form id is given back";
    }
}

TEST_F(ListasTest, ColumnWidthsAreKeptInThePlacementFile)
{
    esc.alMostrar = [&](TfrmListaPrueba& lista) {
        EXPECT_EQ(lista.Grilla().columnWidth(1), 120) << "the layout's width";
        // Widened on screen; closing the window writes the new width to the placement file.
        lista.Grilla().setColumnWidth(1, 210);
    };
    TfrmZaqForm::ExecuteModal<TfrmListaPrueba>(nullptr);
    const TIniFile pos(TfrmZaqForm::ArchivoPosiciones());
    // Key is the grid name and the field name under the form's section; 0 is only the default when
    // the key is absent.
    EXPECT_EQ(pos.ReadInteger(QStringLiteral("frmListaPrueba"), QStringLiteral("dgrLista.NOMBRE"), 0), 210);
    LiberarPendientes();

    int ancho = 0;
    // A second window reads the stored 210 instead of the layout's 120.
    esc.alMostrar = [&](TfrmListaPrueba& lista) { ancho = lista.Grilla().columnWidth(1); };
    TfrmZaqForm::ExecuteModal<TfrmListaPrueba>(nullptr);
    EXPECT_EQ(ancho, 210);
}

} // namespace
