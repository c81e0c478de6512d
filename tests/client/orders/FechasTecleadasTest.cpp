// Every date field of the order and quote windows takes a date typed over
// the one shown, and what was typed is what is stored or filtered on.

#include "ABMPedido.h"
#include "ABMPedidoCompleto.h"
#include "ABMPresupuesto.h"
#include "ABMPresupuestoCompleto.h"
#include "FListaPresupuestos.h"

#include "Application.h"
#include "Clock.h"
#include "IBDataSet.h"
#include "DateEdit.h"
#include "ListaAbierta.h"
#include "ModalMessageRecorder.h"
#include "OrdersFixture.h"
#include "PedidoPresupuesto.h"
#include "TecleoFecha.h"
#include "VentanasTest.h"
#include "dm_escritura.h"
#include "dm_lectura.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Seeds quotes 1 and 2 over the shared order fixture, collects exceptions reported to the
// application, and fixes the clock at 2024-03-07 10:00.
class FechasTecleadasTest : public ::testing::Test {
protected:
    FechasTecleadasTest()
    {
        // Quote 1 is dated 2024-03-05 and quote 2 today, 2024-03-07. Both generators are set to
        // 10, so rows created by the dialogs get ids past the seeded ones.
        db.exec(R"(
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (1, '00000001', 'Frenos', 'Juan', 'A', 0, '2024-03-05', 24.2);
INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, ESTADO, LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (2, '00000002', 'Motor', 'Ana', 'A', 0, '2024-03-07', 0);
INSERT INTO PRESUPUESTO_ARTICULO (ID_PRESUPUESTO_ARTICULO, ID_PRESUPUESTO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,
  PRECIO_FINAL, NOMBRE_ARTICULO) VALUES (1, 1, 1, 2, 10, 12.1, 'Filtro');
SET GENERATOR GEN_ID_PRESUPUESTO TO 10;
SET GENERATOR GEN_ID_PRESUPUESTO_ARTICULO TO 10;
)");
        // Exceptions the application would report are kept in errores instead, so a test can
        // assert that none occurred.
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
    }
    ~FechasTecleadasTest() override
    {
        LiberarPendientes();
        // The handler is removed first because it captures this, which is about to be destroyed.
        Application().SetOnException({});
        // The editor test starts the read transaction itself; it is rolled back here if it is
        // still open.
        if (dmlectura->IBTRead.InTransaction())
            dmlectura->IBTRead.Rollback();
    }

    // A missing field is a non-fatal failure that names it, and nullptr is returned.
    static QDateEdit* fecha(QWidget* w, const char* nombre)
    {
        auto* f = w->findChild<QDateEdit*>(QString::fromLatin1(nombre));
        EXPECT_NE(f, nullptr) << nombre;
        return f;
    }
    // Assumes every dialog has a bAceptar button; a missing one is dereferenced.
    static void aceptar(QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("bAceptar"))->click(); }

    // Builds "select CAMPO from TABLA where id_TABLA = ID". For ("pedido", 5, "FECHA_EMISION")
    // that is "select FECHA_EMISION from pedido where id_pedido = 5". Dates come back as ISO text
    // such as 2026-12-15.
    QString columna(const char* tabla, int id, const char* campo)
    {
        return db.catalog()
            .value(QStringLiteral("select %1 from %2 where id_%2 = %3")
                       .arg(QLatin1String(campo), QLatin1String(tabla))
                       .arg(id))
            .toString();
    }

    // Declared before db, so it is constructed first and destroyed last.
    FixedClock reloj{QDateTime(QDate(2024, 3, 7), QTime(10, 0))};
    OrdersFixture db;
    QStringList errores;
};

} // namespace

TEST_F(FechasTecleadasTest, TheNewOrderAndNewQuoteDialogsStoreTheTypedDates)
{
    // The callback is set up before ExecuteModal, since it is what types into the open dialog and
    // accepts it.
    CuandoSeAbra<TfrmABMPedido>([&](TfrmABMPedido* d) {
        // Bare digits "15122026" read as day, month and year, giving 2026-12-15.
        TeclearFecha(fecha(d, "dxdeFechaEmision"), QStringLiteral("15122026"));
        // Slashes and a two-digit year: "20/12/26" gives 2026-12-20.
        TeclearFecha(fecha(d, "dxdeFechaSolicitada"), QStringLiteral("20/12/26"));
        aceptar(d);
    });
    // The modal result is the new order's id, so a value of zero or less means nothing was saved.
    const int pedido = TfrmZaqDlgForm::ExecuteModal<TfrmABMPedido>(nullptr).toInt();
    ASSERT_GT(pedido, 0);
    EXPECT_EQ(columna("pedido", pedido, "FECHA_EMISION"), QStringLiteral("2026-12-15"));
    EXPECT_EQ(columna("pedido", pedido, "FECHA_SOLICITADA"), QStringLiteral("2026-12-20"));

    CuandoSeAbra<TfrmABMPresupuesto>([&](TfrmABMPresupuesto* d) {
        d->findChild<QLineEdit*>(QStringLiteral("dxeCliente"))->setText(QStringLiteral("Juan Pérez"));
        TeclearFecha(fecha(d, "dxdeFechaEmision"), QStringLiteral("15122026"));
        aceptar(d);
    });
    const int presupuesto = TfrmZaqDlgForm::ExecuteModal<TfrmABMPresupuesto>(nullptr).toInt();
    ASSERT_GT(presupuesto, 0);
    EXPECT_EQ(columna("presupuesto", presupuesto, "FECHA_EMISION"), QStringLiteral("2026-12-15"));
    // Neither dialog may show a message box along the way.
    EXPECT_TRUE(db.messages().Shown().empty());
}

