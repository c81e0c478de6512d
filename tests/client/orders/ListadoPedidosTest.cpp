#include "FListaPedidos.h"

#include "Application.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DistributorStandIn.h"
#include "EditorPedido.h"
#include "EnvioPedidos.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "ImpresionReporte.h"
#include "IwsKVZ.h"
#include "ModalResult.h"
#include "ListaAbierta.h"
#include "OrdersFixture.h"
#include "QtPrinters.h"
#include "Reporte.h"
#include "TempDir.h"
#include "dm_escritura.h"
#include "dm_lectura.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using ListaAbierta = TListaAbierta<TfrmListadoPedidos>;

// What the order editor was asked to do.
struct EditorGrabado : TEditorGrabado {
    // Passing RegistrarEditorPedido makes the base install its recording editor for the object's
    // lifetime and put the previous editor back in its destructor.
    EditorGrabado() : TEditorGrabado(RegistrarEditorPedido) {}
};


// Orders 1 to 4 are listed by issue date. Row index r holds order r + 1, so row 3 is closed order
// 4.
class ListadoPedidosTest : public ::testing::Test {
protected:
    ListadoPedidosTest()
    {
        // Order 4 is closed and sent; issue dates sort 1, 2, 3, 4.
        db.exec(R"(
INSERT INTO PEDIDO (ID_PEDIDO, NUMERO, NOMBRE, FECHA_EMISION, DESCRIPCION, ESTADO, ENVIADO, DESCUENTO, TOTAL_FINAL)
  VALUES (4, '00000004', 'Repuestos Sur', '2024-03-08', 'Cuarto', 'C', 'S', 0, 10);
INSERT INTO PEDIDO_ARTICULO (ID_PEDIDO_ARTICULO, ID_PEDIDO, ID_ARTICULO, CANTIDAD, PRECIO_NETO, PRECIO_FINAL)
  VALUES (5, 4, 1, 1, 10, 12.1);
)");
    }

    // Declared before db on purpose: members are built in declaration order, and db's settings
    // read reportes.path().
    TempDir reportes;
    // Pins "today" at 2024-03-07, which is the date the issue-date filter starts from when it is
    // ticked.
    FixedClock reloj{QDateTime(QDate(2024, 3, 7), QTime(10, 0))};
    OrdersFixture db{iniReportes(reportes.path())};
};

