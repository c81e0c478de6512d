#include "FActualizar.h"

#include "ActualizacionEnCurso.h"
#include "CancelarDescarga.h"
#include "AlTerminarTransaccion.h"
#include "Application.h"
#include "Clases.h"
#include "FirebirdTestServer.h"
#include "IBError.h"
#include "InstalacionActualizable.h"
#include "QtPrinters.h"

#include "FileChooser.h"
#include "ModalResult.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::Contains;
using testing::Not;

const QString kExito = QStringLiteral("La actualización del catálogo se realizó exitosamente.");
const QString kErrorDatos = QStringLiteral("Se produjo un error al actualizar los datos.");
const QString kNada = QStringLiteral("Actualizando: No se encuentran actualizaciones disponibles.");
const QString kSinServidor = QStringLiteral("No se ha podido conectar con el servidor ");

// The update window as its opening leaves it (initialised, shown), driven
// by calling its handlers; released at the end if it did not close itself.
class Ventana {
public:
    Ventana() : m_w(TfrmZaqForm::Crear<TfrmActualizar>(nullptr)) { m_w->MostrarModal(false); }
    ~Ventana() { delete m_w.data(); }
    TfrmActualizar* operator->() const { return m_w.data(); }
    // Closed (and released) by its own run.
    bool Cerrada()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_w.isNull();
    }
    QStringList Lineas() const { return m_w->Detalle().split(QLatin1Char('\n')); }

private:
    QPointer<TfrmActualizar> m_w;
};

class ActualizarTest : public ::testing::Test {
protected:
    InstalacionActualizable inst;
};

TEST_F(ActualizarTest, OpensWithTheDateOfTheLastPackage)
{
    inst.db().exec("insert into actualizacion (numero, fecha, hora, tipo) values (7, '2024-03-05', '10:00:00', 'D');");
    Ventana w;
    EXPECT_EQ(w.Lineas(), QStringList({QStringLiteral("Ultima actualización: 05/03/2024")}));
    EXPECT_TRUE(w->rbAutomatica->isChecked());
    EXPECT_FALSE(w->acExplorar->isEnabled());
    // The window is an update in progress while it is open.
    EXPECT_TRUE(ActualizacionEnCurso());
}

TEST_F(ActualizarTest, AutomaticModeAppliesEveryPendingPackage)
{
    inst.Distribuidor(QStringLiteral("2-3"));
    Ventana w;
    w->acActualizarExecute(nullptr);

    EXPECT_EQ(inst.mensajes().Texts(), QStringList({kExito}));
    EXPECT_EQ(inst.Aplicados(), QList<int>({2, 3}));
    QStringList esperadas = {QStringLiteral("Esté proceso puede demorar varios minutos."),
                             QStringLiteral("Buscando actualizaciones de productos... ")};
    for (const char* n : {"2", "3"})
        esperadas << QStringLiteral("Descargando actualizaciones... ")
                  << QStringLiteral("Actualizando: Descargando actualización.")
                  << QStringLiteral("Actualizando: Descomprimiendo actualización.")
                  << QStringLiteral("Actualizando: Actualización nro. ") + QLatin1String(n)
                  << QStringLiteral("Actualizando: Actualizando datos") << QStringLiteral("Actualización instalada... ");
    EXPECT_EQ(w.Lineas(), esperadas);
    // The withdrawn catalog loses its pdf and its preview.
    EXPECT_FALSE(Existe(inst.Catalogos() + QStringLiteral("CP2.pdf")));
    EXPECT_FALSE(Existe(inst.Imagenes() + QStringLiteral("CP2.jpg")));
    EXPECT_TRUE(Existe(inst.Catalogos() + QStringLiteral("CP3.pdf")));
    EXPECT_FALSE(Existe(inst.Descargas() + QStringLiteral("Update3.zip")));
    EXPECT_TRUE(w.Cerrada());
}

