// The catalog list base (banner, Esc, minimise, header) and the catalog edit
// dialog's insert.

#include "BannerView.h"
#include "ClientFixture.h"
#include "FzaqDlgABMSIBFormCatalogo.h"
#include "FzaqListIBQueryABMFormCatalogo.h"
#include "VentanasTest.h"

#include "Clases.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include "Application.h"
#include "ZaqBitBtn.h"
#include "Exception.h"
#include "IBDataSet.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Tests the catalog list base form and the catalog add dialog against the ClientFixture database.
// TListaPrueba is the smallest list, reading the configuracion row. banner() sets
// configuracion.url_banner before each opening, and the fixture's TBannerGrabador captures what
// the list navigates to. TPedidoPrueba appends each hook it runs to pasos, which the insert test
// reads to learn which hooks ran and in what order. Exceptions reported to the application hook
// are gathered in errores. pasos is shared by the hooks and the tests and is cleared in SetUp.
QStringList pasos;

// The smallest catalog list: the configuration row.
class TListaPrueba : public TfrmZaqListIBQueryABMFormCatalogo {
public:
    using TfrmZaqListIBQueryABMFormCatalogo::TfrmZaqListIBQueryABMFormCatalogo;

protected:
    void InicializarForm() override
    {
        // Database and read transaction are set before the base InicializarForm runs. The
        // null-banner test later checks that this same transaction is no longer active.
        Qry->SetDatabase(&dmprincipal->BaseDeDatos());
        Qry->SetTransaction(&dmlectura->IBTRead);
        TfrmZaqListIBQueryABMFormCatalogo::InicializarForm();
    }
    void ArmarSelect() override { AgregarSQL(QStringLiteral("select id_empresa from configuracion")); }
};

class TPedidoPrueba : public TfrmZaqDlgABMDSIBFormCatalogo {
public:
    using TfrmZaqDlgABMDSIBFormCatalogo::TfrmZaqDlgABMDSIBFormCatalogo;
    // When true, DespuesDeAgregar throws after the header is posted, to exercise the failing
    // insert.
    bool fallar = false;
    // Exposes the protected accept button so the test can click it.
    QPushButton* Aceptar() { return bAceptar; }

protected:
    // These three hooks only record themselves. The insert test expects pasos to hold nothing but
    // the DespuesDeAgregar entry, so none of them may run on that path.
    void Guardar() override { pasos << QStringLiteral("Guardar"); }
    void AntesDeInsertar() override { pasos << QStringLiteral("AntesDeInsertar"); }
    void DespuesDeInsertar() override { pasos << QStringLiteral("DespuesDeInsertar"); }
    void DespuesDeAgregar() override
    {
        // The header is posted, its key known, nothing committed yet.
        pasos << QStringLiteral("DespuesDeAgregar clave=%1 resultado=%2")
                     .arg(FDataSet->FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger())
                     .arg(FValorRetorno.toInt());
        // The test expects this message in errores, the dialog still open after Aceptar, and no
        // pedido saved.
        if (fallar)
            throw Exception(QStringLiteral("Falló el renglón"));
    }
};

class BasesCatalogoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx = std::make_unique<ClientFixture>();
        pasos.clear();
        // Collects exception messages raised through the application, so tests can assert on them.
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
    }
    void TearDown() override
    {
        // Pending forms are freed first, while the exception hook and the fixture's database still
        // exist.
        LiberarPendientes();
        Application().SetOnException({});
        fx.reset();
    }
    // A nullopt writes SQL NULL. A value is placed between quotes exactly as given, so it must
    // contain no single quote.
    void banner(const std::optional<QString>& url)
    {
        fx->catalog().exec(url ? "update configuracion set url_banner = '" + url->toUtf8() + "';"
                               : QByteArray("update configuracion set url_banner = null;"));
    }

    std::unique_ptr<ClientFixture> fx;
    // Lives for the whole test, so every list opened in it is recorded.
    TBannerGrabador banners;
    QStringList errores;
};

} // namespace

TEST_F(BasesCatalogoTest, TheListShowsTheBannerOnlyForAWebAddress)
{
    // An empty address opens the list with no banner, unlike the NULL address in the next test.
    const std::vector<std::pair<QString, QStringList>> casos = {
        {"http://www.kvz.com.ar/banner", {"http://www.kvz.com.ar/banner"}},
        {"https://kvz.com.ar/b?c=1", {"https://kvz.com.ar/b?c=1"}},
        {"", {}},
        {"about:blank", {}},
        {"file:///etc/passwd", {}},
    };
    for (const auto& [url, esperadas] : casos) {
        SCOPED_TRACE(url.toStdString());
        banner(url);
        // Cleared per case so only this opening's navigation is compared.
        banners.navegaciones.clear();
        bool abierta = false;
        // abierta proves the list really opened even in the cases where no banner is shown.
        CuandoSeAbra<TListaPrueba>([&](TListaPrueba*) { abierta = true; });
        TfrmZaqForm::ExecuteModal<TListaPrueba>(nullptr);
        EXPECT_TRUE(abierta);
        EXPECT_EQ(banners.navegaciones, esperadas);
        // Frees the closed list before the next case opens another.
        LiberarPendientes();
    }
    EXPECT_TRUE(fx->messages().Shown().empty());
}