// Each case opens a fresh list, checks that all four orders show unfiltered, applies its filter,
// refreshes and compares the ids listed.
TEST_F(ListadoPedidosTest, FiltersSelectTheListedOrders)
{
    struct Caso {
        const char* nombre;
        std::function<void(ListaAbierta&)> filtrar;
        QList<int> ids;
    };
    const std::vector<Caso> casos = {
        {"sin filtro", [](ListaAbierta&) {}, {1, 2, 3, 4}},
        {"numero", [](ListaAbierta& l) {
             // Ticking the box enables the number editor and fills it with all zeros before a
             // number is typed.
             l.hijo<QCheckBox>("dxchbNumero")->click();
             EXPECT_EQ(l.hijo<QLineEdit>("meNumero")->text(), QStringLiteral("00000000"));
             EXPECT_TRUE(l.hijo<QLineEdit>("meNumero")->isEnabled());
             l.hijo<QLineEdit>("meNumero")->setText(QStringLiteral("00000003"));
         }, {3}},
        {"nombre sin distinguir mayusculas", [](ListaAbierta& l) {
             l.hijo<QCheckBox>("dxchbNombre")->click();
             l.hijo<QLineEdit>("dxeNombre")->setText(QStringLiteral("SUR"));
         }, {2, 4}},
        {"nombre mas largo que la columna", [](ListaAbierta& l) {
             l.hijo<QCheckBox>("dxchbNombre")->click();
             // The name is 73 characters long, more than the column holds; the result is an empty
             // list rather than an error.
             l.hijo<QLineEdit>("dxeNombre")->setText(QStringLiteral("Repuestos Sur") + QString(60, QLatin1Char('x')));
         }, {}},
        {"emision: hoy por omision", [](ListaAbierta& l) { l.hijo<QCheckBox>("dxchbFechaEmision")->click(); }, {3}},
        {"estado: abierto por omision", [](ListaAbierta& l) { l.hijo<QCheckBox>("dxchbEstado")->click(); }, {1, 2, 3}},
        {"estado cerrado y nombre", [](ListaAbierta& l) {
             l.hijo<QCheckBox>("dxchbEstado")->click();
             // Index 1 of the state combo selects closed orders. Together with the name "Sur",
             // only order 4 is left.
             l.hijo<QComboBox>("dxpeEstado")->setCurrentIndex(1);
             l.hijo<QCheckBox>("dxchbNombre")->click();
             l.hijo<QLineEdit>("dxeNombre")->setText(QStringLiteral("Sur"));
         }, {4}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ListaAbierta lista;
        EXPECT_EQ(lista.ids(), (QList<int>{1, 2, 3, 4}));
        c.filtrar(lista);
        lista.accion("acRefrescar").trigger();
        // Messages are not cleared between cases, so every one collected so far must be the
        // empty-result note.
        EXPECT_EQ(lista.ids(), c.ids);
        // An empty result is said so; nothing fails.
        for (const QString& texto : db.messages().Texts())
            EXPECT_EQ(texto, QStringLiteral("No hay registros según las opciones seleccionadas."));
    }
    // Unchecking a box disables its editor again.
    ListaAbierta lista;
    // Two clicks put the box back to unticked.
    lista.hijo<QCheckBox>("dxchbNombre")->click();
    lista.hijo<QCheckBox>("dxchbNombre")->click();
    EXPECT_FALSE(lista.hijo<QLineEdit>("dxeNombre")->isEnabled());
}

TEST_F(ListadoPedidosTest, ClosedRowsArePaintedLightGreen)
{
    ListaAbierta lista;
    TDataSetTableModel* m = lista.cargada()->Model();
    // Row 0 is open and gets no background. Row 3, closed order 4, gets exactly C0DCC0.
    EXPECT_FALSE(m->data(m->index(0, 1), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m->data(m->index(3, 1), Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xDC, 0xC0));
}

// The edit on closed order 4 is refused with a message and never reaches the editor. Viewing and
// deleting it do reach the editor, and so do editing open order 1 and adding a new order.
TEST_F(ListadoPedidosTest, ClosedOrderIsViewedAndDeletedButNotEdited)
{
    EditorGrabado editor;
    ListaAbierta lista;
    lista.irA(3);
    lista.accion("acEditar").trigger();
    EXPECT_EQ(db.messages().Last().text, QStringLiteral("El pedido se encuentra cerrado."));
    lista.accion("acVisualizar").trigger();
    lista.accion("acEliminar").trigger();
    lista.irA(0);
    lista.accion("acEditar").trigger();
    lista.accion("acNuevo").trigger();
    EXPECT_EQ(editor.llamadas, (QStringList{QStringLiteral("Visualizar 4"), QStringLiteral("Eliminar Id_Pedido 4"),
                                            QStringLiteral("Modificar Id_Pedido 1"), QStringLiteral("Agregar Id_Pedido")}));
}

// No recording editor is installed here, so acNuevo finds no order editor and its message must
// name the "Pedido" window.
TEST_F(ListadoPedidosTest, MissingEditorSaysTheWindowIsNotAvailable)
{
    ListaAbierta lista;
    lista.accion("acNuevo").trigger();
    EXPECT_TRUE(db.messages().Last().text.contains(QStringLiteral("\"Pedido\""))) << db.messages().Last().text.toStdString();
}

// Row 1 is order 2. The first answer is No, which must leave it open; the question is
// informational.
TEST_F(ListadoPedidosTest, CloseOrderAsksAndCommits)
{
    ListaAbierta lista;
    lista.irA(1);
    db.messages().Answer(mrNo);
    lista.accion("acCerrarPedido").trigger();
    EXPECT_EQ(db.messages().Last().text, QStringLiteral("Está por cerrar el pedido. ¿Desea continuar?"));
    EXPECT_EQ(db.messages().Last().kind, mtInformation);
    EXPECT_EQ(db.pedido(2, "ESTADO"), QStringLiteral("A"));

    // With Yes the order is closed and the write transaction is no longer open afterwards.
    db.messages().Answer(mrYes);
    lista.accion("acCerrarPedido").trigger();
    EXPECT_EQ(db.pedido(2, "ESTADO"), QStringLiteral("C"));
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
    // Refreshed, on the same row, now painted.
    EXPECT_EQ(lista.qry().FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger(), 2);
    EXPECT_EQ(lista->Grilla()->Model()->data(lista->Grilla()->Model()->index(1, 1), Qt::BackgroundRole).value<QColor>(),
              TfrmListadoPedidos::ColorCerrado());

    // A third attempt on the now closed order adds exactly one message, the closed note, and no
    // question.
    const size_t antes = db.messages().Shown().size();
    lista.accion("acCerrarPedido").trigger();
    ASSERT_EQ(db.messages().Shown().size(), antes + 1);
    EXPECT_EQ(db.messages().Last().text, QStringLiteral("El pedido se encuentra cerrado."));
}

TEST_F(ListadoPedidosTest, EmptyListPrintsAndClosesNothing)
{
    // Messages are cleared after opening, so only what printing and closing show is counted, and
    // on an empty list both must show nothing.
    db.exec("DELETE FROM PEDIDO;");
    ListaAbierta lista;
    db.messages().Clear();
    lista.accion("acImprimir").trigger();
    lista.accion("acCerrarPedido").trigger();
    EXPECT_TRUE(db.messages().Shown().empty()) << db.messages().Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ListadoPedidosTest, DeleteSelectedTakesTheLinesAlong)
{
    ListaAbierta lista;
    // Rows 0 and 2 are orders 1 and 3. Their lines go too, leaving two lines in pedido_articulo.
    lista.seleccionar({0, 2});
    db.messages().Answer(mrYes);
    lista.accion("acEliminarSel").trigger();
    EXPECT_EQ(db.messages().Shown()[0].text, QStringLiteral("¿Desea eliminar los registros seleccionados?."));
    EXPECT_EQ(db.messages().Shown()[0].kind, mtConfirmation);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido where id_pedido in (1, 3)")), 0);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido_articulo where id_pedido in (1, 3)")), 0);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido_articulo")), 2);
    EXPECT_EQ(lista.ids(), (QList<int>{2, 4}));

    // No row selected: the singular question, nothing deleted, refreshed.
    lista.seleccionar({});
    db.messages().Answer(mrYes);
    lista.accion("acEliminarSel").trigger();
    EXPECT_EQ(db.messages().Last().text, QStringLiteral("¿Desea eliminar el registro seleccionado?."));
    EXPECT_EQ(lista.ids(), (QList<int>{2, 4}));
}