// 12|13|14 where 13 fails: 12 stays, 13 is rolled back, 14 is not tried,
// no success is claimed and the window closes.
TEST_F(ActualizarTest, AutomaticModeStopsAtAFailingScript)
{
    DistributorStandIn& d = inst.Distribuidor(QStringLiteral("2-4"));
    EscribirPaquete(d.WebSync() + QStringLiteral("/Update3.zip"), 3,
                    ScriptPaquete(3, 999, "INSERT INTO TABLA_QUE_NO_EXISTE (X) VALUES (1);\r\n"));
    Ventana w;
    w->acActualizarExecute(nullptr);

    ASSERT_EQ(inst.mensajes().Texts().size(), 1);
    EXPECT_TRUE(inst.mensajes().Texts()[0].startsWith(QStringLiteral("Ha ocurrido un error en el script: \n")))
        << inst.mensajes().Texts()[0].toStdString();
    EXPECT_TRUE(inst.mensajes().Texts()[0].contains(QStringLiteral("TABLA_QUE_NO_EXISTE")));
    EXPECT_EQ(inst.Aplicados(), QList<int>({2}));
    EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo where precio_compra = 999")), 0);
    EXPECT_EQ(w.Lineas().count(QStringLiteral("Actualización instalada... ")), 1);
    EXPECT_FALSE(w.Lineas().contains(QStringLiteral("Actualizando: Actualización nro. 4")));
    EXPECT_TRUE(w.Cerrada());
}

// Nothing to apply, for three reasons: the window stays open, claims no
// success, and says "nothing available" only when that is what it learnt.
TEST(ActualizarCasosTest, AutomaticModeWithNothingApplied)
{
    struct Caso {
        const char* nombre;
        bool servicio;
        bool faltanTodos;
        QStringList mensajes;
        bool nadaDisponible;
    };
    const Caso casos[] = {
        {"nada pendiente", true, false, {}, true},
        {"servicio caido", false, false, {kSinServidor}, false},
        {"paquetes ausentes del servidor", true, true, {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        InstalacionActualizable otra;
        if (c.servicio) {
            DistributorStandIn& d = otra.Distribuidor(c.faltanTodos ? QStringLiteral("2") : QString());
            if (c.faltanTodos) {
                ASSERT_TRUE(QFile::rename(d.WebSync() + QStringLiteral("/Update2.zip"),
                                          d.WebSync() + QStringLiteral("/Update02.zip")));
            }
        } else {
            otra.SinServicioWeb();
        }
        Ventana w;
        w->acActualizarExecute(nullptr);
        EXPECT_EQ(otra.mensajes().Texts(), c.mensajes);
        EXPECT_EQ(w.Lineas().last() == kNada, c.nadaDisponible) << w->Detalle().toStdString();
        EXPECT_EQ(w.Lineas().count(kNada), c.nadaDisponible ? 1 : 0);
        EXPECT_TRUE(otra.Aplicados().isEmpty());
        EXPECT_FALSE(w.Cerrada());
        EXPECT_TRUE(w->BotonesHabilitados());
    }
}

TEST_F(ActualizarTest, ADownloadErrorReachesTheErrorReportingAndTheWindowStays)
{
    inst.Distribuidor(QStringLiteral("2"));
    inst.db().exec(QStringLiteral("update configuracion set ftp_puerto = %1;").arg(PuertoCerrado()).toUtf8());
    Ventana w;
    try {
        w->acActualizarExecute(nullptr);
        ADD_FAILURE() << "sin error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Se produjo un error al intentar descargar la actualización desde el servidor remoto.")));
    }
    EXPECT_TRUE(w->BotonesHabilitados());
    EXPECT_FALSE(w.Cerrada());
    EXPECT_TRUE(inst.Aplicados().isEmpty());
}