TEST_F(FechasTecleadasTest, TheOrderAndQuoteEditorsStoreTheTypedDates)
{
    dmlectura->IBTRead.StartTransaction();
    CuandoSeAbra<TfrmABMPedidoCompleto>([&](TfrmABMPedidoCompleto* d) {
        TeclearFecha(fecha(d, "dxdbdeFechaEmision"), QStringLiteral("15122026"));
        // Day and month only: "1/2" is stored as 2024-02-01.
        TeclearFecha(fecha(d, "dxdbdeFechaSolicitud"), QStringLiteral("1/2"));
        aceptar(d);
    });
    // Modificar returns the id of the record edited, here order 1.
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Modificar<TfrmABMPedidoCompleto>(nullptr, &dmescritura->ibPedido,
                                                                    QStringLiteral("Id_Pedido"), 1),
              1);
    EXPECT_EQ(columna("pedido", 1, "FECHA_EMISION"), QStringLiteral("2026-12-15"));
    EXPECT_EQ(columna("pedido", 1, "FECHA_SOLICITADA"), QStringLiteral("2024-02-01"));

    CuandoSeAbra<TfrmABMPresupuestoCompleto>([&](TfrmABMPresupuestoCompleto* d) {
        // Dashes as separators: "15-12-2026" gives 2026-12-15.
        TeclearFecha(fecha(d, "dxdbdeFechaEmision"), QStringLiteral("15-12-2026"));
        aceptar(d);
    });
    EXPECT_EQ(TfrmZaqDlgABMDSForm::Modificar<TfrmABMPresupuestoCompleto>(nullptr, &dmescritura->ibPresupuesto,
                                                                        QStringLiteral("Id_Presupuesto"), 1),
              1);
    EXPECT_EQ(columna("presupuesto", 1, "FECHA_EMISION"), QStringLiteral("2026-12-15"));
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FechasTecleadasTest, TheQuoteListFiltersOnTheTypedIssueDate)
{
    TListaAbierta<TfrmListadoPresupuestos> lista;
    // The filter box is ticked first; the date typed is only used while it is ticked.
    lista.hijo<QCheckBox>("dxchbFechaEmision")->click();
    TeclearFecha(fecha(&*lista, "dxdeFechaEmision"), QStringLiteral("05032024"));
    lista.accion("acRefrescar").trigger();
    // 05032024 is 2024-03-05, which only quote 1 has.
    EXPECT_EQ(lista.ids(), QList<int>({1}));
}

// The layouts of both programs: what each holds, by file name.
static std::vector<std::pair<QString, QByteArray>> Formularios()
{
    // Reads every .ui file in the forms directory. A file that fails to open is a failure but is
    // still listed, with empty text.
    std::vector<std::pair<QString, QByteArray>> r;
    const QDir formularios(QStringLiteral(ARV_FORMS_DIR));
    for (const QString& nombre : formularios.entryList({QStringLiteral("*.ui")}, QDir::Files)) {
        QFile archivo(formularios.filePath(nombre));
        EXPECT_TRUE(archivo.open(QIODevice::ReadOnly)) << nombre.toStdString();
        r.emplace_back(nombre, archivo.readAll());
    }
    // An empty directory fails, so the layout checks cannot pass vacuously.
    EXPECT_FALSE(r.empty());
    return r;
}

// Every layout of both programs gives its date fields the typing date editor.
TEST(FechasDeLasVentanas, NoLayoutUsesAPlainDateEditor)
{
    for (const auto& [nombre, texto] : Formularios()) {
        // A plain text search of the layout XML for the widget's class attribute.
        EXPECT_FALSE(texto.contains("class=\"QDateEdit\"")) << nombre.toStdString();
        EXPECT_FALSE(texto.contains("class=\"QDateTimeEdit\"")) << nombre.toStdString();
    }
}

// Every number field of both programs' layouts is the program's number
// field, which reads a number as the order's lines do; Qt's spin boxes read
// '.' as a thousands separator under the program's locale.
TEST(NumerosDeLasVentanas, NoLayoutUsesASpinBox)
{
    for (const auto& [nombre, texto] : Formularios()) {
        EXPECT_FALSE(texto.contains("class=\"QSpinBox\"")) << nombre.toStdString();
        EXPECT_FALSE(texto.contains("class=\"QDoubleSpinBox\"")) << nombre.toStdString();
        // Also catches custom widgets that the layout declares as extending QDoubleSpinBox.
        EXPECT_FALSE(texto.contains("<extends>QDoubleSpinBox</extends>")) << nombre.toStdString();
    }
}

// An issue date earlier than today is told once the focus has left it; the
// window closed while that box is up (deleted, as a window the program ends)
// leaves nothing to give the focus back to.
TEST(FechaDeEmision, AnEarlierDateIsToldAndAWindowGoneMeanwhileIsNotTouched)
{
    // Today is 2024-03-07 and the field holds 2024-03-06, one day earlier, so the warning is due.
    FixedClock reloj(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    ModalMessageRecorder cajas;
    // The QPointer turns null once the window is deleted, which lets the last check tell a deleted
    // window from a hidden one.
    QPointer<QWidget> ventana = new QWidget;
    // With this attribute, close() deletes the window instead of hiding it.
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    // Parented to the window, so it is deleted together with it.
    auto* fecha = new TDateEdit(ventana);
    fecha->setDate(QDate(2024, 3, 6));
    ventana->show();
    QApplication::setActiveWindow(ventana);
    // Closes the window while the warning is up, so ControlarFechaEmision returns to a window that
    // no longer exists.
    cajas.WhileShown([&] { ventana->close(); });
    ControlarFechaEmision(fecha);
    EXPECT_EQ(cajas.Texts(), QStringList{QStringLiteral("La fecha seleccionada es anterior a la actual.")});
    EXPECT_TRUE(ventana.isNull());
}
