#include "FSplashActualizacion.h"

#include "Clases.h"
#include "InstalacionActualizable.h"
#include "QtPrinters.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testing::Contains;

std::unique_ptr<TfrmSplashActualizacion> ventanaDeInicio()
{
    std::unique_ptr<TfrmSplashActualizacion> w(TfrmZaqForm::Crear<TfrmSplashActualizacion>(nullptr));
    w->show();
    return w;
}

const QString kErrorScript = QStringLiteral("Se produjo un error al actualizar los datos.");

class SplashActualizacionTest : public ::testing::Test {
protected:
    InstalacionActualizable inst;
    void SetUp() override { inst.Automatica(true); }
};

// The distributor's packages 2 and 3, applied in the order listed: prices,
// new articles and their files, the withdrawn catalog's pdf gone (its preview
// stays), the downloads cleaned up.
TEST_F(SplashActualizacionTest, AppliesThePendingPackagesInOrder)
{
    inst.Distribuidor(QStringLiteral("2-3"));
    QFile(inst.ArchivoUpdate()).open(QIODevice::WriteOnly);

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList());
    EXPECT_EQ(inst.Aplicados(), QList<int>({2, 3}));
    EXPECT_EQ(configuracionServer->Numero_Ult_Actualizacion(), 3);
    EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo where precio_compra = 105")), 6);
    EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo where id_articulo in (800002, 800003)")), 2);
    EXPECT_EQ(w->lActualizaciones->text(), QStringLiteral("Actualizaciones pendientes: 2 - 3"));
    EXPECT_EQ(w->lDescarga->text(), QStringLiteral("Descarga: Actualización 3 descargada"));
    EXPECT_EQ(w->lEstado->text(), QStringLiteral("Estado: Aplicando actualización 3"));

    EXPECT_FALSE(Existe(inst.Catalogos() + QStringLiteral("CP2.pdf")));
    EXPECT_TRUE(Existe(inst.Imagenes() + QStringLiteral("CP2.jpg")));
    EXPECT_TRUE(Existe(inst.Catalogos() + QStringLiteral("CP3.pdf")));
    EXPECT_TRUE(Existe(inst.Imagenes() + QStringLiteral("AP3.jpg")));
    for (const QString& resto : {QStringLiteral("Update2.zip"), QStringLiteral("Update3.zip"),
                                 QStringLiteral("Update.sql"), QStringLiteral("Update.ini")})
        EXPECT_FALSE(Existe(inst.Descargas() + resto)) << resto.toStdString();
}

// Package 3's script fails half-way: its work is rolled back and reported,
// package 4 still comes; the next query starts from 4.
TEST_F(SplashActualizacionTest, AFailingScriptIsRolledBackAndTheNextPackageFollows)
{
    DistributorStandIn& d = inst.Distribuidor(QStringLiteral("2-4"));
    EscribirPaquete(d.WebSync() + QStringLiteral("/Update3.zip"), 3,
                    ScriptPaquete(3, 999, "INSERT INTO TABLA_QUE_NO_EXISTE (X) VALUES (1);\r\n"));

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList({kErrorScript}));
    EXPECT_EQ(inst.Aplicados(), QList<int>({2, 4}));
    EXPECT_EQ(inst.Contar(QStringLiteral("select count(*) from articulo where precio_compra = 999")), 0);
    EXPECT_EQ(configuracionServer->Numero_Ult_Actualizacion(), 4);
    EXPECT_EQ(w->lDescarga->text(), QStringLiteral("Descarga: Actualización 4 descargada"));
    EXPECT_FALSE(Existe(inst.Descargas() + QStringLiteral("Update3.zip")));
}

// A COMMIT inside the script keeps what came before it when a later
// statement fails.
TEST_F(SplashActualizacionTest, WorkCommittedByTheScriptStays)
{
    DistributorStandIn& d = inst.Distribuidor(QStringLiteral("2"));
    EscribirPaquete(d.WebSync() + QStringLiteral("/Update2.zip"), 2,
                    ScriptPaquete(2, 321, "COMMIT;\r\nUPDATE ARTICULO SET PRECIO_COMPRA = 5 WHERE ID_ARTICULO = 2;\r\n"
                                          "INSERT INTO TABLA_QUE_NO_EXISTE (X) VALUES (1);\r\n"));

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList({kErrorScript}));
    EXPECT_EQ(inst.Aplicados(), QList<int>({2}));
    EXPECT_EQ(inst.Contar(QStringLiteral("select cast(precio_compra as integer) from articulo where id_articulo = 1")), 321);
    EXPECT_EQ(inst.Contar(QStringLiteral("select cast(precio_compra as integer) from articulo where id_articulo = 2")), 100);
    // Five lines of script: a bar of 4 steps.
    EXPECT_EQ(w->ProgressBar->maximum(), 4);
}