// A server that drips the package: leaving the download window ("Cancelar",
// Esc or its close box) ends the transfer at once and the run with it,
// silently; nothing of the package is left, it is not applied, the window
// stays open for the next run, which applies it.
TEST(ActualizarDescargaCanceladaTest, LeavingTheDownloadWindowEndsTheRun)
{
    for (const SalidaDescarga salida : {SalidaDescarga::Boton, SalidaDescarga::Esc, SalidaDescarga::CuadroCerrar}) {
        SCOPED_TRACE(NombreSalida(salida));
        InstalacionActualizable inst;
        inst.Distribuidor(QStringLiteral("2"));
        inst.ServidorQueGotea(2);

        Ventana w;
        AlDescargar salir([salida](TProgressWindow* v) { SalirDeLaDescarga(v, salida); });
        w->acActualizar->trigger();
        EXPECT_TRUE(salir.Hecho());
        inst.SinRastro();
        EXPECT_TRUE(w->BotonesHabilitados());
        ASSERT_FALSE(w.Cerrada());

        inst.ServidorDelDistribuidor();
        w->acActualizar->trigger();
        EXPECT_EQ(inst.Aplicados(), QList<int>({2}));
        EXPECT_EQ(inst.mensajes().Texts(), QStringList({kExito}));
        EXPECT_TRUE(w.Cerrada());
    }
}

// A distributor that stops answering before any transfer (its web service,
// or its FTP server at the log-in or at the listing): leaving the download
// window, on screen and alive while it waits, ends the run at once and
// silently; the window stays open with its buttons back.
TEST(ActualizarEsperaTest, LeavingTheDownloadWindowWhileTheDistributorIsSilentEndsTheRun)
{
    struct Caso {
        const char* nombre;
        bool servicioMudo;
        const char* comandoFtp;
        SalidaDescarga salida;
    };
    const Caso casos[] = {
        {"web service", true, nullptr, SalidaDescarga::CuadroCerrar},
        {"FTP log-in", false, "PASS", SalidaDescarga::Boton},
        {"FTP listing", false, "NLST", SalidaDescarga::Esc},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        InstalacionActualizable inst;
        inst.Distribuidor(QStringLiteral("2"));
        if (c.servicioMudo)
            inst.ServicioWebMudo();
        else
            inst.ServidorFtpMudo(QString::fromLatin1(c.comandoFtp));

        Ventana w;
        const SalidaDescarga salida = c.salida;
        AlEsperar salir([salida](TProgressWindow* v) { SalirDeLaDescarga(v, salida); });
        w->acActualizar->trigger();
        EXPECT_TRUE(salir.Hecho());
        inst.SinRastro();
        EXPECT_TRUE(w->BotonesHabilitados());
        EXPECT_FALSE(w.Cerrada());
    }
}

// The chosen package file: its number comes from the name; a name that is
// the package's own in other letter case is still that package; another
// name points at a file that does not exist and applies nothing.
TEST(ActualizarCasosTest, ManualModeAppliesTheChosenFile)
{
    struct Caso {
        const char* archivo;
        bool aplicado;
    };
    const Caso casos[] = {{"Update5.zip", true}, {"update5.zip", true}, {"UPDATE5.ZIP", true}, {"Paquete5.zip", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.archivo);
        InstalacionActualizable otra;
        TempDir elegidos;
        const QString ruta = elegidos.file(QLatin1String(c.archivo));
        EscribirPaquete(ruta, 5, ScriptPaquete(5, 555));
        ScriptedFileChooser archivos;
        archivos.Answer(ruta);

        Ventana w;
        w->rbManual->click();
        ASSERT_TRUE(w->acExplorar->isEnabled());
        w->acExplorar->trigger();
        EXPECT_EQ(w->PathActualizacion(), ruta);
        if (c.aplicado) {
            w->acActualizarExecute(nullptr);
            EXPECT_EQ(otra.mensajes().Texts(), QStringList({kExito}));
            EXPECT_EQ(otra.Aplicados(), QList<int>({5}));
            EXPECT_TRUE(Existe(otra.Catalogos() + QStringLiteral("M5.pdf")));
            EXPECT_TRUE(Existe(otra.Imagenes() + QStringLiteral("M5.jpg")));
            EXPECT_FALSE(Existe(otra.Script()));
            EXPECT_FALSE(Existe(otra.ArchivoUpdate()));
            EXPECT_TRUE(Existe(ruta));
            EXPECT_TRUE(w.Cerrada());
        } else {
            EXPECT_THROW(w->acActualizarExecute(nullptr), Exception);
            EXPECT_TRUE(otra.Aplicados().isEmpty());
            EXPECT_THAT(otra.mensajes().Texts(), Not(Contains(kExito)));
            EXPECT_TRUE(w->BotonesHabilitados());
            EXPECT_FALSE(w.Cerrada());
        }
    }
}

