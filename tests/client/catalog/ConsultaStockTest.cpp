/*
 * Exercises the stock query window against a DistributorStandIn that answers over SOAP; its URL is
 * written into configuracion.ws_url. Consultar queues a reader with CuandoSeAbra, runs the window
 * modally and returns the Vista captured while it was open. Leer takes the article and stock
 * labels and the stock label's text colour, plus the window's own text colour to compare against.
 * The tests check the label contents, the colouring, the shared FormatSettings separators, the
 * busy cursor and the recorded messages. SetUp and TearDown reset FormatSettings so that one
 * test's separators do not reach the next.
 */
#include "ArticleWindowsFixture.h"

#include "DistributorStandIn.h"
#include "FConsultaStock.h"
#include "FormatSettings.h"
#include "ListadoArticulos.h"
#include "LoopbackHttpServer.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>

#include <atomic>
#include <optional>

namespace {

// What the stock window showed.
struct Vista {
    QString articulo;
    QString stock;
    // The WindowText colour of the stock label.
    QColor color;
    QColor colorTexto;  // the window-text colour of the window
};

class ConsultaStockTest : public ArticleWindowsTest {
protected:
    void SetUp() override
    {
        ArticleWindowsTest::SetUp();
        distribuidor = std::make_unique<DistributorStandIn>(carpeta.path(), QStringList{QStringLiteral("--no-ftp")});
        ApuntarA(distribuidor->SoapUrl());
        // FormatSettings is global, so each test starts from the default value.
        FormatSettings() = TFormatSettings();
    }
    void TearDown() override
    {
        FormatSettings() = TFormatSettings();
        distribuidor.reset();
        ArticleWindowsTest::TearDown();
    }

    void ApuntarA(const QString& url)
    {
        // The URL goes straight into a quoted SQL literal.
        cliente->catalog().exec(QStringLiteral("update configuracion set ws_url = '%1';").arg(url).toUtf8());
    }

    static Vista Leer(TfrmConsultaStock* w)
    {
        auto* stock = w->findChild<QLabel*>(QStringLiteral("lStock"));
        return Vista{w->findChild<QLabel*>(QStringLiteral("lArticulo"))->text(), stock->text(),
                     stock->palette().color(QPalette::WindowText), w->palette().color(QPalette::WindowText)};
    }

    Vista Consultar(int idArticulo)
    {
        Vista v;
        CuandoSeAbra<TfrmConsultaStock>([&v](TfrmConsultaStock* w) { v = Leer(w); });
        EXPECT_EQ(TfrmConsultaStock::ExecuteModal(nullptr, idArticulo), -1);
        LiberarPendientes();
        return v;
    }

    TempDir carpeta;
    std::unique_ptr<DistributorStandIn> distribuidor;
};

TEST_F(ConsultaStockTest, AnswersAreShownAsTheyComeColouredByTheirExactText)
{
    // Only the three exact texts have a colour of their own.
    distribuidor->SetStock({{QStringLiteral("1"), QStringLiteral("No Disponible")},
                            {QStringLiteral("2"), QStringLiteral("Crítico")},
                            {QStringLiteral("3"), QStringLiteral("Disponible")},
                            {QStringLiteral("6"), QStringLiteral("disponible")},
                            {QStringLiteral("4"), QStringLiteral(" Disponible ")},
                            {QStringLiteral("5"), QString()}});
    struct Caso {
        int id;
        QString articulo;
        QString stock;
        std::optional<QColor> color;
    };
    const Caso casos[] = {
        {1, QStringLiteral("(FA-100) FILTRO ACEITE"), QStringLiteral("No Disponible"), QColor(255, 0, 0)},
        {2, QStringLiteral("(PF-200) PASTILLA DE FRENO"), QStringLiteral("Crítico"), QColor(0xFF, 0x9B, 0x37)},
        {3, QStringLiteral("(BJ-300) BUJIA D'ORO"), QStringLiteral("Disponible"), QColor(0, 255, 0)},
        {6, QStringLiteral("(SE-600) SENSOR"), QStringLiteral("disponible"), std::nullopt},
        {4, QStringLiteral("(JT-400) JUNTA TAPA"), QStringLiteral(" Disponible "), std::nullopt},
        {5, QStringLiteral("(CO-500) CORREA"), QString(), std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        // A call that answers puts the separators back to ',' and '.'.
        FormatSettings().DecimalSeparator = QLatin1Char('.');
        FormatSettings().ThousandSeparator = QLatin1Char(',');
        const Vista v = Consultar(c.id);
        EXPECT_EQ(v.articulo, c.articulo);
        EXPECT_EQ(v.stock, c.stock);
        // A case without a colour of its own expects the window's normal text colour on the label.
        EXPECT_EQ(v.color, c.color.value_or(v.colorTexto));
        // The separators were set the other way round just before the call, so an answered call
        // must have put them back to ',' and '.'.
        EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));
        EXPECT_EQ(FormatSettings().ThousandSeparator, QLatin1Char('.'));
    }
    // Exactly one request reaches the service per case.
    EXPECT_EQ(distribuidor->Received().size(), std::size(casos));
    EXPECT_TRUE(cliente->messages().Shown().empty());
    SinErrores();
}