// A damaged package ends the run with the unpacking error: the package
// before it stays applied, none after it is tried, its file is removed.
TEST_F(SplashActualizacionTest, ABrokenZipEndsTheRun)
{
    DistributorStandIn& d = inst.Distribuidor(QStringLiteral("2-4"));
    {
        QFile roto(d.WebSync() + QStringLiteral("/Update3.zip"));
        ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
        roto.write("esto no es un zip");
    }

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_THAT(inst.mensajes().Texts(), Contains(QStringLiteral("Error al descomprimir los archivos.")));
    EXPECT_THAT(inst.mensajes().Texts(), testing::Not(Contains(kErrorScript)));
    EXPECT_EQ(inst.Aplicados(), QList<int>({2}));
    EXPECT_EQ(w->lDescarga->text(), QStringLiteral("Descarga: Actualización 3 descargada"));
    EXPECT_FALSE(Existe(inst.Descargas() + QStringLiteral("Update3.zip")));
    EXPECT_FALSE(Existe(inst.Descargas() + QStringLiteral("Update4.zip")));
}

// A package listed by the web service but missing on the FTP server is
// skipped with its label; the next one is applied.
TEST_F(SplashActualizacionTest, APackageMissingOnTheServerIsSkipped)
{
    DistributorStandIn& d = inst.Distribuidor(QStringLiteral("2-3"));
    // Listed (the service lists by name) but not the file the client asks for.
    ASSERT_TRUE(QFile::rename(d.WebSync() + QStringLiteral("/Update2.zip"), d.WebSync() + QStringLiteral("/Update02.zip")));

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList());
    EXPECT_EQ(w->lActualizaciones->text(), QStringLiteral("Actualizaciones pendientes: 2 - 3"));
    EXPECT_EQ(inst.Aplicados(), QList<int>({3}));
}

TEST_F(SplashActualizacionTest, AnUnreachableWebServiceIsReportedAndStartUpGoesOn)
{
    inst.SinServicioWeb();
    QFile(inst.ArchivoUpdate()).open(QIODevice::WriteOnly);

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList({QStringLiteral("No se ha podido conectar con el servidor ")}));
    EXPECT_EQ(w->lActualizaciones->text(), QStringLiteral("Actualizaciones pendientes: Verificando"));
    EXPECT_TRUE(inst.Aplicados().isEmpty());
    EXPECT_FALSE(Existe(inst.ArchivoUpdate()));
}

TEST_F(SplashActualizacionTest, WithAutomaticUpdatesOffOnlyTheUpdateFileGoes)
{
    inst.Automatica(false);
    inst.SinServicioWeb();
    QFile(inst.ArchivoUpdate()).open(QIODevice::WriteOnly);

    auto w = ventanaDeInicio();
    w->Inicializar();

    EXPECT_EQ(inst.mensajes().Texts(), QStringList());
    EXPECT_EQ(w->lActualizaciones->text(), QStringLiteral("Actualizaciones pendientes: "));
    EXPECT_FALSE(Existe(inst.ArchivoUpdate()));
}

TEST(LineasDeTextoTest, CountsLinesAsAStringListDoes)
{
    struct Caso {
        QByteArray texto;
        int lineas;
    };
    const Caso casos[] = {
        {"", 0}, {"a", 1}, {"a\n", 1}, {"a\r\nb", 2}, {"a\rb\n", 2}, {"\n\n", 2}, {"a\n\nb\r\n", 3},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LineasDeTexto(c.texto), c.lineas) << c.texto.toStdString();
    EXPECT_EQ(MaximoProgresoScript(250), 200);
    EXPECT_EQ(MaximoProgresoScript(3), 2);
    EXPECT_EQ(MaximoProgresoScript(0), 0);
}

} // namespace
