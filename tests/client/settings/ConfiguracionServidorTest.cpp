// The settings and margin windows on a catalog that a Firebird server holds
// (host/port:path), with the server going away under a save: the user is
// told that the connection was lost, nothing is half stored, and the logo in
// the media folder stays the one the stored settings name.

#include "Application.h"
#include "Clases.h"
#include "ClientFixture.h"
#include "EditMargen.h"
#include "FABMMargenesUtilidades.h"
#include "FConfiguracionGeneral.h"
#include "FListaMargenesUtilidades.h"
#include "FileChooser.h"
#include "FirebirdTestServer.h"
#include "IBQuery.h"
#include "MargenesFixture.h"
#include "MessageRecorder.h"
#include "ModalResult.h"
#include "TempDir.h"
#include "ZaqBitBtn.h"
#include "dm_principal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

static void PrintTo(const QStringList& texts, std::ostream* os) { *os << '[' << texts.join('|').toStdString() << ']'; }

namespace {

const QString kPerdida = QStringLiteral("Se perdió la conexión con el servidor de la base de datos. La operación no "
                                        "se completó; la próxima operación volverá a conectarse.");

// Boxes recorded as the fixture's recorder does; `alMostrarse` runs when a
// box whose text starts with `inicio` shows, before it is answered.
class AlPreguntar : public MessageRecorder {
public:
    AlPreguntar(QString inicio, std::function<void()> alMostrarse)
        : m_inicio(std::move(inicio)), m_alMostrarse(std::move(alMostrarse))
    {
    }
    int Show(const MessageRequest& request) override
    {
        if (m_alMostrarse && request.text.startsWith(m_inicio))
            std::exchange(m_alMostrarse, nullptr)();
        return MessageRecorder::Show(request);
    }

private:
    QString m_inicio;
    std::function<void()> m_alMostrarse;
};

void luego(std::function<void()> paso)
{
    QTimer::singleShot(0, qApp, std::move(paso));
}

QImage imagen(QRgb color)
{
    QImage i(8, 8, QImage::Format_RGB32);
    i.fill(color);
    return i;
}

QByteArray contenido(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ConfiguracionServidorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        servidor.Start();
        cliente = std::make_unique<ClientFixture>(
            QStringLiteral("[MEDIA]\nPATH=%1/\n").arg(media.path()).toUtf8(), &servidor);
        cliente->catalog().exec(R"(
UPDATE CONFIGURACION SET NOMBRE = 'Repuestos Sur', DIRECCION = 'Mitre 100', TELEFONO = '4444', MAIL = 'a@b.ar',
  LOCALIDAD = 'Quilmes', PROVINCIA = 'Buenos Aires', CUIT = '20-12345678-9', CODIGO_POSTAL = '1878',
  CODIGO_CLIENTE = 'C77', LOGO = 'rojo.jpg', LISTA_PRECIO_1 = 'Mostrador', LISTA_PRECIO_2 = 'Taller',
  LISTA_PRECIO_3 = 'Mayorista', LISTA_PRECIO_4 = 'Especial', DESCUENTO_1 = 0, CHECK_UPDATE = 'N' WHERE ID_EMPRESA = 1;
INSERT INTO MARCA (ID_MARCA, NOMBRE, EXCLUIR, MARGEN_PRECIO_LISTA_1, MARGEN_PRECIO_LISTA_2,
  MARGEN_PRECIO_LISTA_3, MARGEN_PRECIO_LISTA_4) VALUES (1, 'Nordtec', 'N', 15, 25, 35, 45);
)");
        ASSERT_TRUE(imagen(qRgb(255, 0, 0)).save(media.file(QStringLiteral("rojo.jpg"))));
        rojo = contenido(media.file(QStringLiteral("rojo.jpg")));
        // A watch on every wait: a test that goes wrong ends instead of
        // waiting on a server that never answers.
        dmprincipal->BaseDeDatos().SetServerWaitLimit(20s);
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application().SetOnException({});
        cliente.reset();
    }