TEST_F(ConsultaStockTest, FailuresShowTheConnectionTextAndLeaveTheNumberFormat)
{
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        int id;
        QString articulo;
        QStringList mensajes;
    };
    const Caso casos[] = {
        // The service's fault for an unknown article; the key has no row.
        {"fault", [] {}, 0, QStringLiteral("() "), {}},
        {"unreachable", [this] { ApuntarA(QStringLiteral("http://127.0.0.1:%1/soap/IwsKVZ").arg(UnusedLoopbackPort())); },
         1, QStringLiteral("(FA-100) FILTRO ACEITE"), {}},
        // No address at all: the configuration's own message first.
        {"no address", [this] { cliente->catalog().exec("update configuracion set ws_url = null;"); }, 2,
         QStringLiteral("(PF-200) PASTILLA DE FRENO"), {QStringLiteral("Configuración de sistema incompleta.")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cliente->messages().Clear();
        c.preparar();
        // A failed call must leave this '.' as it is, unlike an answered call.
        FormatSettings().DecimalSeparator = QLatin1Char('.');
        const Vista v = Consultar(c.id);
        EXPECT_EQ(v.articulo, c.articulo);
        EXPECT_EQ(v.stock, QStringLiteral("No se ha podido conectar con el servidor "));
        EXPECT_EQ(v.color, v.colorTexto);
        EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char('.'));
        // Only the case without an address shows a message.
        EXPECT_EQ(cliente->messages().Texts(), c.mensajes);
    }
    SinErrores();
}

TEST_F(ConsultaStockTest, TheCallRunsUnderTheBusyCursor)
{
    // A service that notes the cursor while the window waits for it, then
    // fails.
    std::atomic<int> forma{-1};
    LoopbackHttpServer servidor;
    // The handler can run outside the test's thread, hence the atomic.
    servidor.SetHandler([&forma](const LoopbackHttpServer::Request&) {
        const QCursor* c = QGuiApplication::overrideCursor();
        forma = c ? int(c->shape()) : -2;
        // The 500 reply makes the call fail, so the window shows the no-connection text.
        return LoopbackHttpServer::Reply{500, "fallo", {}};
    });
    ApuntarA(servidor.Url(QStringLiteral("/soap/IwsKVZ")));
    const Vista v = Consultar(1);
    EXPECT_EQ(forma, int(Qt::WaitCursor));
    // The busy cursor is removed again after the call.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(v.stock, TfrmConsultaStock::TextoSinConexion());
    SinErrores();
}

TEST_F(ConsultaStockTest, TheArticleListAsksForTheCurrentArticle)
{
    distribuidor->SetStock({{QStringLiteral("2"), QStringLiteral("Crítico")}});
    dmlectura->TransLectura().Rollback();  // the list starts its own
    Vista v;
    CuandoSeAbra<TfrmListadoArticulos>([&v](TfrmListadoArticulos* lista) {
        // Moves the grid to article 2 before the action, because the action reads the current row.
        ASSERT_TRUE(lista->DataSetGrilla()->Locate(QStringLiteral("ID_ARTICULO"), 2));
        CuandoSeAbra<TfrmConsultaStock>([&v](TfrmConsultaStock* w) { v = Leer(w); });
        lista->findChild<QAction*>(QStringLiteral("AcConsultarStock"))->trigger();
    });
    TfrmListadoArticulos::ExecuteModal(nullptr, 0);
    EXPECT_EQ(v.articulo, QStringLiteral("(PF-200) PASTILLA DE FRENO"));
    EXPECT_EQ(v.stock, QStringLiteral("Crítico"));
    SinErrores();
}

} // namespace
