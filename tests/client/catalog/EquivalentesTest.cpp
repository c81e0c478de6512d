/*
 * Tests the list of equivalent articles and related parts on the catalog from ArticleCatalogScript
 * plus kEquivalentes. Abrir queues a step for the open list, runs it, closes the window if the
 * step left it alive, and checks that the list actually opened. TAbridorGrabador records the
 * windows an action would open, so the tests can check order and quote actions by their recorded
 * window and parameter. Grid helpers read the codes, the red foreground and move the current row.
 * EquivalentesServidorTest puts the catalog on a FirebirdTestServer so that a restart can cut the
 * connection while the list is open.
 */
#include "Application.h"
#include "ArticleCatalogFixture.h"
#include "ClientFixture.h"
#include "DataGrid.h"
#include "FArticulo.h"
#include "FirebirdTestServer.h"
#include "FrameComun.h"
#include "ListadoArticulos.h"
#include "ListadoArticulosEquivalentes.h"
#include "VentanasCliente.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Gives gtest a quoted, readable form of QString values for failure output.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Article 1 (FA-100) has the equivalents 2 (in the catalog), 3 (withdrawn)
// and 5 (excluded), one stored each way round, and the related part 6.
const char* kEquivalentes = R"SQL(
INSERT INTO ARTICULO_EQUIVALENTE (ID_ARTICULO_EQUIVALENTE, ID_ARTICULO, ID_ARTICULO_RELACIONADO, TIPO) VALUES (1, 1, 2, 'E');
INSERT INTO ARTICULO_EQUIVALENTE (ID_ARTICULO_EQUIVALENTE, ID_ARTICULO, ID_ARTICULO_RELACIONADO, TIPO) VALUES (2, 3, 1, 'E');
INSERT INTO ARTICULO_EQUIVALENTE (ID_ARTICULO_EQUIVALENTE, ID_ARTICULO, ID_ARTICULO_RELACIONADO, TIPO) VALUES (3, 1, 5, 'E');
INSERT INTO ARTICULO_EQUIVALENTE (ID_ARTICULO_EQUIVALENTE, ID_ARTICULO, ID_ARTICULO_RELACIONADO, TIPO) VALUES (4, 1, 6, 'R');
)SQL";

// The refusal shown when an order gets a withdrawn or excluded article.
const QString kRetirado = QStringLiteral("El artículo seleccionado se encuentra dado de baja o excluido del catálogo.");

class EquivalentesTest : public ::testing::Test {
protected:
    void SetUp() override { Preparar(nullptr); }
    // The installation, on a catalog that `servidor` holds when there is one.
    void Preparar(FirebirdTestServer* servidor)
    {
        // With no server, the fixture uses its default catalog.
        cliente = std::make_unique<ClientFixture>(QByteArray(), servidor);
        cliente->catalog().exec(ArticleCatalogScript());
        cliente->catalog().exec(kEquivalentes);
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application().SetOnException({});
        cliente.reset();
    }

    void Abrir(int id, const QString& tipo, const std::function<void(TfrmListadoArticulosEquivalentes*)>& paso)
    {
        // Stays false if ExecuteModal returns without a visible list ever being found.
        bool abierta = false;
        QTimer::singleShot(0, qApp, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TfrmListadoArticulosEquivalentes*>(t); f && f->isVisible()) {
                    abierta = true;
                    // The step may close or delete the window itself, so it is closed here only if
                    // it still exists.
                    const QPointer<QWidget> w(f);
                    paso(f);
                    if (w)
                        w->close();
                    return;
                }
        });
        // Blocks until the window closes, which the queued step guarantees.
        TfrmListadoArticulosEquivalentes::ExecuteModal(nullptr, id, tipo);
        EXPECT_TRUE(abierta);
    }
    static QStringList Codigos(TfrmListadoArticulosEquivalentes* w)
    {
        QStringList c;
        // FetchAll makes the model hold every record and not just the first fetched batch; an
        // inactive dataset (an empty list) is skipped.
        if (w->DataSetGrilla()->Active())
            w->DataSetGrilla()->FetchAll();
        TDataSetTableModel* m = w->Grilla()->Model();
        for (int r = 0; r < m->rowCount(); ++r)
            c << m->Value(r, QStringLiteral("CODIGO")).toString();
        return c;
    }
    static bool Rojo(TfrmListadoArticulosEquivalentes* w, int row)
    {
        TDataSetTableModel* m = w->Grilla()->Model();
        // Red means a ForegroundRole of exactly (255, 0, 0) on the CODIGO cell; an invalid value
        // means the default colour.
        const QVariant v = m->data(m->index(row, m->ColumnOfField(QStringLiteral("CODIGO"))), Qt::ForegroundRole);
        return v.isValid() && v.value<QColor>() == QColor(255, 0, 0);
    }
    static void IrA(TfrmListadoArticulosEquivalentes* w, int row)
    {
        w->Grilla()->setCurrentIndex(w->Grilla()->Model()->index(row, 1));
    }

    std::unique_ptr<ClientFixture> cliente;
    QStringList errores;
};