    // After the server came back: the test's own connection met the loss
    // too, so it attaches anew.
    void volver()
    {
        if (!servidor.Running())
            servidor.Start();
        cliente->catalog().ConnectAs(cliente->catalog().db().DatabaseName());
        // The program's connection learns of the loss on its next use, once.
        try {
            configuracionServer->Empresa();
        } catch (const EIBConnectionLost&) {
        }
    }
    QString valor(const char* sql) { return cliente->catalog().value(QString::fromLatin1(sql)).toString(); }
    QStringList archivosDeMedios() const
    {
        return QDir(media.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Opens the settings, runs `pasos` in them and cancels them when they are
    // still open afterwards; answers whether they were.
    static bool configuracion(const std::function<void(QWidget*)>& pasos)
    {
        bool sigue = false;
        // A window that closed during `pasos` may end its run before the
        // check comes: the check goes with this call.
        QObject ambito;
        QTimer::singleShot(0, &ambito, [&] {
            auto* v = abierta<TfrmConfGeneral>();
            if (!v) {
                ADD_FAILURE() << "no se abrió la configuración";
                return;
            }
            pasos(v);
            QTimer::singleShot(0, &ambito, [&] {
                if (auto* w = abierta<TfrmConfGeneral>()) {
                    sigue = true;
                    w->findChild<TZaqbCancelar*>()->click();
                }
            });
        });
        TfrmZaqDlgForm::ExecuteModal<TfrmConfGeneral>(nullptr);
        return sigue;
    }

    // A save that recomputes prices, as the user runs it: `pregunta` starts
    // the question that comes before the recomputation.
    struct GuardadoConPrecios {
        const char* que;
        const char* pregunta;
        std::function<void()> guardar;
    };
    static std::vector<GuardadoConPrecios> guardadosConPrecios()
    {
        return {
            {"the settings with a changed discount", "Los márgenes o descuentos han cambiado",
                [] {
                    EXPECT_TRUE(configuracion([](QWidget* v) {
                        v->findChild<TEditMargen*>(QStringLiteral("dxceDescuento1"))->setValue(3);
                        v->findChild<TZaqbAceptar*>()->click();
                    }));
                }},
            {"the margins of a brand", "Al agregar los márgenes",
                [] {
                    luego([] {
                        auto* lista = abierta<TfrmLisMargenUtilidades>();
                        ASSERT_NE(lista, nullptr);
                        luego([lista] {
                            auto* d = abierta<TfrmABMMargen>();
                            ASSERT_NE(d, nullptr);
                            d->findChild<TEditMargen*>(QStringLiteral("dxceMargenLista1"))->setValue(50);
                            d->findChild<TZaqbAceptar*>()->click();
                            luego([lista] { lista->Close(); });
                        });
                        lista->findChild<QAction*>(QStringLiteral("acAgregMargen"))->trigger();
                    });
                    TfrmLisMargenUtilidades::ExecuteModal(nullptr, QLatin1Char('M'));
                }},
        };
    }
    // Nothing of the saves above was stored.
    void nadaGuardado()
    {
        EXPECT_EQ(valor("select cast(descuento_1 as varchar(20)) from configuracion"), QStringLiteral("0.0000"));
        EXPECT_EQ(valor("select margen_precio_lista_1 || ' ' || margen_precio_lista_4 from marca"),
                  QStringLiteral("15.0000 45.0000"));
    }

    TempDir media;
    FirebirdTestServer servidor;
    std::unique_ptr<ClientFixture> cliente;
    QByteArray rojo;
    QStringList errores;
};

} // namespace

// The server goes away while the price question is up: the save or the
// margins that follow it meet no server and say that the connection was
// lost, as every window does, and nothing is stored.
TEST_F(ConfiguracionServidorTest, ASaveThatMeetsNoServerSaysTheConnectionWasLost)
{
    std::vector<GuardadoConPrecios> casos = guardadosConPrecios();
    casos.push_back({"removing the margins of a brand", "Al eliminar los márgenes",
        [] {
            luego([] {
                auto* lista = abierta<TfrmLisMargenUtilidades>();
                ASSERT_NE(lista, nullptr);
                lista->findChild<QAction*>(QStringLiteral("acEliminarMagen"))->trigger();
                lista->Close();
            });
            TfrmLisMargenUtilidades::ExecuteModal(nullptr, QLatin1Char('M'));
        }});
    for (const GuardadoConPrecios& c : casos) {
        SCOPED_TRACE(c.que);
        errores.clear();
        {
            AlPreguntar respuestas(QString::fromUtf8(c.pregunta), [this] { servidor.Kill(); });
            respuestas.Answer(mrYes);
            c.guardar();
            const QStringList textos = respuestas.Texts();
            ASSERT_FALSE(textos.isEmpty());
            EXPECT_TRUE(textos.first().startsWith(QString::fromUtf8(c.pregunta))) << textos.first().toStdString();
            // Only the question: no box of its own words after it.
            EXPECT_EQ(textos.size(), 1) << textos.join('\n').toStdString();
        }
        // Said once: the list read again after the editor meets the same
        // loss and says nothing more.
        EXPECT_EQ(errores, QStringList{kPerdida});
        volver();
        nadaGuardado();
    }
}

// The recomputation runs on a second connection, bounded as the program's
// own: a server that gives no answer for the program's wait limit (here a
// price procedure that runs longer) is given up at that limit and said as
// the program says it, not waited on with a limit of the second
// connection's own.
TEST_F(ConfiguracionServidorTest, APriceRecomputationWaitsOnTheServerAsTheProgramDoes)
{
    cliente->catalog().exec(R"(
SET TERM ^ ;
ALTER PROCEDURE CALCULAR_PRECIOS (I_ALCANCE VARCHAR(1), I_ID INTEGER)
AS
DECLARE DESDE TIMESTAMP;
DECLARE N BIGINT = 0;
BEGIN
  DESDE = CAST('NOW' AS TIMESTAMP);
  WHILE (DATEDIFF(SECOND FROM DESDE TO CAST('NOW' AS TIMESTAMP)) < 15) DO
    N = N + 1;
END^
SET TERM ; ^
COMMIT;
)");
    dmprincipal->BaseDeDatos().SetServerWaitLimit(2s);
    const QString sinRespuesta = QStringLiteral("El servidor de la base de datos no respondió en 2 segundos. La "
                                                "operación se canceló; la próxima operación volverá a conectarse.");
    for (const GuardadoConPrecios& c : guardadosConPrecios()) {
        SCOPED_TRACE(c.que);
        errores.clear();
        {
            AlPreguntar respuestas(QString::fromUtf8(c.pregunta), {});
            respuestas.Answer(mrYes);
            c.guardar();
            EXPECT_EQ(respuestas.Texts().size(), 1) << respuestas.Texts().join('\n').toStdString();
        }
        EXPECT_EQ(errores, QStringList{sinRespuesta});
        // The procedure cut under way still runs in the server for a while:
        // a new one starts clean.
        servidor.Restart();
        volver();
        nadaGuardado();
    }
}

// The settings' commit fails after a new logo was chosen: refused by the
// database, or the server lost at that moment. The stored logo's file is
// still the stored picture and nothing else is left in the media folder; the
// logo is put in place only once the settings naming it are committed.
TEST_F(ConfiguracionServidorTest, ACommitThatFailsLeavesTheStoredLogoAsItWas)
{
    cliente->catalog().exec(R"(
CREATE SEQUENCE G_COMMIT_CONFIGURACION;
CREATE TABLE FALLA_COMMIT (MODO VARCHAR(10));
CREATE EXCEPTION E_COMMIT_RECHAZADO 'commit rechazado';
COMMIT;
SET TERM ^ ;
CREATE TRIGGER CONFIGURACION_ESCRITA FOR CONFIGURACION ACTIVE AFTER UPDATE AS
BEGIN
  RDB$SET_CONTEXT('USER_TRANSACTION', 'CONFIGURACION_ESCRITA', '1');
END^
CREATE TRIGGER COMMIT_CONFIGURACION ACTIVE ON TRANSACTION COMMIT AS
DECLARE DESDE TIMESTAMP;
DECLARE N BIGINT;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'CONFIGURACION_ESCRITA') IS NOT NULL) THEN
  BEGIN
    IF (EXISTS(SELECT 1 FROM FALLA_COMMIT WHERE MODO = 'RECHAZAR')) THEN
      EXCEPTION E_COMMIT_RECHAZADO;
    IF (EXISTS(SELECT 1 FROM FALLA_COMMIT WHERE MODO = 'ESPERAR')) THEN
    BEGIN
      -- Tells the test that the commit has begun, then keeps it busy until
      -- the server is killed (or 15 seconds have passed).
      N = GEN_ID(G_COMMIT_CONFIGURACION, 1);
      DESDE = CAST('NOW' AS TIMESTAMP);
      WHILE (DATEDIFF(SECOND FROM DESDE TO CAST('NOW' AS TIMESTAMP)) < 15) DO
        N = N + 1;
    END
  END
END^
SET TERM ; ^
COMMIT;
)");
    // A connection knows the database's triggers from when it attached.
    dmprincipal->BaseDeDatos().Close();
    dmprincipal->BaseDeDatos().Open();
    TempDir otra;
    ScriptedFileChooser elegidor;
    struct Caso {
        const char* que;
        const char* modo;
        const char* logo;
        bool perdida;
    };
    const Caso casos[] = {
        {"refused, a new picture under the stored name", "RECHAZAR", "rojo.jpg", false},
        {"refused, a picture of another name", "RECHAZAR", "azul.jpg", false},
        {"the server lost, a new picture under the stored name", "ESPERAR", "rojo.jpg", true},
        {"the server lost, a picture of another name", "ESPERAR", "azul.jpg", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        cliente->catalog().exec(QStringLiteral("DELETE FROM FALLA_COMMIT; INSERT INTO FALLA_COMMIT VALUES ('%1');")
                                    .arg(QLatin1String(c.modo))
                                    .toUtf8());
        const QString elegido = otra.file(QString::fromLatin1(c.logo));
        ASSERT_TRUE(imagen(qRgb(0, 0, 255)).save(elegido));
        elegidor.Answer(elegido);
        errores.clear();
        cliente->messages().Clear();

        // The server is killed once the commit has begun.
        std::atomic<bool> terminado{false};
        std::thread vigia;
        if (c.perdida) {
            const QString base = cliente->catalog().db().DatabaseName();
            const QStringList parametros = cliente->catalog().db().Params();
            vigia = std::thread([&, base, parametros] {
                TIBDatabase db;
                db.SetDatabaseName(base);
                db.Params() = parametros;
                db.Open();
                TIBTransaction t(&db);
                TIBQuery q;
                q.SetDatabase(&db);
                q.SetTransaction(&t);
                q.SetSQL(QStringLiteral("select gen_id(g_commit_configuracion, 0) from rdb$database"));
                const qint64 antes = [&] {
                    t.StartTransaction();
                    q.Open();
                    const qint64 v = q.Fields(0).AsInt64();
                    q.Close();
                    t.Rollback();
                    return v;
                }();
                const auto limite = std::chrono::steady_clock::now() + 30s;
                while (!terminado && std::chrono::steady_clock::now() < limite) {
                    t.StartTransaction();
                    q.Open();
                    const qint64 v = q.Fields(0).AsInt64();
                    q.Close();
                    t.Rollback();
                    if (v > antes) {
                        servidor.Kill();
                        break;
                    }
                    std::this_thread::sleep_for(10ms);
                }
                try {
                    db.Close();
                } catch (...) {
                }
            });
        }
        const bool sigue = configuracion([](QWidget* v) {
            v->findChild<QPushButton*>(QStringLiteral("bBuscarLogo"))->click();
            v->findChild<QLineEdit*>(QStringLiteral("dxeNombre"))->setText(QStringLiteral("Repuestos Norte"));
            v->findChild<TZaqbAceptar*>()->click();
        });
        terminado = true;
        if (vigia.joinable())
            vigia.join();

        EXPECT_TRUE(sigue);
        if (c.perdida) {
            EXPECT_EQ(errores, QStringList{kPerdida});
            EXPECT_TRUE(cliente->messages().Texts().isEmpty()) << cliente->messages().Texts().join('\n').toStdString();
        } else {
            EXPECT_TRUE(errores.isEmpty()) << errores.join('\n').toStdString();
            EXPECT_EQ(cliente->messages().Texts(),
                      QStringList{QStringLiteral("Se produjo un error al intentar guardar la configuración del "
                                                 "sistema.")});
        }
        volver();
        EXPECT_EQ(valor("select nombre || '|' || logo from configuracion"), QStringLiteral("Repuestos Sur|rojo.jpg"));
        EXPECT_EQ(contenido(media.file(QStringLiteral("rojo.jpg"))), rojo);
        EXPECT_EQ(archivosDeMedios(), QStringList{QStringLiteral("rojo.jpg")});
    }

    // Once the commit goes through, the new logo is in place.
    cliente->catalog().exec("DELETE FROM FALLA_COMMIT;");
    elegidor.Answer(otra.file(QStringLiteral("rojo.jpg")));
    errores.clear();
    cliente->messages().Clear();
    EXPECT_FALSE(configuracion([](QWidget* v) {
        v->findChild<QPushButton*>(QStringLiteral("bBuscarLogo"))->click();
        v->findChild<TZaqbAceptar*>()->click();
    }));
    EXPECT_TRUE(errores.isEmpty()) << errores.join('\n').toStdString();
    EXPECT_EQ(valor("select logo from configuracion"), QStringLiteral("rojo.jpg"));
    EXPECT_EQ(contenido(media.file(QStringLiteral("rojo.jpg"))), contenido(otra.file(QStringLiteral("rojo.jpg"))));
    EXPECT_EQ(archivosDeMedios(), QStringList{QStringLiteral("rojo.jpg")});
}