TEST_F(ActualizarTest, ManualModeRollsBackAFailingScriptAndStaysOpen)
{
    TempDir elegidos;
    const QString ruta = elegidos.file(QStringLiteral("Update6.zip"));
    EscribirPaquete(ruta, 6, ScriptPaquete(6, 666, "INSERT INTO TABLA_QUE_NO_EXISTE (X) VALUES (1);\r\n"));
    ScriptedFileChooser archivos;
    archivos.Answer(ruta);

    Ventana w;
    w->rbManual->click();
    w->acExplorar->trigger();
    w->acActualizarExecute(nullptr);

    const QStringList mensajes = inst.mensajes().Texts();
    ASSERT_EQ(mensajes.size(), 2);
    EXPECT_TRUE(mensajes[0].startsWith(QStringLiteral("Ha ocurrido un error en el script: \n")));
    EXPECT_EQ(mensajes[1], kErrorDatos);
    EXPECT_TRUE(inst.Aplicados().isEmpty());
    EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo where precio_compra = 666")), 0);
    EXPECT_FALSE(Existe(inst.Script()));
    // The refused package's catalog and picture went with it.
    EXPECT_FALSE(Existe(inst.Catalogos() + QStringLiteral("M6.pdf")));
    EXPECT_FALSE(Existe(inst.Imagenes() + QStringLiteral("M6.jpg")));
    EXPECT_FALSE(w.Cerrada());
    EXPECT_TRUE(w->BotonesHabilitados());
}

TEST_F(ActualizarTest, ManualModeWithoutAFileAsksForOne)
{
    Ventana w;
    w->rbManual->click();
    w->acActualizarExecute(nullptr);
    EXPECT_EQ(inst.mensajes().Texts(),
              QStringList({QStringLiteral("Debe seleccionar el archivo de actualización.")}));
    EXPECT_FALSE(w.Cerrada());
}

TEST(ObtenerNumeroActualizacionTest, TakesTheNameBetweenPrefixAndExtension)
{
    EXPECT_EQ(TfrmActualizar::ObtenerNumeroActualizacion(QStringLiteral("Update12.zip")), QStringLiteral("12"));
    EXPECT_EQ(TfrmActualizar::ObtenerNumeroActualizacion(QStringLiteral("Paquete12.zip")), QStringLiteral("e12"));
    EXPECT_EQ(TfrmActualizar::ObtenerNumeroActualizacion(QStringLiteral("a.zip")), QString());
}

// While an update runs, the opener does not stack a second update window.
TEST_F(ActualizarTest, NoSecondUpdateWindowWhileAnUpdateRuns)
{
    bool abierta = false;
    // Should a window open after all, close it so the test cannot hang.
    QTimer seguro;
    seguro.setSingleShot(true);
    QObject::connect(&seguro, &QTimer::timeout, [&] {
        for (QWidget* v : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<TfrmActualizar*>(v); a && a->isVisible()) {
                abierta = true;
                a->Close();
            }
    });
    seguro.start(0);
    {
        TActualizacionEnCurso enCurso;
        AbrirActualizacion(nullptr);
    }
    EXPECT_FALSE(abierta);
    EXPECT_FALSE(ActualizacionEnCurso());
}

// The update window with a database server that goes away at a chosen step
// of a package.
class ActualizarConCorte : public TfrmActualizar {
public:
    explicit ActualizarConCorte(QWidget* AOwner = nullptr) : TfrmActualizar(AOwner) {}

    std::function<void()> alDescomprimir, trasLaPrimeraSentencia;
    TIBTransaction& Transaccion() { return FActualizacion.IBTActualizacion; }

    void IBScriptParse() override
    {
        TfrmActualizar::IBScriptParse();
        if (auto f = std::exchange(trasLaPrimeraSentencia, {}))
            f();
    }

protected:
    void Descomprimiendo(const QString& n) override
    {
        TfrmActualizar::Descomprimiendo(n);
        if (auto f = std::exchange(alDescomprimir, {}))
            f();
    }
};

