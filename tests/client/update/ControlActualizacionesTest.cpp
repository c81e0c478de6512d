/*
 * Tests the periodic update check. controlar writes the Check_Update and Frec_Check_Update
 * settings, and Iniciar_Control_Update reads them to arm or stop one shared QTimer. FTimerTimer
 * runs a single check by hand: it asks the distributor's web service for pending packages, reports
 * the count in a Yes/No information message, and opens the update window on Yes. Each case then
 * checks whether the timer was armed again. The fixture registers the update windows and arms the
 * timer before every test, and empties SetVerificacionActualizaciones after each one.
 */
#include "ControlActualizaciones.h"

#include "ActualizacionEnCurso.h"
#include "Clases.h"
#include "InstalacionActualizable.h"
#include "QtPrinters.h"
#include "VentanasCliente.h"

#include "ModalResult.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// Overwrites both settings on every row of configuracion. The frequency goes in unquoted, so zero
// and negative values reach the table as they are.
void controlar(CatalogDatabase& db, const char* check, int frecuencia)
{
    db.exec(QStringLiteral("update configuracion set check_update = '%1', frec_check_update = %2;")
                .arg(QLatin1String(check))
                .arg(frecuencia)
                .toUtf8());
}

// The settings arm the timer: every Frec_Check_Update minutes while
// Check_Update is 'S'; never one that would fire without pause.
TEST(IniciarControlUpdateTest, ArmsFromTheSettings)
{
    struct Caso {
        const char* check;
        int frecuencia;
        bool activo;
        std::optional<int> intervalo;
    };
    // At 5 minutes the interval is 5 * 60000 = 300000 ms. 'N', or a frequency below 1, leaves the
    // timer created but stopped. At 60000 minutes the interval would be 3.6e9 ms, past int, and
    // the expected value is INT_MAX, so the product must be clamped, not wrapped. When intervalo
    // is nullopt, the interval is not checked.
    const Caso casos[] = {
        {"S", 5, true, 300000},
        {"N", 5, false, std::nullopt},
        {"S", 0, false, 0},
        {"S", -3, false, std::nullopt},
        {"S", 60000, true, std::numeric_limits<int>::max()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.check << " " << c.frecuencia);
        ClientFixture cliente;
        controlar(cliente.catalog(), c.check, c.frecuencia);
        // A fresh ClientFixture starts with no timer. Iniciar_Control_Update creates one even when
        // it leaves it stopped.
        EXPECT_EQ(configuracionServer->Timer(), nullptr);
        configuracionServer->Iniciar_Control_Update();
        ASSERT_NE(configuracionServer->Timer(), nullptr);
        EXPECT_EQ(configuracionServer->Timer()->isActive(), c.activo);
        if (c.intervalo) {
            EXPECT_EQ(configuracionServer->Timer()->interval(), *c.intervalo);
        }
        EXPECT_TRUE(cliente.messages().Texts().isEmpty());
    }
}

// Re-arming reuses the same QTimer object: 'N' stops it, and 'S' with 2 minutes restarts it at 2 *
// 60000 = 120000 ms.
TEST(IniciarControlUpdateTest, ReArmingKeepsOneTimerAndFollowsTheSettings)
{
    ClientFixture cliente;
    controlar(cliente.catalog(), "S", 5);
    configuracionServer->Iniciar_Control_Update();
    QTimer* timer = configuracionServer->Timer();
    controlar(cliente.catalog(), "N", 5);
    configuracionServer->Iniciar_Control_Update();
    EXPECT_EQ(configuracionServer->Timer(), timer);
    EXPECT_FALSE(timer->isActive());
    controlar(cliente.catalog(), "S", 2);
    configuracionServer->Iniciar_Control_Update();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 120000);
}

class VerificarActualizacionesTest : public ::testing::Test {
protected:
    InstalacionActualizable inst;
    TAbridorGrabador ventanas;

    void SetUp() override
    {
        RegistrarVentanasActualizacion();
        controlar(inst.db(), "S", 5);
        configuracionServer->Iniciar_Control_Update();
    }
    // The setting is reached through the class, not an instance, so it outlives the fixture and is
    // emptied here so later tests start without it.
    void TearDown() override { TconfiguracionServer::SetVerificacionActualizaciones({}); }

    // Makes the web service list exactly these packages.
    void pendientes(DistributorStandIn& d, const QList<int>& numeros)
    {
        // Removing every file first makes the listing hold exactly numeros. Each package becomes
        // an empty UpdateN.zip, created just by opening it for writing.
        QDir websync(d.WebSync());
        for (const QString& n : websync.entryList(QDir::Files))
            websync.remove(n);
        for (int n : numeros)
            QFile(d.WebSync() + QStringLiteral("/Update%1.zip").arg(n)).open(QIODevice::WriteOnly);
    }
    bool armado() const { return configuracionServer->Timer()->isActive(); }
};