TEST_F(BasesCatalogoTest, ANullBannerAddressStopsTheListFromOpening)
{
    banner(std::nullopt);
    // Unlike an empty address, NULL aborts the opening with EAbort after a single message.
    EXPECT_THROW(TfrmZaqForm::ExecuteModal<TListaPrueba>(nullptr), EAbort);
    EXPECT_EQ(fx->messages().Texts(), QStringList{QStringLiteral("Configuración de sistema incompleta.")});
    // The transaction the list started is not left running.
    EXPECT_FALSE(dmlectura->IBTRead.InTransaction());
}

TEST_F(BasesCatalogoTest, TheListClosesWithEscAndMinimisesTheWholeApplication)
{
    // QString() goes through the optional's value branch, so url_banner becomes an empty string,
    // not NULL.
    banner(QString());
    QWidget otra;
    otra.setWindowTitle(QStringLiteral("otra ventana"));
    otra.show();
    bool cabecera = false, navegacionOculta = false, otraMinimizada = false, cerradaConEsc = false;
    QString estado;
    QSize minimo;
    CuandoSeAbra<TListaPrueba>([&](TListaPrueba* l) {
        auto* logo = l->findChild<QLabel*>(QStringLiteral("iLogo"));
        cabecera = logo && !logo->pixmap().isNull() && l->findChild<QFrame*>(QStringLiteral("pBrowser"));
        navegacionOculta = !l->findChild<QAction*>(QStringLiteral("AcPrimero"))->isVisible()
            && !l->findChild<QAction*>(QStringLiteral("AcUltimo"))->isVisible();
        estado = l->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->findChild<QLabel*>()->text();
        minimo = l->minimumSize();
        // Minimising the list is expected to minimise the other top-level window too.
        l->showMinimized();
        otraMinimizada = otra.isMinimized();
        l->showNormal();
        l->activateWindow();
        // Procesar lets the Esc key event be handled before the modal state is read.
        QTest::keyClick(l, Qt::Key_Escape);
        Procesar();
        cerradaConEsc = !l->EnEjecucionModal();
    });
    TfrmZaqForm::ExecuteModal<TListaPrueba>(nullptr);
    EXPECT_TRUE(cabecera);
    EXPECT_TRUE(navegacionOculta);
    EXPECT_EQ(estado, QStringLiteral("Esc. para salir"));
    EXPECT_EQ(minimo, QSize(852, 411));
    EXPECT_TRUE(otraMinimizada);
    EXPECT_TRUE(cerradaConEsc);
}

TEST_F(BasesCatalogoTest, InsertHandsBackTheKeyOnlyAfterTheLinesAndTheCommit)
{
    // Runs once with every step succeeding and once with DespuesDeAgregar throwing.
    for (const bool fallar : {false, true}) {
        SCOPED_TRACE(fallar ? "DespuesDeAgregar fails" : "all steps succeed");
        pasos.clear();
        errores.clear();
        // An empty pedido table lets the row count show exactly what this insert saved.
        fx->catalog().exec("delete from pedido;");
        bool abiertoTrasAceptar = false;
        CuandoSeAbra<TPedidoPrueba>([&](TPedidoPrueba* d) {
            d->fallar = fallar;
            TDataSet* ds = d->DataSet();
            ds->FieldByName(QStringLiteral("NUMERO")).SetAsString(QStringLiteral("00000001"));
            ds->FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("Pedido Nº 00000001"));
            d->Aceptar()->click();
            Procesar();
            abiertoTrasAceptar = d->EnEjecucionModal();
        });
        const int resultado = TfrmZaqDlgABMDSForm::Agregar<TPedidoPrueba>(nullptr, &dmescritura->ibPedido,
                                                                         QStringLiteral("ID_PEDIDO"));
        const int guardados = fx->catalog().value(QStringLiteral("select count(*) from pedido")).toInt();
        ASSERT_FALSE(pasos.isEmpty());
        EXPECT_TRUE(pasos[0].startsWith(QStringLiteral("DespuesDeAgregar clave=")));
        // When DespuesDeAgregar runs, FValorRetorno is still -1. The key is only handed back after
        // the lines and the commit succeed.
        EXPECT_TRUE(pasos[0].endsWith(QStringLiteral("resultado=-1"))) << pasos[0].toStdString();
        EXPECT_EQ(pasos.size(), 1) << pasos.join('|').toStdString();
        if (!fallar) {
            EXPECT_FALSE(abiertoTrasAceptar);
            EXPECT_EQ(guardados, 1);
            EXPECT_EQ(resultado, fx->catalog().value(QStringLiteral("select max(id_pedido) from pedido")).toInt());
            EXPECT_TRUE(errores.isEmpty());
        } else {
            EXPECT_TRUE(abiertoTrasAceptar);
            // A failing step leaves the caller with -1 and no saved row, even though the header
            // had been posted with a key.
            EXPECT_EQ(resultado, -1);
            EXPECT_EQ(guardados, 0);
            EXPECT_EQ(errores, QStringList{QStringLiteral("Falló el renglón")});
        }
        // Both paths must leave the write transaction finished.
        EXPECT_FALSE(dmescritura->IBTWrite.InTransaction());
        LiberarPendientes();
    }
}
