// The order and quote editors at the size they open with, on a 1600 x 1000
// and on a 1366 x 768 screen: every column of the lines in sight with its
// caption and values whole, the article's name taking what is left.

#include "ABMPedidoCompleto.h"
#include "ABMPresupuestoCompleto.h"
#include "FListaPedidos.h"
#include "FListaPresupuestos.h"

#include "Application.h"
#include "ColumnasALaVista.h"
#include "DataGrid.h"
#include "IBDataSet.h"
#include "OrdersFixture.h"
#include "VentanasTest.h"
#include "dm_escritura.h"
#include "dm_lectura.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace {

class PantallasComprobantesTest : public ::testing::TestWithParam<const char*> {
protected:
    PantallasComprobantesTest()
    {
        // Lines with long names and amounts in the hundreds of thousands;
        // the order shows its discount and observation columns too.
        db.exec(R"(
UPDATE CONFIGURACION SET PROPIETARIO = 'V';
UPDATE PEDIDO_ARTICULO SET NOMBRE_ARTICULO = 'FILTRO DE ACEITE DE ROSCA LARGA PARA MOTORES DIESEL DE CUATRO CILINDROS',
  PRECIO_NETO = 734567.89, PRECIO_FINAL = 888827.15, CANTIDAD = 12, TIPO_FACTURACION = 'Entrega urgente' WHERE ID_PEDIDO_ARTICULO = 1;
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (1, '00000001', 'Frenos', 'Juan', 'A', 0, '2024-03-05', 0);
INSERT INTO PRESUPUESTO_ARTICULO (ID_PRESUPUESTO_ARTICULO, ID_PRESUPUESTO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,
  PRECIO_FINAL, NOMBRE_ARTICULO) VALUES (1, 1, 1, 12, 734567.8912, 888827.1483,
  'FILTRO DE ACEITE DE ROSCA LARGA PARA MOTORES DIESEL DE CUATRO CILINDROS');
)");
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
        dmlectura->IBTRead.StartTransaction();
        pantalla = Pantalla(GetParam());
        duenio.setScreen(pantalla);
        duenio.setGeometry(pantalla->availableGeometry().adjusted(200, 200, -200, -200));
        duenio.show();
    }
    ~PantallasComprobantesTest() override
    {
        LiberarPendientes();
        Application().SetOnException({});
        if (dmlectura->IBTRead.InTransaction())
            dmlectura->IBTRead.Rollback();
    }

    // The editor lies on its screen and shows every column of its lines.
    void Verificar(QWidget* w)
    {
        for (int i = 0; i < 3; ++i)
            Procesar();
        EXPECT_EQ(w->screen(), pantalla);
        EXPECT_TRUE(pantalla->availableGeometry().contains(w->frameGeometry()));
        ColumnasALaVista(w->findChild<TDataGrid*>(QStringLiteral("cxGrid1")));
        visto = true;
    }

    OrdersFixture db;
    QStringList errores;
    QScreen* pantalla = nullptr;
    QWidget duenio;
    bool visto = false;
};

