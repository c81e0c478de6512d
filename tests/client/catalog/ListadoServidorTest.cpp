// The article list on a catalog that a Firebird server holds (host/port:path),
// with the server stalling and restarting under it: the window says what
// happened once, in Spanish, within the bound, and goes on working.

#include "Application.h"
#include "ArticleCatalogFixture.h"
#include "ClientFixture.h"
#include "DataGrid.h"
#include "FirebirdTestServer.h"
#include "ListadoArticulos.h"
#include "VentanasTest.h"
#include "dm_principal.h"

#include <QAction>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

// Failures print the texts, not their characters.
static void PrintTo(const QStringList& texts, std::ostream* os) { *os << '[' << texts.join('|').toStdString() << ']'; }

namespace {

// Each test gets its own server, started before the client connects to it. The client's catalog is
// filled by the article script. The client gives up on a silent server after 2 seconds. Exceptions
// the application raises are collected in errores instead of being shown.
class ListadoServidorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        servidor.Start();
        cliente = std::make_unique<ClientFixture>(QByteArray(), &servidor);
        cliente->catalog().exec(ArticleCatalogScript());
        // The stalled-server test expects a message that quotes this limit ("no respondió en 2
        // segundos"), so changing one means changing the other.
        dmprincipal->BaseDeDatos().SetServerWaitLimit(2s);
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
    }
    void TearDown() override
    {
        // Deferred deletions left by the closed window are flushed while the exception handler and
        // the client still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application().SetOnException({});
        // A test that fails while the server is paused would otherwise leave it stalled when the
        // client is torn down.
        servidor.Resume();
        cliente.reset();
    }

    // CuandoSeAbra registers paso to run on the list once it opens. The list then runs modally in
    // mode 0, and this returns only when the modal run ends.
    static void Abrir(const std::function<void(TfrmListadoArticulos*)>& paso)
    {
        CuandoSeAbra<TfrmListadoArticulos>(paso);
        TfrmListadoArticulos::ExecuteModal(nullptr, 0);
    }

    // The rows the grid shows once events have run.
    static int Filas(TfrmListadoArticulos* w)
    {
        // Events run first, so the grid's model reflects the refresh that has just finished before
        // its rows are counted.
        QCoreApplication::processEvents();
        return w->findChild<TDataGrid*>(QStringLiteral("cxGrid1"))->model()->rowCount();
    }
    static void Refrescar(TfrmListadoArticulos* w)
    {
        w->findChild<QAction*>(QStringLiteral("acRefrescar"))->trigger();
    }

    FirebirdTestServer servidor;
    std::unique_ptr<ClientFixture> cliente;
    QStringList errores;
};

TEST_F(ListadoServidorTest, ListsTheArticlesOfACatalogOnAServer)
{
    int filas = -1;
    Abrir([&](TfrmListadoArticulos* w) { filas = Filas(w); });
    EXPECT_EQ(filas, 4);
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
    EXPECT_TRUE(cliente->messages().Texts().isEmpty()) << cliente->messages().Texts().join('|').toStdString();
}

TEST_F(ListadoServidorTest, AStalledServerIsSaidOnceAtTheBoundAndTheListGoesOn)
{
    bool desperto = false;
    int filasAntes = -1, filasDurante = -1, filasDespues = -1;
    QStringList erroresDurante;
    Abrir([&](TfrmListadoArticulos* w) {
        filasAntes = Filas(w);
        servidor.Pause();
        {
            // The wake-up guard spans only the refresh. If it reports having woken, the test reads
            // that as the refresh waiting on the paused server with no limit.
            const ServerWakeUp despertador(servidor);
            Refrescar(w);
            filasDurante = Filas(w);
            desperto = despertador.Woke();
        }
        // The errors are copied before the server resumes. The final assertion, that errores still
        // equals this copy, then shows that the refresh after resuming added no message, so the
        // stall was reported exactly once.
        erroresDurante = errores;
        servidor.Resume();
        Refrescar(w);
        filasDespues = Filas(w);
    });
    EXPECT_FALSE(desperto) << "the window waited on the stalled server without a limit";
    EXPECT_EQ(filasAntes, 4);
    EXPECT_EQ(erroresDurante, QStringList{QStringLiteral(
                                  "El servidor de la base de datos no respondió en 2 segundos. La operación se "
                                  "canceló; la próxima operación volverá a conectarse.")});
    EXPECT_EQ(filasDurante, 0);
    EXPECT_EQ(filasDespues, 4);
    EXPECT_EQ(errores, erroresDurante);
}

TEST_F(ListadoServidorTest, ARestartedServerIsSaidOnceAndTheNextRefreshShowsTheRows)
{
    int filasAntes = -1, filasPerdida = -1, filasDespues = -1;
    QStringList erroresPerdida;
    Abrir([&](TfrmListadoArticulos* w) {
        filasAntes = Filas(w);
        // After a restart, the first refresh fails with "connection lost" and shows no rows. The
        // second refresh must reconnect and show the catalog's 4 rows again.
        servidor.Restart();
        Refrescar(w);
        filasPerdida = Filas(w);
        erroresPerdida = errores;
        Refrescar(w);
        filasDespues = Filas(w);
    });
    EXPECT_EQ(filasAntes, 4);
    EXPECT_EQ(erroresPerdida, QStringList{QStringLiteral(
                                  "Se perdió la conexión con el servidor de la base de datos. La operación no se "
                                  "completó; la próxima operación volverá a conectarse.")});
    EXPECT_EQ(filasPerdida, 0);
    EXPECT_EQ(filasDespues, 4);
    EXPECT_EQ(errores, erroresPerdida);
}

} // namespace