TEST_F(ListadoPedidosTest, DeleteAllDeletesWhatTheFiltersList)
{
    ListaAbierta lista;
    // The filter leaves only closed order 4, so "delete all" removes that order alone along with
    // its lines.
    lista.hijo<QCheckBox>("dxchbEstado")->click();
    lista.hijo<QComboBox>("dxpeEstado")->setCurrentIndex(1);
    lista.accion("acRefrescar").trigger();
    db.messages().Answer(mrYes);
    lista.accion("acEliminarTodo").trigger();
    EXPECT_EQ(db.messages().Shown()[0].text, QStringLiteral("¿Desea eliminar todos los registros?"));
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido")), 3);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido_articulo where id_pedido = 4")), 0);
}

TEST_F(ListadoPedidosTest, DeleteInsideAnActiveWriteTransactionStillRefreshes)
{
    ListaAbierta lista;
    int aperturas = 0;
    // Counts reopenings of the list's dataset; the delete must refresh the list exactly once.
    QObject::connect(&lista.qry(), &TDataSet::opened, [&] { ++aperturas; });
    // The transaction is started from outside the list, so the delete must leave it open. Rolling
    // it back then restores all four orders.
    dmescritura->TransEscritura().StartTransaction();
    lista.seleccionar({0});
    db.messages().Answer(mrYes);
    lista.accion("acEliminarSel").trigger();
    EXPECT_EQ(aperturas, 1);
    EXPECT_TRUE(dmescritura->TransEscritura().InTransaction());  // its owner ends it
    dmescritura->TransEscritura().Rollback();
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido")), 4);
}

TEST_F(ListadoPedidosTest, FailedDeleteIsRolledBackAndReported)
{
    // A second transaction updates order 3 and keeps it locked until otra.Rollback(). Deleting
    // orders 1 and 3 therefore fails, and order 1's delete must be undone as well.
    TIBTransaction otra(&db.catalog().db());
    otra.StartTransaction();
    TIBQuery bloqueo;
    bloqueo.SetTransaction(&otra);
    bloqueo.SetSQL(QStringLiteral("update pedido set nombre = nombre where id_pedido = 3"));
    bloqueo.ExecSQL();

    ListaAbierta lista;
    lista.seleccionar({0, 2});
    db.messages().Answer(mrYes);
    lista.accion("acEliminarSel").trigger();
    otra.Rollback();
    EXPECT_EQ(db.messages().Last().text, QStringLiteral("Ocurrió un error al tratar de eliminar los registros."));
    EXPECT_EQ(db.messages().Last().kind, mtError);
    EXPECT_EQ(db.cuenta(QStringLiteral("select count(*) from pedido")), 4);
}

// ---- printing ----