TEST_F(EquivalentesTest, WithdrawnAndExcludedRowsAreRedAndNotAddedToAnOrder)
{
    TAbridorGrabador abridor;
    Abrir(1, QStringLiteral("E"), [&](TfrmListadoArticulosEquivalentes* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Listado de Artículos Equivalentes"));
        // By name: BUJIA D'ORO (withdrawn), CORREA (excluded), PASTILLA DE FRENO.
        ASSERT_EQ(Codigos(w), (QStringList{"BJ-300", "CO-500", "PF-200"}));
        EXPECT_TRUE(Rojo(w, 0));
        EXPECT_TRUE(Rojo(w, 1));
        EXPECT_FALSE(Rojo(w, 2));

        TfComun* frame = w->Frame();
        for (int row : {0, 1}) {
            IrA(w, row);
            // Both rows are refused with the message and nothing is recorded as opened.
            frame->tbAgregPedido->click();
        }
        EXPECT_EQ(cliente->messages().Texts(), (QStringList{kRetirado, kRetirado}));
        EXPECT_TRUE(abridor.aperturas.empty());

        IrA(w, 0);
        frame->tbAgregPresupuesto->click();  // a withdrawn article may still be quoted
        IrA(w, 2);
        frame->tbAgregPedido->click();
    });
    ASSERT_EQ(abridor.aperturas.size(), 2u);
    EXPECT_EQ(abridor.aperturas[0].ventana, TVentanaCliente::AgregarADocumento);
    // The parameter is the document kind and the article id: a quote for withdrawn article 3.
    EXPECT_EQ(abridor.aperturas[0].parametro.toList(), (QVariantList{QStringLiteral("Pre"), 3}));
    EXPECT_EQ(abridor.aperturas[1].parametro.toList(), (QVariantList{QStringLiteral("Ped"), 2}));
    // The valid order adds no further message.
    EXPECT_EQ(cliente->messages().Texts().size(), 2);
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

// Ctrl+P and Ctrl+O act on the selected row with the buttons' checks: an
// order refuses a withdrawn or excluded article, a quote takes it; neither
// acts on the article last handed to the frame.
TEST_F(EquivalentesTest, ShortCutsActOnTheSelectedRowWithTheButtonsChecks)
{
    TAbridorGrabador abridor;
    Abrir(1, QStringLiteral("E"), [&](TfrmListadoArticulosEquivalentes* w) {
        ASSERT_EQ(Codigos(w), (QStringList{"BJ-300", "CO-500", "PF-200"}));
        auto atajo = [&](int row, Qt::Key tecla) {
            IrA(w, row);
            // Short cuts reach the active window only.
            w->activateWindow();
            // Lets the activation take effect before the key is sent.
            QCoreApplication::processEvents();
            w->Grilla()->setFocus();
            QTest::keyClick(w->Grilla(), tecla, Qt::ControlModifier);
        };
        atajo(2, Qt::Key_P);  // PF-200
        atajo(0, Qt::Key_P);  // BJ-300, withdrawn
        atajo(1, Qt::Key_P);  // CO-500, excluded
        atajo(0, Qt::Key_O);
        atajo(2, Qt::Key_O);
    });
    EXPECT_EQ(cliente->messages().Texts(), (QStringList{kRetirado, kRetirado}));
    QList<QVariantList> abiertas;
    for (const auto& a : abridor.aperturas) {
        EXPECT_EQ(a.ventana, TVentanaCliente::AgregarADocumento);
        abiertas << a.parametro.toList();
    }
    // Ctrl+P on row 2 orders 2; Ctrl+P on rows 0 and 1 is refused twice; Ctrl+O on rows 0 and 2
    // quotes 3 and then 2.
    EXPECT_EQ(abiertas, (QList<QVariantList>{{QStringLiteral("Ped"), 2}, {QStringLiteral("Pre"), 3},
                                              {QStringLiteral("Pre"), 2}}));
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

TEST_F(EquivalentesTest, TypeCaptionAndPriceColumns)
{
    // Hides price list 2 and the purchase price, and names price list 1 "Mayorista", so the column
    // visibility and header below follow the configuration.
    cliente->catalog().exec("UPDATE CONFIGURACION SET VIS_LISTA_PRECIO_2 = 'N', LISTA_PRECIO_1 = 'Mayorista', "
                            "VIS_PRECIO_COMPRA_SIN_IVA = 'N';");
    struct Caso {
        const char* tipo;
        QString titulo;
        QStringList codigos;
    };
    const std::vector<Caso> casos{
        {"R", QStringLiteral("Listado de Partes Relacionadas"), {"SE-600"}},
        {"X", QStringLiteral("Listado de Partes Relacionadas"), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        cliente->messages().Clear();
        Abrir(1, QString::fromLatin1(c.tipo), [&](TfrmListadoArticulosEquivalentes* w) {
            EXPECT_EQ(w->windowTitle(), c.titulo);
            EXPECT_EQ(Codigos(w), c.codigos);
            TDataGrid* g = w->Grilla();
            TDataSetTableModel* m = g->Model();
            auto visible = [&](const char* campo) { return !g->isColumnHidden(m->ColumnOfField(QLatin1String(campo))); };
            EXPECT_TRUE(visible("PV_FINAL1"));
            EXPECT_FALSE(visible("PV_FINAL2"));
            EXPECT_TRUE(visible("PV_FINAL3"));
            EXPECT_FALSE(visible("PRECIO_COMPRA"));
            EXPECT_TRUE(visible("PRECIO_COSTO_FINAL"));
            EXPECT_EQ(m->headerData(m->ColumnOfField(QStringLiteral("PV_FINAL1")), Qt::Horizontal).toString(),
                      QStringLiteral("Mayorista"));
        });
        if (c.codigos.isEmpty()) {
            // An empty list shows the no-records message.
            EXPECT_EQ(cliente->messages().Texts(),
                      QStringList{QStringLiteral("No hay registros según las opciones seleccionadas.")});
        }
    }
}

TEST_F(EquivalentesTest, AnEmptyListOpensNothing)
{
    TAbridorGrabador abridor;
    // Article 2 has no related parts, so none of the actions below may open anything, show
    // anything or raise an error.
    Abrir(2, QStringLiteral("R"), [&](TfrmListadoArticulosEquivalentes* w) {
        cliente->messages().Clear();
        QTest::mouseDClick(w->Grilla()->viewport(), Qt::LeftButton);
        w->findChild<QAction*>(QStringLiteral("acVisualizar"))->trigger();
        w->findChild<QAction*>(QStringLiteral("AcConsultarStock"))->trigger();
        for (QToolButton* b : {w->Frame()->tbAgregPedido, w->Frame()->tbAgregPresupuesto, w->Frame()->tbConsultarStock})
            b->click();
    });
    EXPECT_TRUE(abridor.aperturas.empty());
    EXPECT_TRUE(cliente->messages().Texts().isEmpty()) << cliente->messages().Texts().join('|').toStdString();
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

TEST_F(EquivalentesTest, TheArticleListOpensEquivalentsAndRelatedPartsOfItsRow)
{
    QStringList vistos;
    // The outer step runs inside the article list's modal run; each inner timer is queued before
    // its action, so it fires inside the modal run the action opens.
    QTimer::singleShot(0, qApp, [&] {
        TfrmListadoArticulos* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfrmListadoArticulos*>(t); f && f->isVisible())
                w = f;
        ASSERT_TRUE(w);
        w->DataSetGrilla()->Locate(QStringLiteral("ID_ARTICULO"), 1);
        for (const char* accion : {"acMostrarArticulosEquivalentes", "AcMostrarPartesRelacionadas"}) {
            QTimer::singleShot(0, qApp, [&] {
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (auto* f = qobject_cast<TfrmListadoArticulosEquivalentes*>(t); f && f->isVisible()) {
                        // The window's id, type and codes, for example "1 E BJ-300,CO-500,PF-200".
                        vistos << QStringLiteral("%1 %2 %3").arg(f->IdArticulo()).arg(f->Tipo()).arg(Codigos(f).join(','));
                        f->close();
                    }
            });
            w->findChild<QAction*>(QLatin1String(accion))->trigger();
        }
        // Closing the article list ends its ExecuteModal.
        w->close();
    });
    TfrmListadoArticulos::ExecuteModal(nullptr, 0);
    EXPECT_EQ(vistos, (QStringList{"1 E BJ-300,CO-500,PF-200", "1 R SE-600"}));
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

// On a catalog that a server holds.
class EquivalentesServidorTest : public EquivalentesTest {
protected:
    void SetUp() override
    {
        // The server has to run before Preparar, so that the catalog is created on it.
        servidor.Start();
        Preparar(&servidor);
    }

    // The rows the grid shows once events have run.
    static int Filas(TfrmListadoArticulosEquivalentes* w)
    {
        // Lets the emptying caused by the connection loss reach the model before counting.
        QCoreApplication::processEvents();
        return w->Grilla()->Model()->rowCount();
    }
    // The server restarts under the window, and the detail of the selected
    // row meets the loss: the list goes empty.
    void PerderLaConexion(TfrmListadoArticulosEquivalentes* w)
    {
        // Restarting drops the window's connection, and nothing reconnects it yet.
        servidor.Restart();
        IrA(w, 2);
        // A detail that opened after all is closed, so that the test goes on.
        QTimer::singleShot(0, qApp, [] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TfrmArticulo*>(t); f && f->isVisible())
                    f->close();
        });
        const QRect celda = w->Grilla()->visualRect(w->Grilla()->currentIndex());
        // A double click on the current cell opens the detail, which is where the lost connection
        // is met.
        QTest::mouseDClick(w->Grilla()->viewport(), Qt::LeftButton, {}, celda.center());
    }

    FirebirdTestServer servidor;
};

// The one error expected each time the connection is lost.
const QString kPerdida = QStringLiteral("Se perdió la conexión con el servidor de la base de datos. La operación no "
                                        "se completó; la próxima operación volverá a conectarse.");

// The list offers no refresh: after a lost connection emptied it, the next
// action of the window reads it again (and does nothing else, as no row was
// chosen); the action after it works on the row chosen.
TEST_F(EquivalentesServidorTest, AfterALostConnectionTheNextActionReadsTheListAgain)
{
    struct Caso {
        const char* que;
        std::function<void(TfrmListadoArticulosEquivalentes*)> accion;
    };
    const Caso casos[] = {
        {"Agregar a pedido", [](TfrmListadoArticulosEquivalentes* w) { w->Frame()->tbAgregPedido->click(); }},
        {"Agregar a presupuesto", [](TfrmListadoArticulosEquivalentes* w) { w->Frame()->tbAgregPresupuesto->click(); }},
        {"Visualizar", [](TfrmListadoArticulosEquivalentes* w) {
             w->findChild<QAction*>(QStringLiteral("acVisualizar"))->trigger();
         }},
        {"Consultar Stock", [](TfrmListadoArticulosEquivalentes* w) {
             w->findChild<QAction*>(QStringLiteral("AcConsultarStock"))->trigger();
         }},
    };
    TAbridorGrabador abridor;
    Abrir(1, QStringLiteral("E"), [&](TfrmListadoArticulosEquivalentes* w) {
        ASSERT_EQ(Codigos(w), (QStringList{"BJ-300", "CO-500", "PF-200"}));
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.que);
            // Cleared for each case, so that exactly one loss error is counted per case.
            errores.clear();
            PerderLaConexion(w);
            EXPECT_EQ(errores, QStringList{kPerdida});
            EXPECT_EQ(Filas(w), 0);
            c.accion(w);
            // The action read the list again, so the three rows are back.
            EXPECT_EQ(Filas(w), 3);
            EXPECT_EQ(Codigos(w), (QStringList{"BJ-300", "CO-500", "PF-200"}));
            // Reading the list again raises no second error.
            EXPECT_EQ(errores, QStringList{kPerdida});
        }
        // Nothing was opened for a row the user had not chosen; a chosen
        // one is added.
        EXPECT_TRUE(abridor.aperturas.empty());
        IrA(w, 2);
        w->Frame()->tbAgregPedido->click();
    });
    ASSERT_EQ(abridor.aperturas.size(), 1u);
    // Once a row is chosen again, the order is recorded for article 2.
    EXPECT_EQ(abridor.aperturas[0].parametro.toList(), (QVariantList{QStringLiteral("Ped"), 2}));
    EXPECT_TRUE(cliente->messages().Texts().isEmpty()) << cliente->messages().Texts().join('|').toStdString();
}

}  // namespace