TEST_F(VerificarActualizacionesTest, OffersThePendingPackages)
{
    struct Caso {
        QList<int> paquetes;
        int respuesta;
        QStringList mensajes;
        bool abre;
    };
    const QString uno = QStringLiteral(
        "Se encuentra 1 actualización disponible, por favor descárguela para actualizar el sistema");
    // The message uses the singular text for one package and the plural with the count for more.
    // For example, {12, 13} gives "2 actualizaciones", and answering mrNo opens no window.
    const Caso casos[] = {
        {{}, mrNo, {}, false},
        {{2}, mrNo, {uno}, false},
        {{2}, mrYes, {uno}, true},
        {{2, 3, 4}, mrYes,
         {QStringLiteral("Se encuentran 3 actualizaciones disponibles, por favor descárguelas para actualizar el sistema")},
         true},
        {{12, 13}, mrNo,
         {QStringLiteral("Se encuentran 2 actualizaciones disponibles, por favor descárguelas para actualizar el sistema")},
         false},
    };
    DistributorStandIn& d = inst.Distribuidor(QString());
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.paquetes.size() << " " << c.respuesta);
        pendientes(d, c.paquetes);
        inst.mensajes().Clear();
        inst.mensajes().Answer(c.respuesta);
        ventanas.aperturas.clear();

        // Calls the timer's handler directly instead of waiting for it to fire, so each row runs
        // synchronously.
        configuracionServer->FTimerTimer();

        EXPECT_EQ(inst.mensajes().Texts(), c.mensajes);
        if (!c.mensajes.isEmpty()) {
            EXPECT_EQ(inst.mensajes().Last().kind, mtInformation);
            EXPECT_EQ(inst.mensajes().Last().buttons, TMsgDlgButtons(mbYes | mbNo));
        }
        ASSERT_EQ(ventanas.aperturas.size(), c.abre ? 1u : 0u);
        if (c.abre) {
            EXPECT_EQ(ventanas.aperturas[0].ventana, TVentanaCliente::Actualizar);
            EXPECT_EQ(ventanas.aperturas[0].owner, nullptr);
        }
        // Whatever the answer, the next check comes a full interval later.
        EXPECT_TRUE(armado());
        EXPECT_EQ(configuracionServer->Timer()->interval(), 300000);
    }
}

TEST_F(VerificarActualizacionesTest, AnUnreachableWebServiceCountsAsNothingPending)
{
    // With the web service unreachable, only the connection error is shown: nothing is offered,
    // and the timer is still armed again.
    inst.SinServicioWeb();
    configuracionServer->FTimerTimer();
    EXPECT_EQ(inst.mensajes().Texts(), QStringList({QStringLiteral("No se ha podido conectar con el servidor ")}));
    EXPECT_TRUE(ventanas.aperturas.empty());
    EXPECT_TRUE(armado());
}

// An error in the update window ends the check: it is reported and the timer
// stays off until it is armed again.
TEST_F(VerificarActualizacionesTest, AnErrorLeavesTheTimerOff)
{
    DistributorStandIn& d = inst.Distribuidor(QString());
    pendientes(d, {2});
    inst.mensajes().Answer(mrYes);
    // Opening the window throws after the Yes answer. The two messages are the offer and the error
    // text, which is shown with a period added.
    ventanas.alAbrir = [](TVentanaCliente) { throw Exception(QStringLiteral("La ventana falló")); };

    configuracionServer->FTimerTimer();

    EXPECT_EQ(inst.mensajes().Texts().size(), 2);
    EXPECT_EQ(inst.mensajes().Texts().last(), QStringLiteral("La ventana falló."));
    EXPECT_FALSE(armado());
    configuracionServer->Iniciar_Control_Update();
    EXPECT_TRUE(armado());
}

TEST_F(VerificarActualizacionesTest, AnUpdateInProgressSkipsTheCheck)
{
    DistributorStandIn& d = inst.Distribuidor(QString());
    pendientes(d, {2});
    {
        // While the TActualizacionEnCurso guard lives, the check never reaches the distributor:
        // d.Received() stays empty and no message appears, yet the timer stays armed.
        TActualizacionEnCurso enCurso;
        configuracionServer->FTimerTimer();
    }
    EXPECT_TRUE(inst.mensajes().Texts().isEmpty());
    EXPECT_TRUE(d.Received().empty());
    EXPECT_TRUE(ventanas.aperturas.empty());
    EXPECT_TRUE(armado());
}

// The armed timer runs the check from the event loop.
TEST_F(VerificarActualizacionesTest, TheTimerRunsTheCheck)
{
    DistributorStandIn& d = inst.Distribuidor(QString());
    pendientes(d, {2});
    inst.mensajes().Answer(mrNo);
    // A 1 ms interval lets the event loop fire the timer almost at once. qWaitFor pumps events for
    // up to 10 s until a message appears, and stop keeps the timer from firing again.
    configuracionServer->Timer()->start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !inst.mensajes().Texts().isEmpty(); }, 10000));
    configuracionServer->Timer()->stop();
    EXPECT_TRUE(inst.mensajes().Texts().first().startsWith(QStringLiteral("Se encuentra 1 actualización")));
}

} // namespace