class ImpresionPedidoTest : public ListadoPedidosTest {
protected:
    ImpresionPedidoTest()
    {
        // Puts the shipped order template into the report folder that the settings point at.
        QFile::copy(QStringLiteral(ARV_SOURCE_DIR "/resources/reportes/Pedido.rep"), reportes.path() + QStringLiteral("/Pedido.rep"));
        // The viewer is replaced by one that records each title and renders the report to a PDF
        // instead of showing it; the destructor restores the previous viewer.
        anterior = SetVisorReporte([this](const TReporte& r, QWidget*, const QString& titulo) {
            titulos << titulo;
            r.RenderToPdf(pdf);
        });
    }
    ~ImpresionPedidoTest() override { SetVisorReporte(anterior); }

    TVisorReporte anterior;
    QStringList titulos;
    // reportes belongs to the base class, so it already exists when this path is built.
    QString pdf = reportes.path() + QStringLiteral("/salida.pdf");
};

TEST_F(ImpresionPedidoTest, PrintsTheOrderNoteThenAsksToCloseOnce)
{
    ListaAbierta lista;
    lista.irA(0);
    // The Yes answers the close question that follows a print of an open order.
    db.messages().Answer(mrYes);
    lista.accion("acImprimir").trigger();

    EXPECT_EQ(titulos, QStringList{QStringLiteral("Nota de Pedido")});
    const QString texto = textoPdf(pdf);
    // The PDF is read back as text, and each expected piece of the note must appear in it.
    for (const char* esperado : {"Nota de Pedido", "00000001", "Taller Norte", "05/03/2024", "Primero", "A1", "B2",
                                 "2,00", "0,50", "1.234,57"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_EQ(db.messages().Texts(), QStringList{QStringLiteral("Está por cerrar el pedido. ¿Desea continuar?")});
    EXPECT_EQ(db.pedido(1, "ESTADO"), QStringLiteral("C"));

    // A closed order prints and only says so.
    lista.accion("acImprimir").trigger();
    EXPECT_EQ(titulos.size(), 2);
    EXPECT_EQ(db.messages().Last().text, QStringLiteral("El pedido se encuentra cerrado."));
}

TEST_F(ImpresionPedidoTest, ReportErrorsReachTheErrorReportWithoutTheCloseQuestion)
{
    struct Caso {
        const char* nombre;
        const char* plantilla;  // nullptr: no template file at all
        const char* enElMensaje;
    };
    // Three broken templates: none at all; one without the I_ID_PEDIDO parameter; and one that
    // queries a table that does not exist. In each case the error has to name the missing piece.
    const Caso casos[] = {
        {"sin plantilla", nullptr, "Pedido.rep"},
        {"parametro desconocido",
         "[report]\ntitle = x\n[parameters]\nPATH_LOGO = text\n[page header]\nheight = 5\n"
         "text x=0 y=0 w=10 h=5 \"{PATH_LOGO}\"\n",
         "I_ID_PEDIDO"},
        {"consulta erronea",
         "[report]\ntitle = x\n[parameters]\nPATH_LOGO = text\nI_ID_PEDIDO = integer\n"
         "[query c]\nselect x from no_existe where 1 = :I_ID_PEDIDO\n[page header]\nheight = 5\n"
         "text x=0 y=0 w=10 h=5 \"{c.X}\"\n",
         "NO_EXISTE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString archivo = reportes.path() + QStringLiteral("/Pedido.rep");
        QFile::remove(archivo);
        // Without a template, the file removed just above stays absent.
        if (c.plantilla)
            reportes.write(QStringLiteral("Pedido.rep"), QByteArray(c.plantilla));
        QStringList errores;
        Application().SetOnException([&](const std::exception& e) { errores << ExceptionMessage(e); });
        {
            ListaAbierta lista;
            db.messages().Clear();
            lista.accion("acImprimir").trigger();
        }
        Application().SetOnException({});
        // Each broken template raises exactly one exception. The viewer is never reached, no box
        // is shown, and order 1 is not closed.
        ASSERT_EQ(errores.size(), 1);
        EXPECT_TRUE(errores[0].contains(QString::fromLatin1(c.enElMensaje), Qt::CaseInsensitive)) << errores[0].toStdString();
        EXPECT_TRUE(titulos.isEmpty());
        EXPECT_TRUE(db.messages().Shown().empty()) << db.messages().Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(db.pedido(1, "ESTADO"), QStringLiteral("A"));
    }
}

// ---- sending from the list ----

class EnvioDesdeListaTest : public ListadoPedidosTest {
protected:
    EnvioDesdeListaTest()
    {
        db.exec(QStringLiteral("UPDATE CONFIGURACION SET WS_URL = '%1', WS_WSDL = '%2';")
                    .arg(distribuidor.SoapUrl(), distribuidor.WsdlUrl())
                    .toUtf8());
    }
    TempDir carpeta;
    DistributorStandIn distribuidor{carpeta.path(), {QStringLiteral("--no-ftp"), QStringLiteral("--packages"), QString()}};
};

TEST_F(EnvioDesdeListaTest, SendsTheSelectionAndTakesNoOtherActionMeanwhile)
{
    ListaAbierta lista;
    lista.irA(2);
    // The selection is orders 1 and 2, while the current row is order 3. Only the selection is
    // sent, so order 3 stays unsent.
    lista.seleccionar({0, 1});
    lista.irA(2);

    // The window as the user finds it while the notes travel.
    std::vector<bool> accionesActivas;
    bool cerroDuranteElEnvio = true;
    TfrmListadoPedidos* ventana = &*lista;
    // A zero-interval timer fires while the send processes events. The first time a send is in
    // progress, it records the state of six actions and tries to close the window.
    auto espia = [&] {
        // The empty check on accionesActivas makes the spy act only once.
        if (!TEnvioPedidos::EnvioEnCurso() || !accionesActivas.empty())
            return;
        for (const char* a : {"AcEnviarPedidos", "acEliminarSel", "acEliminarTodo", "acCerrarPedido", "acCerrar", "acEditar"})
            accionesActivas.push_back(lista.accion(a).isEnabled());
        ventana->Close();
        cerroDuranteElEnvio = !ventana->isVisible();
    };
    QTimer espiaTimer;
    QObject::connect(&espiaTimer, &QTimer::timeout, espia);
    espiaTimer.start(0);

    lista.accion("AcEnviarPedidos").trigger();
    espiaTimer.stop();

    EXPECT_EQ(distribuidor.Received().size(), 2u);
    EXPECT_EQ(db.pedido(1, "ENVIADO"), QStringLiteral("S"));
    EXPECT_EQ(db.pedido(2, "ENVIADO"), QStringLiteral("S"));
    EXPECT_EQ(db.pedido(3, "ENVIADO"), QStringLiteral("N"));
    // During the send, all six actions are disabled and the close request is ignored. Afterwards
    // sending is enabled again, the list is refreshed and it is back on order 3.
    EXPECT_EQ(accionesActivas, std::vector<bool>(6, false));
    EXPECT_FALSE(cerroDuranteElEnvio);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_TRUE(lista.accion("AcEnviarPedidos").isEnabled());
    // Refreshed: the marks show, and the list is back on its row.
    EXPECT_EQ(lista->Grilla()->Model()->Value(0, QStringLiteral("ESTADO")).toString(), QStringLiteral("C"));
    EXPECT_EQ(lista.qry().FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger(), 3);
}

// The list fits the window; after the run every order is still listed, read
// from what the grid shows once pending events ran, whichever row was current.
TEST_F(EnvioDesdeListaTest, AfterSendingTheListStillShowsEveryOrder)
{
    // With no selection, the current row's order is the one sent, and it is sent once from the
    // first row and once from the third.
    for (const int actual : {0, 2}) {
        SCOPED_TRACE(actual == 0 ? "current row first" : "current row next to last");
        ListaAbierta lista;
        TDataGrid* grilla = lista->Grilla();
        // Runs pending events a few times, then reads the id of every row the grid's header
        // counts, meaning what is actually shown rather than the dataset.
        auto mostradas = [&] {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            QList<int> ids;
            for (int f = 0; f < grilla->verticalHeader()->count(); ++f)
                ids << grilla->model()->index(f, 0).data(TDataSetTableModel::RowIdRole).toInt();
            return ids;
        };
        ASSERT_EQ(mostradas(), (QList<int>{1, 2, 3, 4}));
        grilla->setCurrentIndex(grilla->model()->index(actual, 1));

        lista.accion("AcEnviarPedidos").trigger();

        EXPECT_EQ(db.pedido(actual + 1, "ENVIADO"), QStringLiteral("S"));
        EXPECT_EQ(mostradas(), (QList<int>{1, 2, 3, 4}));
        // The current row stays where it was, and that row's ESTADO now shows closed.
        EXPECT_EQ(grilla->currentIndex().row(), actual);
        EXPECT_EQ(grilla->model()->index(actual, grilla->Model()->ColumnOfField(QStringLiteral("ESTADO"))).data(),
                  QStringLiteral("C"));
    }
}

} // namespace