TEST_P(PantallasComprobantesTest, TheOrderEditorShowsEveryColumnOfItsLines)
{
    CuandoSeAbra<TfrmABMPedidoCompleto>([this](TfrmABMPedidoCompleto* d) { Verificar(d); });
    TfrmZaqDlgABMDSForm::Visualizar<TfrmABMPedidoCompleto>(&duenio, &dmescritura->ibPedido, 1);
    EXPECT_TRUE(visto);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_P(PantallasComprobantesTest, TheQuoteEditorShowsEveryColumnOfItsLines)
{
    CuandoSeAbra<TfrmABMPresupuestoCompleto>([this](TfrmABMPresupuestoCompleto* d) { Verificar(d); });
    TfrmZaqDlgABMDSForm::Visualizar<TfrmABMPresupuestoCompleto>(&duenio, &dmescritura->ibPresupuesto, 1);
    EXPECT_TRUE(visto);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

// The order and quote lists: every column in sight, a total of tens of
// millions whole.
TEST_P(PantallasComprobantesTest, TheListsShowWholeTotals)
{
    db.exec("UPDATE PEDIDO SET TOTAL_FINAL = 13057847.85, NOMBRE = 'Reposicion mensual de filtros y pastillas';"
            "UPDATE PRESUPUESTO SET TOTAL_FINAL = 13057847.85, CLIENTE = 'Transportes del Sur S.R.L.';");
    dmlectura->IBTRead.Rollback();  // the lists start their own
    CuandoSeAbra<TfrmListadoPedidos>([this](TfrmListadoPedidos* w) { Verificar(w); });
    TfrmZaqForm::ExecuteModal<TfrmListadoPedidos>(&duenio);
    EXPECT_TRUE(visto);
    visto = false;
    CuandoSeAbra<TfrmListadoPresupuestos>([this](TfrmListadoPresupuestos* w) { Verificar(w); });
    TfrmZaqForm::ExecuteModal<TfrmListadoPresupuestos>(&duenio);
    EXPECT_TRUE(visto);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

// Every text column holding the longest text it takes: the customer (200
// characters) and the names keep their widths and are cut short; the
// numbers, dates and totals show whole, the lines' amounts too.
TEST_P(PantallasComprobantesTest, TheLongestTextsLeaveNumbersDatesAndTotalsWhole)
{
    const QString cliente = QStringLiteral("Transportes y Logistica del Sur ") + QString(168, QLatin1Char('W'));
    const QString nombre = QString(50, QLatin1Char('M'));
    db.exec(QStringLiteral("UPDATE PEDIDO SET NUMERO = '9999999999999', NOMBRE = '%2', TOTAL_FINAL = 84208154.2;"
                           "UPDATE PRESUPUESTO SET NUMERO = '9999999999999', NOMBRE = '%2', CLIENTE = '%1',"
                           " DIRECCION = '%1', TELEFONO = '%1', TOTAL_FINAL = 84208154.2;"
                           "UPDATE PEDIDO_ARTICULO SET CANTIDAD = 100000, PRECIO_NETO = 842081.542, PRECIO_FINAL = 842081.542,"
                           " TIPO_FACTURACION = '%3' WHERE ID_PEDIDO_ARTICULO = 1;")
                .arg(cliente, nombre, QString(100, QLatin1Char('W')))
                .toLatin1());
    dmlectura->IBTRead.Rollback();  // the lists start their own
    CuandoSeAbra<TfrmListadoPresupuestos>([&](TfrmListadoPresupuestos* w) {
        Verificar(w);
        auto* g = w->findChild<TDataGrid*>(QStringLiteral("cxGrid1"));
        EXPECT_EQ(g->columnWidth(g->Model()->ColumnOfField(QStringLiteral("CLIENTE"))), 150);
    });
    TfrmZaqForm::ExecuteModal<TfrmListadoPresupuestos>(&duenio);
    EXPECT_TRUE(visto);
    visto = false;
    CuandoSeAbra<TfrmListadoPedidos>([this](TfrmListadoPedidos* w) { Verificar(w); });
    TfrmZaqForm::ExecuteModal<TfrmListadoPedidos>(&duenio);
    EXPECT_TRUE(visto);
    visto = false;
    dmlectura->IBTRead.StartTransaction();
    CuandoSeAbra<TfrmABMPedidoCompleto>([this](TfrmABMPedidoCompleto* d) { Verificar(d); });
    TfrmZaqDlgABMDSForm::Visualizar<TfrmABMPedidoCompleto>(&duenio, &dmescritura->ibPedido, 1);
    EXPECT_TRUE(visto);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pantallas, PantallasComprobantesTest, ::testing::Values("1600x1000", "1366x768"));

} // namespace