// The catalog's server killed or restarted while a package is applied: what
// the user reads is Spanish, the package stays pending, and the next update
// applies it once.
TEST(ActualizarServidorTest, APackageThatLosesTheServerStaysPendingAndTheLossIsSaidInSpanish)
{
    enum Momento { AntesDeConectar, EnElScript, AlConfirmar };
    struct Caso {
        const char* que;
        Momento momento;
        const ServerLoss& perdida;
    };
    const Caso casos[] = {
        {"down before connecting", AntesDeConectar, kServerDown},
        {"restarted in the script", EnElScript, kServerRestarted},
        {"down in the script", EnElScript, kServerDown},
        {"down at the commit", AlConfirmar, kServerDown},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        FirebirdTestServer servidor;
        servidor.Start();
        InstalacionActualizable inst(&servidor);
        DistributorStandIn& d = inst.Distribuidor(QStringLiteral("2"));
        // Statements after the one that records the package.
        EscribirPaquete(d.WebSync() + QStringLiteral("/Update2.zip"), 2,
                        ScriptPaquete(2, 777, "UPDATE ARTICULO SET PRECIO_COMPRA = 778 WHERE ID_ARTICULO = 2;\r\n"
                                              "UPDATE ARTICULO SET PRECIO_COMPRA = 779 WHERE ID_ARTICULO = 3;\r\n"));
        QStringList errores;
        Application().SetOnException([&](const std::exception& e) { errores << ExceptionMessage(e); });
        const auto sinManejador = qScopeGuard([] { Application().SetOnException({}); });
        {
            QPointer<ActualizarConCorte> w(TfrmZaqForm::Crear<ActualizarConCorte>(nullptr));
            w->MostrarModal(false);
            const auto perder = [&] { c.perdida.away(servidor); };
            if (c.momento == AntesDeConectar)
                w->alDescomprimir = perder;
            if (c.momento == EnElScript)
                w->trasLaPrimeraSentencia = perder;
            const AlTerminarTransaccion alConfirmar(w->Transaccion(), [&] {
                if (c.momento == AlConfirmar)
                    perder();
            });
            w->acActualizar->trigger();
            delete w.data();
        }
        // Said once, in Spanish.
        const QStringList dicho = inst.mensajes().Texts() + errores;
        ASSERT_EQ(dicho.size(), 1) << dicho.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(dicho[0].contains(QStringLiteral("conectar con el servidor de la base de datos"))
                    || dicho[0].contains(QStringLiteral("Se perdió la conexión con el servidor de la base de datos")))
            << dicho[0].toStdString();
        for (const char* ingles : {"Unable", "connection", "network", "Error"})
            EXPECT_FALSE(dicho[0].contains(QLatin1String(ingles))) << dicho[0].toStdString();
        c.perdida.back(servidor);
        inst.db().ConnectAs(inst.db().db().DatabaseName());
        EXPECT_EQ(inst.Aplicados(), QList<int>());
        EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo where precio_compra >= 777")), 0);

        // The next update applies it, once. The program's own connection
        // learns of the loss when the window reads the last update, once.
        inst.mensajes().Clear();
        errores.clear();
        {
            QPointer<ActualizarConCorte> w(TfrmZaqForm::Crear<ActualizarConCorte>(nullptr));
            try {
                w->MostrarModal(false);
            } catch (const EIBConnectionLost&) {
                delete w.data();
                w = TfrmZaqForm::Crear<ActualizarConCorte>(nullptr);
                w->MostrarModal(false);
            }
            w->acActualizar->trigger();
            delete w.data();
        }
        EXPECT_EQ(inst.mensajes().Texts(), QStringList({kExito}));
        EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('|')).toStdString();
        inst.db().ConnectAs(inst.db().db().DatabaseName());
        EXPECT_EQ(inst.Aplicados(), QList<int>({2}));
        EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo where precio_compra >= 777")), 3);
    }
}

} // namespace
