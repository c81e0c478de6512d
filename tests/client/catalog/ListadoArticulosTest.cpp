#include "AgrupacionArticulos.h"
#include "AgrupacionReferencia.h"
#include "Application.h"
#include "BannerView.h"
#include "ArticleCatalogFixture.h"
#include "CatalogoDemo.h"
#include "XlsLeido.h"
#include "ClientFixture.h"
#include "Clock.h"
#include "DataGrid.h"
#include "ExportacionListado.h"
#include "FileChooser.h"
#include "FrameRubro.h"
#include "GuardedApplication.h"
#include "IBQuery.h"
#include "ListadoArticulos.h"
#include "SeleccionarRubro.h"

#include <QTreeWidget>
#include "VentanasCliente.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QProcess>
#include <QTest>
#include <QTextEdit>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class ListadoArticulosTest : public ::testing::Test {
protected:

    void SetUp() override
    {
        imagenes = std::make_unique<TempDir>();
        cliente = std::make_unique<ClientFixture>("[IMAGENES]\nUBICACION=" + imagenes->path().toLocal8Bit() + "/\n");
        cliente->catalog().exec(ArticleCatalogScript());
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application().SetOnException({});
        cliente.reset();
    }

    // Opens the list in a mode, runs `paso` on it while it is open, then
    // closes it.
    void Abrir(int modo, const std::function<void(TfrmListadoArticulos*)>& paso)
    {
        QTimer::singleShot(0, qApp, [&] {
            TfrmListadoArticulos* w = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TfrmListadoArticulos*>(t); f && f->isVisible())
                    w = f;
            if (w) {
                paso(w);
                w->close();
            } else {
                ADD_FAILURE() << "the list did not open";
            }
        });
        TfrmListadoArticulos::ExecuteModal(nullptr, modo);
    }

    template <class T>
    static T* Hijo(QWidget* w, const char* nombre)
    {
        T* h = w->findChild<T*>(QLatin1String(nombre));
        EXPECT_TRUE(h) << nombre;
        return h;
    }
    static QList<int> Ids(TfrmListadoArticulos* w)
    {
        TDataSet* ds = w->DataSetGrilla();
        QList<int> ids;
        if (!ds->Active())
            return ids;
        ds->FetchAll();
        for (int r = 0; r < ds->RecordCount(); ++r)
            ids << ds->RowValue(r, ds->FieldByName(QStringLiteral("ID_ARTICULO")).Index()).toInt();
        return ids;
    }
    static void Enter(QWidget* control)
    {
        control->window()->activateWindow();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
    }

    // Opens 70,000 generated rows (ID_ARTICULO 1 to 70000, CODIGO "A1" to
    // "A70000"), more than one sheet holds, on a transaction it starts.
    static void SetentaMilFilas(TIBTransaction& tr, TIBQuery& q)
    {
        tr.StartTransaction();
        q.SetTransaction(&tr);
        q.SetSQL(QStringLiteral("with recursive s(n) as (select 0 from rdb$database union all select n + 1 from s where n < 999)"
                                " select cast(a.n * 1000 + b.n + 1 as integer) as id_articulo,"
                                " 'A' || (a.n * 1000 + b.n + 1) as codigo from s a cross join s b where a.n < 70 order by 1"));
        q.Open();
    }

    std::unique_ptr<TempDir> imagenes;
    std::unique_ptr<ClientFixture> cliente;
    QStringList errores;
};

TEST_F(ListadoArticulosTest, ModesCheckTheirFilterBeforeTheFirstRefresh)
{
    FixedClock reloj(QDateTime(QDate(2024, 3, 12), QTime(10, 0)));
    struct Caso {
        int modo;
        QList<int> ids;
        bool oferta, novedad;
    };
    for (const Caso& c : {Caso{0, {3, 1, 2, 6}, false, false}, Caso{1, {1}, true, false}, Caso{2, {2}, false, true}}) {
        SCOPED_TRACE(c.modo);
        Abrir(c.modo, [&](TfrmListadoArticulos* w) {
            // The grid fetches what it can show by itself.
            QCoreApplication::processEvents();
            EXPECT_EQ(Hijo<TDataGrid>(w, "cxGrid1")->model()->rowCount(), c.ids.size());
            EXPECT_EQ(Ids(w), c.ids);
            EXPECT_EQ(Hijo<QCheckBox>(w, "chbOferta")->isChecked(), c.oferta);
            EXPECT_EQ(Hijo<QCheckBox>(w, "chbNovedad")->isChecked(), c.novedad);
            if (c.novedad) {
                EXPECT_EQ(Hijo<QDateEdit>(w, "deNovedadDesde")->date(), QDate(2024, 3, 5));
                EXPECT_EQ(Hijo<QDateEdit>(w, "deNovedadHasta")->date(), QDate(2024, 3, 12));
            }
        });
    }
    EXPECT_TRUE(cliente->messages().Texts().isEmpty()) << cliente->messages().Texts().join('|').toStdString();
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

TEST_F(ListadoArticulosTest, ACatalogListWithItsHeaderAndBottomBanner)
{
    TBannerGrabador banners;
    cliente->catalog().exec("update configuracion set url_banner = 'http://www.kvz.com.ar/banner.php';");
    bool abierta = false, navegacion = false, cerradaConEsc = false;
    QString estado;
    Abrir(0, [&](TfrmListadoArticulos* w) {
        abierta = true;
        EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("iLogo")));
        EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("WebBrowser1")));
        estado = w->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->findChild<QLabel*>()->text();
        // This list keeps the record navigation that other catalog lists hide.
        navegacion = w->findChild<QAction*>(QStringLiteral("AcSiguiente"))->isVisible()
            && !w->findChild<QAction*>(QStringLiteral("acNuevo"))->isVisible();
        w->activateWindow();
        QTest::keyClick(w, Qt::Key_Escape);
        QCoreApplication::processEvents();
        cerradaConEsc = !w->isVisible();
    });
    EXPECT_TRUE(abierta);
    EXPECT_TRUE(navegacion);
    EXPECT_TRUE(cerradaConEsc);
    EXPECT_EQ(estado, QStringLiteral("Esc. para salir"));
    // The header's banner shows the address as stored, the one at the bottom
    // asks for "orden=1".
    EXPECT_EQ(banners.creados, 2);
    EXPECT_EQ(banners.navegaciones, (QStringList{QStringLiteral("http://www.kvz.com.ar/banner.php"),
                                                 QStringLiteral("http://www.kvz.com.ar/banner.php?orden=1")}));
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

TEST_F(ListadoArticulosTest, FilterBoxesAndKeys)
{
    Abrir(1, [&](TfrmListadoArticulos* w) {
        auto* contencion = Hijo<QCheckBox>(w, "dxchbContencion");
        auto* buscar = Hijo<QCheckBox>(w, "chbSeleccionMultiple");
        auto* alternativa = Hijo<QCheckBox>(w, "chbBusquedaAlt");
        alternativa->setChecked(true);
        EXPECT_FALSE(buscar->isHidden());
        contencion->setChecked(true);
        buscar->setChecked(true);
        EXPECT_FALSE(contencion->isChecked());
        contencion->setChecked(true);
        EXPECT_FALSE(buscar->isChecked());
        alternativa->setChecked(false);
        EXPECT_TRUE(buscar->isHidden());
        EXPECT_FALSE(buscar->isChecked());

        // "Quitar Filtros" unchecks the mode's box; the next refresh lists all.
        w->findChild<QAction*>(QStringLiteral("AcQuitarFiltros"))->trigger();
        EXPECT_FALSE(Hijo<QCheckBox>(w, "chbOferta")->isChecked());
        EXPECT_FALSE(contencion->isChecked());
        EXPECT_EQ(Ids(w), (QList<int>{1}));  // not refreshed yet

        // Enter in the code box refreshes with it.
        Hijo<QCheckBox>(w, "dxchbCodigo")->setChecked(true);
        Hijo<QLineEdit>(w, "dxeCodigo")->setText(QStringLiteral("pf-"));
        Enter(Hijo<QLineEdit>(w, "dxeCodigo"));
        EXPECT_EQ(Ids(w), (QList<int>{2}));
        Hijo<QCheckBox>(w, "dxchbCodigo")->setChecked(false);

        // Enter in the technical description refreshes and leaves a line break.
        Hijo<QCheckBox>(w, "dxchbDescripcion")->setChecked(true);
        auto* memo = Hijo<QPlainTextEdit>(w, "mDescripcion");
        memo->setPlainText(QStringLiteral("rosca"));
        memo->moveCursor(QTextCursor::End);
        Enter(memo);
        EXPECT_EQ(Ids(w), (QList<int>{1}));
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("rosca\n"));
        Hijo<QCheckBox>(w, "dxchbDescripcion")->setChecked(false);

        // The vehicle brand box: checking it fills the brand and the list
        // repeats the article once per application of that brand.
        Hijo<QCheckBox>(w, "dxchbMV")->setChecked(true);
        auto* marcas = Hijo<QComboBox>(w, "dxlckbMarcaVehiculo");
        EXPECT_EQ(marcas->currentText(), QStringLiteral("FIAT"));
        marcas->setCurrentIndex(marcas->findText(QStringLiteral("FORD")));
        Enter(marcas);
        EXPECT_EQ(Ids(w), (QList<int>{1, 1}));
        // Moving down keeps the row position, and the panes follow it.
        w->DataSetGrilla()->Last();
        w->ActualizarPaneles();
        EXPECT_EQ(Hijo<QPlainTextEdit>(w, "dxmDescripcion")->toPlainText(), QStringLiteral("FORD KA FILTRO ACEITE"));
        EXPECT_EQ(Hijo<TDataGrid>(w, "cxGrid2")->Model()->rowCount(), 2);  // FORD applications only
        w->findChild<QAction*>(QStringLiteral("acRefrescar"))->trigger();
        EXPECT_EQ(w->DataSetGrilla()->RecNo(), 2);

        // "Buscar" entries are kept while the window lives.
        alternativa->setChecked(true);
        buscar->setChecked(true);
        auto* entrada = Hijo<QLineEdit>(w, "eSeleccionMultiple");
        entrada->setText(QStringLiteral("aceite palio"));
        Enter(entrada);
        entrada->setText(QStringLiteral("FRAM"));
        Enter(entrada);
        EXPECT_EQ(w->ListaContencion(), (QStringList{"aceite palio", "FRAM"}));
        EXPECT_EQ(Hijo<QLineEdit>(w, "eContencionPalabras")->text(), QStringLiteral("\"aceite palio\",FRAM"));
        w->findChild<QAction*>(QStringLiteral("AcQuitarFiltros"))->trigger();
        EXPECT_EQ(w->ListaContencion().size(), 2);
    });
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

TEST_F(ListadoArticulosTest, CategoryBoxOpensThePickerAtOnce)
{
    bool abierto = false;
    Abrir(0, [&](TfrmListadoArticulos* w) {
        auto* frame = w->findChild<TfrmeRubro*>(QStringLiteral("frmeRubro"));
        // Closes the picker once it shows (it opens from a posted F3 key).
        QTimer sondeo;
        sondeo.setInterval(5);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<TfrmSeleccionarRubro*>(t); p && p->isVisible() && !abierto) {
                    abierto = true;
                    p->Arbol()->setFocus();
                    QTest::keyClick(p->Arbol(), Qt::Key_Escape);
                }
        });
        sondeo.start();
        frame->chbRubro->setChecked(true);
        for (int i = 0; i < 50 && !abierto; ++i)
            QTest::qWait(10);
        sondeo.stop();
    });
    EXPECT_TRUE(abierto);
}

TEST_F(ListadoArticulosTest, PanesFollowTheCurrentArticle)
{
    // a.jpg is a picture, b.jpg is not: its card stays empty, without a message.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(imagenes->file(QStringLiteral("a.jpg"))));
    imagenes->write(QStringLiteral("b.jpg"), "no es una imagen");

    Abrir(0, [&](TfrmListadoArticulos* w) {
        TDataSet* ds = w->DataSetGrilla();
        ASSERT_TRUE(ds->Locate(QStringLiteral("ID_ARTICULO"), 1));
        w->ActualizarPaneles();
        auto* cards = Hijo<QListWidget>(w, "cxGridImagenes");
        ASSERT_EQ(cards->count(), 2);
        EXPECT_EQ(cards->item(0)->data(Qt::UserRole).toString(), QStringLiteral("a.jpg"));
        EXPECT_FALSE(cards->item(0)->icon().isNull());
        EXPECT_TRUE(cards->item(1)->icon().isNull());
        EXPECT_EQ(Hijo<TDataGrid>(w, "cxGrid2")->Model()->rowCount(), 3);
        EXPECT_EQ(Hijo<QTextEdit>(w, "reDescripcion")->toPlainText(), QStringLiteral("ROSCA 3/4 alta presion"));

        ASSERT_TRUE(ds->Locate(QStringLiteral("ID_ARTICULO"), 2));
        w->ActualizarPaneles();
        auto* texto = Hijo<QTextEdit>(w, "reDescripcion");
        EXPECT_EQ(texto->toPlainText(), QStringLiteral("Ceramica\nNuevo compuesto"));
        QTextCursor c(texto->document());
        c.setPosition(12);  // inside the news text
        EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
        EXPECT_TRUE(c.charFormat().fontItalic());
        EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
        EXPECT_EQ(cards->count(), 0);
        EXPECT_TRUE(Hijo<QLabel>(w, "lSinImagen")->isVisibleTo(w));
        EXPECT_EQ(Hijo<TDataGrid>(w, "cxGrid2")->Model()->rowCount(), 1);

        // The descriptions are read for the row the pane shows, not with the
        // rows: a row without them, then back to the first one.
        auto* qry = qobject_cast<TIBQuery*>(ds);
        ASSERT_TRUE(qry);
        EXPECT_TRUE(qry->LazyBlobs());
        ASSERT_TRUE(ds->Locate(QStringLiteral("ID_ARTICULO"), 3));
        w->ActualizarPaneles();
        EXPECT_EQ(texto->toPlainText(), QString());
        ds->Last();
        ds->First();
        ASSERT_TRUE(ds->Locate(QStringLiteral("ID_ARTICULO"), 1));
        w->ActualizarPaneles();
        EXPECT_EQ(texto->toPlainText(), QStringLiteral("ROSCA 3/4 alta presion"));
    });
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
    EXPECT_TRUE(cliente->messages().Texts().isEmpty()) << cliente->messages().Texts().join('|').toStdString();
}

// The list shows with the panes of the row it opens on already read: not
// left to the panes' timer, which on a loaded machine came seconds after
// the list showed, when the user was already typing into it.
TEST_F(ListadoArticulosTest, TheListShowsWithThePanesOfItsFirstRowRead)
{
    // The row the list opens on (article 3) with a description and an
    // application.
    cliente->catalog().exec(R"(
UPDATE ARTICULO SET DESCRIPCION = 'Primera fila' WHERE ID_ARTICULO = 3;
INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO, DESCRIPCION) VALUES (90, 3, 1, NULL);
)");
    Abrir(0, [&](TfrmListadoArticulos* w) {
        TDataSet* ds = w->DataSetGrilla();
        ASSERT_EQ(ds->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger(), 3);
        EXPECT_EQ(Hijo<QTextEdit>(w, "reDescripcion")->toPlainText(), QStringLiteral("Primera fila"));
        EXPECT_EQ(Hijo<TDataGrid>(w, "cxGrid2")->Model()->rowCount(), 1);
    });
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

// The picture pane's "Anterior" and "Siguiente" carry their arrows, the
// first at its left, the second at its right.
TEST_F(ListadoArticulosTest, ThePicturePaneButtonsShowTheirArrows)
{
    Abrir(0, [&](TfrmListadoArticulos* w) {
        for (const auto& [nombre, sentido] : {std::pair{"bAnterior", Qt::LeftToRight}, {"bSiguiente", Qt::RightToLeft}}) {
            SCOPED_TRACE(nombre);
            auto* b = Hijo<QPushButton>(w, nombre);
            EXPECT_FALSE(b->icon().pixmap(b->iconSize()).isNull());
            EXPECT_EQ(b->layoutDirection(), sentido);
        }
    });
}

// The applications pane carries its band "Aplicación Artículo" right above
// its columns and as wide as the grid; "Aplicaciones" hides and shows both.
TEST_F(ListadoArticulosTest, TheApplicationsPaneCarriesItsBand)
{
    Abrir(0, [&](TfrmListadoArticulos* w) {
        QCoreApplication::processEvents();
        auto* grilla = Hijo<TDataGrid>(w, "cxGrid2");
        auto* banda = Hijo<QLabel>(w, "bandaAplicacionArt");
        ASSERT_NE(banda, nullptr);
        EXPECT_EQ(banda->text(), QStringLiteral("Aplicación Artículo"));
        EXPECT_TRUE(banda->isVisibleTo(w));
        const QRect enVentana(banda->mapTo(w, QPoint(0, 0)), banda->size());
        const QRect deLaGrilla(grilla->mapTo(w, QPoint(0, 0)), grilla->size());
        EXPECT_EQ(enVentana.bottom() + 1, deLaGrilla.top()) << "right above the grid's captions";
        EXPECT_EQ(enVentana.left(), deLaGrilla.left());
        EXPECT_EQ(enVentana.width(), deLaGrilla.width());
        EXPECT_GE(banda->height(), banda->fontMetrics().height());

        auto* aplicaciones = Hijo<QAction>(w, "acMostrarListaAplic");
        aplicaciones->trigger();
        EXPECT_FALSE(banda->isVisibleTo(w));
        EXPECT_FALSE(grilla->isVisibleTo(w));
        aplicaciones->trigger();
        EXPECT_TRUE(banda->isVisibleTo(w));
        EXPECT_TRUE(grilla->isVisibleTo(w));
    });
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

// While the export asks where to save the file, the list behind the dialog
// keeps the colours of its marks.
TEST_F(ListadoArticulosTest, TheMarksKeepTheirColoursWhileTheExportAsks)
{
    struct Mirador : FileChooser {
        std::function<void()> alPreguntar;
        QString Choose(const FileRequest&) override
        {
            alPreguntar();
            return QString();  // cancelled
        }
    } mirador;
    FileChooser* anterior = SetFileChooser(&mirador);
    Abrir(0, [&](TfrmListadoArticulos* w) {
        TDataSetTableModel* m = Hijo<TDataGrid>(w, "cxGrid1")->Model();
        int fila = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->Value(r, QStringLiteral("ID_ARTICULO")).toInt() == 6)
                fila = r;
        ASSERT_GE(fila, 0);
        const QModelIndex equivalente = m->index(fila, m->ColumnOfField(QStringLiteral("SIMBOL_EQUIVALENTE")));
        const QColor amarillo(239, 234, 122);
        ASSERT_EQ(m->data(equivalente, Qt::BackgroundRole).value<QColor>(), amarillo);
        QVariant durante;
        mirador.alPreguntar = [&] { durante = m->data(equivalente, Qt::BackgroundRole); };
        Hijo<QAction>(w, "AcExportar")->trigger();
        EXPECT_EQ(durante.value<QColor>(), amarillo);
        EXPECT_EQ(m->data(equivalente, Qt::BackgroundRole).value<QColor>(), amarillo);
    });
    SetFileChooser(anterior);
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

// A search text of any length, pasted into any search box, ends in a list
// (empty here) and never in an error of the database: each box takes no
// more than the engine can take.
TEST_F(ListadoArticulosTest, NoSearchTextIsTooLongForTheDatabase)
{
    struct Caso {
        const char* casilla;
        const char* editor;
    };
    const Caso casos[] = {
        {"dxchbContencion", "dxeContencion"}, {"dxchbCodigo", "dxeCodigo"},
        {"dxchbModeloMult", "eModeloSelMult"}, {"chbNumeroPieza", "eNumeroPieza"},
        {"dxchbDescAplic", "dxeDescAplic"},   {"dxchbDescripcion", "mDescripcion"},
        {"chbSeleccionMultiple", "eSeleccionMultiple"},
    };
    const QString largo(40000, QLatin1Char('x'));
    const QString palabras = QStringLiteral("xy ").repeated(13000);
    for (const Caso& c : casos) for (const QString& texto : {largo, palabras}) {
        SCOPED_TRACE(std::string(c.editor) + (texto == largo ? " largo" : " palabras"));
        errores.clear();
        cliente->messages().Clear();
        Abrir(0, [&](TfrmListadoArticulos* w) {
            if (QLatin1String(c.casilla) == QLatin1String("chbSeleccionMultiple"))
                Hijo<QCheckBox>(w, "chbBusquedaAlt")->setChecked(true);
            Hijo<QCheckBox>(w, c.casilla)->setChecked(true);
            QWidget* editor = Hijo<QWidget>(w, c.editor);
            if (auto* linea = qobject_cast<QLineEdit*>(editor))
                linea->setText(texto);
            else
                qobject_cast<QPlainTextEdit*>(editor)->setPlainText(texto);
            if (QLatin1String(c.casilla) == QLatin1String("chbSeleccionMultiple")) {
                Enter(editor);  // the text becomes a "Buscar" entry
                Hijo<QLineEdit>(w, "eSeleccionMultiple")->setText(texto);
                Enter(editor);  // and a second one
            }
            Hijo<QAction>(w, "acRefrescar")->trigger();
            EXPECT_TRUE(Ids(w).isEmpty());
        });
        EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
        for (const QString& m : cliente->messages().Texts())
            EXPECT_EQ(m, QStringLiteral("No hay registros según las opciones seleccionadas."));
    }
}

TEST_F(ListadoArticulosTest, ExportWritesTheGridAsShownFlatAndGrouped)
{
    ScriptedFileChooser archivos;
    const QString plano = imagenes->file(QStringLiteral("plano.xls"));
    const QString agrupado = imagenes->file(QStringLiteral("agrupado.xls"));
    archivos.Answer(QString());  // cancelled: nothing written, no message
    archivos.Answer(plano);
    archivos.Answer(agrupado);
    Abrir(0, [&](TfrmListadoArticulos* w) {
        QAction* exportar = w->findChild<QAction*>(QStringLiteral("AcExportar"));
        exportar->trigger();
        EXPECT_TRUE(cliente->messages().Texts().isEmpty());
        exportar->trigger();
        Hijo<QCheckBox>(w, "chbAgrupacion")->setChecked(true);
        auto* arbol = Hijo<QTreeView>(w, "cxGrid1Agrupada");
        QAbstractItemModelTester tester(arbol->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        ASSERT_EQ(arbol->model()->rowCount(), 4);  // General, Motor, Filtros de aceite, Frenos
        EXPECT_EQ(arbol->model()->index(0, 0).data().toString(), QStringLiteral("Rubro : Filtros de aceite"));
        exportar->trigger();
        Hijo<QCheckBox>(w, "chbAgrupacion")->setChecked(false);
    });
    ASSERT_EQ(archivos.requests.size(), 3u);
    EXPECT_EQ(archivos.requests[0].defaultSuffix, QStringLiteral("xls"));
    ASSERT_EQ(cliente->messages().Texts().size(), 2);
    EXPECT_EQ(cliente->messages().Texts()[0],
              QStringLiteral("La exportación se realizó con éxito.\nEl archivo de exportación se guardo en:\n") + plano);

    // Visible columns in screen order; symbols as text, prices as numbers.
    const QStringList cabecera{"Of.", "Nov.", "C. P", "Equiv.", "Parte", "Disc.", "Código", "Nombre",
                               "Precio de KVZ sin IVA", "Precio Final de KVZ", "Lista 1", "Lista 2", "Lista 3", "Lista 4"};
    QJsonObject libro = LeerXls(plano);
    QJsonArray filas = libro["sheets"].toArray()[0].toObject()["values"].toArray();
    ASSERT_EQ(filas.size(), 5);
    QStringList leida;
    for (const QJsonValue v : filas[0].toArray())
        leida << v.toString();
    EXPECT_EQ(leida, cabecera);
    const QJsonArray fa100 = filas[2].toArray();  // ordered by code: BJ-300, FA-100, ...
    EXPECT_EQ(fa100[0].toString(), QStringLiteral("$"));
    EXPECT_TRUE(fa100[1].isNull());
    EXPECT_EQ(fa100[6].toString(), QStringLiteral("FA-100"));
    EXPECT_EQ(fa100[7].toString(), QStringLiteral("FILTRO ACEITE"));
    EXPECT_DOUBLE_EQ(fa100[8].toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(fa100[10].toDouble(), 121.0);
    EXPECT_EQ(libro["sheets"].toArray()[0].toObject()["types"].toArray()[2].toArray()[10].toInt(), 2);  // number
    EXPECT_TRUE(filas[1].toArray()[8].isNull());  // NULL price: blank

    // Grouped: category rows, brand rows, then the articles.
    libro = LeerXls(agrupado);
    const QJsonObject hoja = libro["sheets"].toArray()[0].toObject();
    filas = hoja["values"].toArray();
    QStringList primeras;
    for (const QJsonValue f : filas)
        primeras << f.toArray()[0].toString() + QLatin1Char('|') + f.toArray()[6].toString();
    EXPECT_EQ(primeras, (QStringList{"Of.|Código", "Rubro : Filtros de aceite|", "Marca Producto : FRAM|", "$|FA-100",
                                     "Rubro : Frenos|", "Marca Producto : BOSCH|", "|PF-200", "Rubro : General|",
                                     "Marca Producto : FRAM|", "|SE-600", "Rubro : Motor|", "Marca Producto : BOSCH|",
                                     "|BJ-300"}));
    EXPECT_FALSE(hoja["merged"].toArray().isEmpty());
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

// The grouped tree as the user reads it: category and brand captions and the
// ids of the articles under them.
std::vector<RubroReferencia> Arbol(const QTreeView* arbol)
{
    const QAbstractItemModel* m = arbol->model();
    std::vector<RubroReferencia> grupos;
    if (!m)
        return grupos;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex ir = m->index(r, 0);
        grupos.push_back({ir.data().toString().remove(QStringLiteral("Rubro : ")), {}});
        for (int b = 0; b < m->rowCount(ir); ++b) {
            const QModelIndex ib = m->index(b, 0, ir);
            MarcaReferencia marca{ib.data().toString().remove(QStringLiteral("Marca Producto : ")), {}};
            for (int a = 0; a < m->rowCount(ib); ++a)
                marca.filas.push_back(m->index(a, 0, ib).data(TDataSetTableModel::RowIdRole).toInt());
            grupos.back().marcas.push_back(marca);
        }
    }
    return grupos;
}

// What the plain grouping makes of the list's rows, by article id.
std::vector<RubroReferencia> Referencia(TDataSet* ds)
{
    std::vector<FilaReferencia> filas;
    ds->FetchAll();
    const int id = ds->FieldByName(QStringLiteral("ID_ARTICULO")).Index();
    const int rubro = ds->FieldByName(QStringLiteral("RUBRO")).Index();
    const int marca = ds->FieldByName(QStringLiteral("MARCA")).Index();
    for (int r = 0; r < ds->RecordCount(); ++r)
        filas.push_back({ds->RowValue(r, id).toInt(), ds->RowValue(r, rubro).toString(), ds->RowValue(r, marca).toString()});
    return AgruparReferencia(filas);
}

QModelIndex FilaDelArticulo(const QTreeView* arbol, int idArticulo)
{
    const QModelIndexList hallados = arbol->model()->match(arbol->model()->index(0, 0), TDataSetTableModel::RowIdRole,
                                                           idArticulo, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return hallados.value(0);
}

TEST_F(ListadoArticulosTest, TheGroupedTreeShowsEveryRowInItsGroupAndActsOnItsArticles)
{
    // Names that differ in letter case only, one name under two ids, accents.
    cliente->catalog().exec(QString::fromUtf8(R"SQL(
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (6, 106, -1, 'frenos', 'N');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (7, 107, -1, 'Frenos', 'N');
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (8, 108, -1, 'Álamo', 'N');
INSERT INTO MARCA (ID_MARCA, NOMBRE, EXCLUIR) VALUES (4, 'FRAM', 'N');
INSERT INTO MARCA (ID_MARCA, NOMBRE, EXCLUIR) VALUES (5, 'Bosch', 'N');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (7, 'DISCO', 'DISCO', 'DI-700', 4, 7, 1, 'N');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (8, 'DISCO VENTILADO', 'DISCO V', 'DI-800', 2, 4, 1, 'N');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (9, 'CAMPANA', 'CAMPANA', 'CA-900', 5, 6, 1, 'N');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (10, 'TAMBOR', 'TAMBOR', 'TA-010', 1, 7, 1, 'N');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (11, 'HOJA', 'HOJA', 'HO-011', 5, 8, 1, 'N');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (12, 'CABLE', 'CABLE', 'CB-012', 4, 4, 1, 'N');
)SQL").toLatin1());
    TAbridorGrabador abridor;
    Abrir(0, [&](TfrmListadoArticulos* w) {
        auto* plano = Hijo<TDataGrid>(w, "cxGrid1");
        auto* arbol = Hijo<QTreeView>(w, "cxGrid1Agrupada");
        auto* agrupar = Hijo<QCheckBox>(w, "chbAgrupacion");
        auto* nombre = Hijo<QPlainTextEdit>(w, "dxmDescripcion");
        QAction* refrescar = Hijo<QAction>(w, "acRefrescar");
        TDataSet* ds = w->DataSetGrilla();
        const int codigo = plano->Model()->ColumnOfField(QStringLiteral("CODIGO"));
        plano->setColumnWidth(codigo, 123);

        agrupar->setChecked(true);
        ASSERT_TRUE(arbol->model());
        // Frenos of ids 4 and 7 are one group, FRAM of ids 2 and 4 one brand;
        // inside a brand the list's order (by code).
        const std::vector<RubroReferencia> esperado{
            {QStringLiteral("Filtros de aceite"), {{QStringLiteral("FRAM"), {1}}}},
            {QStringLiteral("Frenos"),
             {{QStringLiteral("BOSCH"), {2, 10}}, {QStringLiteral("FRAM"), {12, 7, 8}}}},
            {QStringLiteral("frenos"), {{QStringLiteral("Bosch"), {9}}}},
            {QStringLiteral("General"), {{QStringLiteral("FRAM"), {6}}}},
            {QStringLiteral("Motor"), {{QStringLiteral("BOSCH"), {3}}}},
            {QString::fromUtf8("Álamo"), {{QStringLiteral("Bosch"), {11}}}},
        };
        EXPECT_EQ(Arbol(arbol), esperado);
        EXPECT_EQ(Referencia(ds), esperado);
        // The flat grid holds no rows meanwhile and keeps its columns.
        EXPECT_TRUE(plano->Detached());
        EXPECT_TRUE(plano->isHidden());
        EXPECT_TRUE(arbol->isVisibleTo(w));
        EXPECT_EQ(plano->model()->rowCount(), 0);
        EXPECT_EQ(plano->columnWidth(codigo), 123);

        // An article chosen in the tree is the one the actions act on; the
        // panes stay where they were. A group row changes nothing.
        const QString nombreAntes = nombre->toPlainText();
        arbol->setCurrentIndex(FilaDelArticulo(arbol, 9));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger(), 9);
        EXPECT_EQ(nombre->toPlainText(), nombreAntes);
        arbol->setCurrentIndex(arbol->model()->index(0, 0));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger(), 9);
        Hijo<QAction>(w, "acAgregPedido")->trigger();

        // A refresh while grouped groups the new result; so does a filter.
        refrescar->trigger();
        EXPECT_EQ(Arbol(arbol), esperado);
        Hijo<QCheckBox>(w, "dxchbCodigo")->setChecked(true);
        Hijo<QLineEdit>(w, "dxeCodigo")->setText(QStringLiteral("DI-"));
        refrescar->trigger();
        EXPECT_EQ(Arbol(arbol), (std::vector<RubroReferencia>{{QStringLiteral("Frenos"),
                                                               {{QStringLiteral("FRAM"), {7, 8}}}}}));
        EXPECT_TRUE(plano->Detached());

        // Back to the flat grid: every row, on the article chosen in the
        // tree, the panes following it again.
        arbol->setCurrentIndex(FilaDelArticulo(arbol, 8));
        agrupar->setChecked(false);
        EXPECT_FALSE(plano->Detached());
        EXPECT_TRUE(arbol->isHidden());
        ASSERT_EQ(plano->model()->rowCount(), ds->RecordCount());
        EXPECT_EQ(plano->currentIndex().row(), ds->RecNo() - 1);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger(), 8);
        EXPECT_EQ(nombre->toPlainText(), QStringLiteral("DISCO VENTILADO"));
        EXPECT_EQ(plano->columnWidth(codigo), 123);

        // Grouping again, and grouping a list without rows; while a refresh
        // has closed the list the tree shows no groups of the old rows.
        agrupar->setChecked(true);
        EXPECT_EQ(Arbol(arbol).size(), 1u);
        ds->Close();
        EXPECT_TRUE(Arbol(arbol).empty());
        Hijo<QLineEdit>(w, "dxeCodigo")->setText(QStringLiteral("ZZZ"));
        refrescar->trigger();
        EXPECT_EQ(arbol->model()->rowCount(), 0);
        agrupar->setChecked(false);
        EXPECT_EQ(plano->model()->rowCount(), 0);
        EXPECT_FALSE(plano->Detached());
    });
    ASSERT_EQ(abridor.aperturas.size(), 1u);
    EXPECT_EQ(abridor.aperturas[0].parametro.toList(), (QVariantList{QStringLiteral("Ped"), 9}));
    EXPECT_EQ(cliente->messages().Texts(), QStringList{QStringLiteral("No hay registros según las opciones seleccionadas.")});
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

// Grouped in a window too narrow for the flat grid's columns: the tree
// scrolls sideways, so its codes and amounts show whole, and a caption its
// column is too narrow for (a price column the user narrowed) shows on two
// lines, as over the flat grid, never cut short.
TEST_F(ListadoArticulosTest, TheGroupedTreeShowsCaptionsCodesAndAmountsWhole)
{
    cliente->catalog().exec("UPDATE ARTICULO SET PRECIO_COMPRA = 98765432.1, PV_NETO1 = 87654321.5,"
                            " CODIGO = 'FA-100-200-300' WHERE ID_ARTICULO = 1;\n");
    Abrir(0, [&](TfrmListadoArticulos* w) {
        auto* plano = Hijo<TDataGrid>(w, "cxGrid1");
        auto* arbol = Hijo<QTreeView>(w, "cxGrid1Agrupada");
        w->resize(700, w->height());
        QCoreApplication::processEvents();
        const int precio = plano->Model()->ColumnOfField(QStringLiteral("PRECIO_COMPRA"));
        plano->horizontalHeader()->resizeSection(precio, 60);
        QCoreApplication::processEvents();
        ASSERT_TRUE(plano->CaptionShown(precio).contains(QLatin1Char('\n')));

        QTest::mouseClick(Hijo<QCheckBox>(w, "chbAgrupacion"), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(arbol->isVisible());
        QAbstractItemModel* m = arbol->model();
        QHeaderView* h = arbol->header();
        const QFontMetrics fm = h->fontMetrics();
        const int margenTitulo = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const auto ancho = [&](const QString& t) { return fm.horizontalAdvance(t) + margenTitulo; };
        int enDosLineas = 0;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString titulo = m->headerData(c, Qt::Horizontal).toString();
            SCOPED_TRACE(titulo.toStdString());
            if (ancho(titulo) <= h->sectionSize(c))
                continue;
            // Two lines: the header is as tall, and each line fits.
            ++enDosLineas;
            EXPECT_GE(h->height(), 2 * fm.lineSpacing());
            int mejor = ancho(titulo);
            for (int i = titulo.indexOf(QLatin1Char(' ')); i > 0; i = titulo.indexOf(QLatin1Char(' '), i + 1))
                mejor = std::min(mejor, std::max(ancho(titulo.left(i)), ancho(titulo.mid(i + 1))));
            EXPECT_LE(mejor, h->sectionSize(c)) << "título cortado";
        }
        EXPECT_GT(enDosLineas, 0);

        // Every article row: codes and amounts whole.
        const int margenCelda = 2 * (arbol->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, arbol) + 1);
        int articulos = 0;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex rubro = m->index(r, 0);
            for (int b = 0; b < m->rowCount(rubro); ++b) {
                const QModelIndex marca = m->index(b, 0, rubro);
                for (int a = 0; a < m->rowCount(marca); ++a, ++articulos) {
                    for (int c = 1; c < m->columnCount(); ++c) {
                        const QString campo = m->index(a, c, marca).data(TDataSetTableModel::FieldNameRole).toString();
                        if (campo != QLatin1String("CODIGO") && !campo.startsWith(QLatin1String("PRECIO"))
                            && !campo.startsWith(QLatin1String("PV_")))
                            continue;
                        const QString texto = m->index(a, c, marca).data().toString();
                        EXPECT_LE(arbol->fontMetrics().horizontalAdvance(texto) + margenCelda, arbol->columnWidth(c))
                            << campo.toStdString() << ": \"" << texto.toStdString() << "\" cortado";
                    }
                }
            }
        }
        EXPECT_GT(articulos, 0);
    });
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

// After the list was grouped and flat again, each later search shows its
// rows and nothing after them: every row the grid draws is an article of
// the result, and each one can be chosen.
TEST_F(ListadoArticulosTest, AfterGroupingEachSearchShowsOnlyTheRowsFound)
{
    Abrir(0, [&](TfrmListadoArticulos* w) {
        auto* plano = Hijo<TDataGrid>(w, "cxGrid1");
        auto* agrupar = Hijo<QCheckBox>(w, "chbAgrupacion");
        auto* codigo = Hijo<QLineEdit>(w, "dxeCodigo");
        TDataSet* ds = w->DataSetGrilla();
        const int columnaCodigo = plano->Model()->ColumnOfField(QStringLiteral("CODIGO"));
        auto mostradas = [&] {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            QStringList codigos;
            for (int f = 0; f < plano->verticalHeader()->count(); ++f)
                codigos << plano->model()->index(f, columnaCodigo).data().toString();
            return codigos;
        };

        agrupar->setChecked(true);
        agrupar->setChecked(false);
        Hijo<QCheckBox>(w, "dxchbCodigo")->setChecked(true);
        struct Busqueda {
            const char* texto;
            QStringList codigos;
        };
        const std::vector<Busqueda> busquedas{
            {"FA", {"FA-100"}},
            {"", {"BJ-300", "FA-100", "PF-200", "SE-600"}},
            {"P", {"PF-200"}},
        };
        for (const Busqueda& b : busquedas) {
            SCOPED_TRACE(b.texto);
            codigo->setText(QString::fromLatin1(b.texto));
            Enter(codigo);
            EXPECT_EQ(mostradas(), b.codigos);
            for (int f = 0; f < plano->verticalHeader()->count(); ++f) {
                plano->setCurrentIndex(plano->model()->index(f, columnaCodigo));
                EXPECT_EQ(ds->RecNo(), f + 1);
            }
        }
    });
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

// Sorted by brand without filters the flat list walks the brand-name index
// (its first screen at once); grouped, the list reads its whole result and
// lets the engine sort it instead.
TEST_F(ListadoArticulosTest, OnlyTheFlatListWalksItsOrder)
{
    Abrir(0, [&](TfrmListadoArticulos* w) {
        auto* consulta = dynamic_cast<TIBQuery*>(w->DataSetGrilla());
        ASSERT_TRUE(consulta);
        QAction* refrescar = Hijo<QAction>(w, "acRefrescar");
        Hijo<QComboBox>(w, "peOrden")->setCurrentIndex(2);
        refrescar->trigger();
        EXPECT_TRUE(consulta->SQL().contains(QStringLiteral(" PLAN JOIN (MA ORDER"))) << consulta->SQL().toStdString();
        Hijo<QCheckBox>(w, "chbAgrupacion")->setChecked(true);
        refrescar->trigger();
        EXPECT_FALSE(consulta->SQL().contains(QStringLiteral(" PLAN "))) << consulta->SQL().toStdString();
        EXPECT_GT(consulta->RecordCount(), 0);
        Hijo<QCheckBox>(w, "chbAgrupacion")->setChecked(false);
        refrescar->trigger();
        EXPECT_TRUE(consulta->SQL().contains(QStringLiteral(" PLAN JOIN (MA ORDER")));
    });
}

TEST_F(ListadoArticulosTest, UnderAVehicleBrandTheNameOrderIsReadModelByModel)
{
    Abrir(0, [&](TfrmListadoArticulos* w) {
        auto* consulta = dynamic_cast<TIBQuery*>(w->DataSetGrilla());
        ASSERT_TRUE(consulta);
        Hijo<QCheckBox>(w, "dxchbMV")->setChecked(true);
        auto* marcas = Hijo<QComboBox>(w, "dxlckbMarcaVehiculo");
        marcas->setCurrentIndex(marcas->findText(QStringLiteral("FORD")));
        ASSERT_GE(marcas->currentIndex(), 0);
        Hijo<QComboBox>(w, "peOrden")->setCurrentIndex(1);
        QAction* refrescar = Hijo<QAction>(w, "acRefrescar");
        refrescar->trigger();
        EXPECT_TRUE(consulta->SQL().contains(QStringLiteral(" union all"))) << consulta->SQL().toStdString();

        // The rows and fields of the plain statement, in its order.
        auto filas = [](TDataSet& ds) {
            QStringList r;
            ds.FetchAll();
            for (int i = 0; i < ds.RecordCount(); ++i) {
                QStringList campos;
                for (const char* c : {"ID_ARTICULO", "NOMBRECOMPLETO", "DESC_APLICACION", "MODELO", "MARCA_VEHICULO",
                                      "NOMBRE_CORTO", "ARTICULO", "PV_FINAL1"})
                    campos << ds.RowValue(i, ds.FieldByName(QLatin1String(c)).Index()).toString();
                r << campos.join(QLatin1Char('|'));
            }
            return r;
        };
        const BoundStatement plana = ArticleListQuery(w->Filtro()).Build();
        TIBQuery q;
        q.SetTransaction(&dmlectura->IBTRead);
        q.SetSQL(plana.sql);
        for (const auto& [nombre, valor] : plana.params)
            q.ParamByName(nombre).SetValue(valor);
        q.Open();
        const QStringList esperadas = filas(q);
        EXPECT_EQ(esperadas.size(), 2);
        EXPECT_EQ(filas(*consulta), esperadas);
        EXPECT_EQ(Hijo<TDataGrid>(w, "cxGrid1")->Model()->rowCount(), esperadas.size());
        // The description of a row read in stretches is read when its pane shows it.
        ASSERT_TRUE(consulta->Locate(QStringLiteral("ID_ARTICULO"), 1));
        w->ActualizarPaneles();
        EXPECT_EQ(Hijo<QTextEdit>(w, "reDescripcion")->toPlainText(), QStringLiteral("ROSCA 3/4 alta presion"));

        // The grouped view reads the whole result with one sort.
        Hijo<QCheckBox>(w, "chbAgrupacion")->setChecked(true);
        refrescar->trigger();
        EXPECT_FALSE(consulta->SQL().contains(QStringLiteral(" union all")));
        EXPECT_EQ(consulta->RecordCount(), esperadas.size());
        Hijo<QCheckBox>(w, "chbAgrupacion")->setChecked(false);
    });
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

TEST_F(ListadoArticulosTest, UnderAVehicleBrandOfManyModelsTheWholeListReadsOnlyItsApplications)
{
    // A vehicle brand of 1,500 models, one application each of 3,000
    // articles, which have two of another brand too; the indexes keep the
    // statistics of the empty tables they were made on, as on a catalog
    // loaded after them.
    cliente->catalog().exec(R"SQL(
INSERT INTO MARCAVEHICULO (ID_MARCAVEHICULO, NOMBRE) VALUES (3, 'GRANDE');
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= 1500) DO BEGIN
    INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (100 + :I, 'SERIE ' || LPAD(:I, 4, '0'), 3);
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 3000) DO BEGIN
    INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
      VALUES (1000 + :I, 'REPUESTO ' || :I, 'REPUESTO', 'R-' || :I, 1, 1, 1, 'N');
    INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO)
      VALUES (1000 + :I, 1000 + :I, 101 + MOD(:I, 1500));
    INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO) VALUES (5000 + :I, 1000 + :I, 3);
    INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO) VALUES (9000 + :I, 1000 + :I, 3);
    I = I + 1;
  END
END^
SET TERM ; ^
)SQL");
    Abrir(0, [&](TfrmListadoArticulos* w) {
        Hijo<QCheckBox>(w, "dxchbMV")->setChecked(true);
        auto* marcas = Hijo<QComboBox>(w, "dxlckbMarcaVehiculo");
        marcas->setCurrentIndex(marcas->findText(QStringLiteral("GRANDE")));
        ASSERT_GE(marcas->currentIndex(), 0);
        Hijo<QComboBox>(w, "peOrden")->setCurrentIndex(1);
        const auto antes = LecturasDeTabla(dmprincipal->IBD, "APLICACION_ARTICULO");
        Hijo<QAction>(w, "acRefrescar")->trigger();
        Hijo<QAction>(w, "AcUltimo")->trigger();
        const auto despues = LecturasDeTabla(dmprincipal->IBD, "APLICACION_ARTICULO");
        TDataSet* ds = w->DataSetGrilla();
        EXPECT_EQ(ds->RecordCount(), 3000);
        EXPECT_EQ(ds->RecNo(), 3000);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString(), QStringLiteral("GRANDE SERIE 1500 REPUESTO 2999"));
        // The rest came in one sort of the whole list, and the grid shows it.
        auto* consulta = dynamic_cast<TIBQuery*>(ds);
        ASSERT_TRUE(consulta);
        EXPECT_TRUE(consulta->SQL().contains(QStringLiteral(" union all")));
        EXPECT_TRUE(consulta->ReadingWhole());
        auto* grilla = Hijo<TDataGrid>(w, "cxGrid1");
        ASSERT_EQ(grilla->Model()->rowCount(), 3000);
        const int nombre = grilla->Model()->ColumnOfField(QStringLiteral("NOMBRECOMPLETO"));
        if (nombre >= 0) {
            EXPECT_EQ(grilla->Model()->index(0, nombre).data().toString(), QStringLiteral("GRANDE SERIE 0001 REPUESTO 1500"));
            EXPECT_EQ(grilla->Model()->index(2999, nombre).data().toString(),
                      QStringLiteral("GRANDE SERIE 1500 REPUESTO 2999"));
        }
        EXPECT_EQ(grilla->currentIndex().row(), 2999);
        // No stretch reads the table whole; by index, the brand's 3,000
        // applications once and the few that the applications pane shows.
        EXPECT_EQ(despues.first - antes.first, 0);
        EXPECT_GE(despues.second - antes.second, 3000);
        EXPECT_LT(despues.second - antes.second, 3100);
    });
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

// A vehicle brand of 30 models, each applying to the same 80 articles of one
// name: runs of 80 equal names in the list ordered by "Nombre", read in
// stretches. Each article has a code and a description of its own. And a
// vehicle brand whose model names are "A", "A" and a tab and "B", and "C".
QByteArray NombresIguales()
{
    return QByteArrayLiteral(R"SQL(
INSERT INTO MARCAVEHICULO (ID_MARCAVEHICULO, NOMBRE) VALUES (4, 'IGUALES');
INSERT INTO MARCAVEHICULO (ID_MARCAVEHICULO, NOMBRE) VALUES (5, 'CONTROL');
INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (301, 'A', 5);
INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (302, 'A' || ASCII_CHAR(9) || 'B', 5);
INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (303, 'C', 5);
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
DECLARE M INTEGER;
BEGIN
  WHILE (I <= 80) DO BEGIN
    INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, DESCRIPCION, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
      VALUES (2000 + :I, 'JUNTA', 'JUNTA', 'J-' || (2000 + :I), 'Junta ' || (2000 + :I), 1, 1, 1, 'N');
    M = 301;
    WHILE (M <= 303) DO BEGIN
      INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO)
        VALUES (100000 + :M * 100 + :I, 2000 + :I, :M);
      M = M + 1;
    END
    I = I + 1;
  END
  M = 1;
  WHILE (M <= 30) DO BEGIN
    INSERT INTO MODELO (ID_MODELO, NOMBRE, ID_MARCAVEHICULO) VALUES (200 + :M, 'MODELO ' || LPAD(:M, 2, '0'), 4);
    I = 1;
    WHILE (I <= 80) DO BEGIN
      INSERT INTO APLICACION_ARTICULO (ID_APLICACION_ARTICULO, ID_ARTICULO, ID_MODELO)
        VALUES (10000 + :M * 100 + :I, 2000 + :I, 200 + :M);
      I = I + 1;
    END
    M = M + 1;
  END
END^
SET TERM ; ^
)SQL");
}

// The list under a vehicle brand ordered by "Nombre", refreshed.
void ListarMarca(TfrmListadoArticulos* w, const QString& marca)
{
    w->findChild<QCheckBox*>(QStringLiteral("dxchbMV"))->setChecked(true);
    auto* marcas = w->findChild<QComboBox*>(QStringLiteral("dxlckbMarcaVehiculo"));
    marcas->setCurrentIndex(marcas->findText(marca));
    ASSERT_GE(marcas->currentIndex(), 0);
    w->findChild<QComboBox*>(QStringLiteral("peOrden"))->setCurrentIndex(1);
    w->findChild<QAction*>(QStringLiteral("acRefrescar"))->trigger();
}

// What the user sees of the current article: the code of the grid's
// current row and the description pane.
QString ArticuloALaVista(TfrmListadoArticulos* w)
{
    auto* grilla = w->findChild<TDataGrid*>(QStringLiteral("cxGrid1"));
    w->ActualizarPaneles();
    const int codigo = grilla->Model()->ColumnOfField(QStringLiteral("CODIGO"));
    return grilla->Model()->index(grilla->currentIndex().row(), codigo).data().toString() + QLatin1Char('/')
        + w->findChild<QTextEdit*>(QStringLiteral("reDescripcion"))->toPlainText();
}

// The codes of the grid's first rows.
QStringList Codigos(TfrmListadoArticulos* w, int filas)
{
    auto* grilla = w->findChild<TDataGrid*>(QStringLiteral("cxGrid1"));
    const int codigo = grilla->Model()->ColumnOfField(QStringLiteral("CODIGO"));
    QStringList codigos;
    for (int f = 0; f < filas && f < grilla->Model()->rowCount(); ++f)
        codigos << grilla->Model()->index(f, codigo).data().toString();
    return codigos;
}

TEST_F(ListadoArticulosTest, ReadingTheListWholeLeavesTheUserOnTheArticleChosen)
{
    cliente->catalog().exec(NombresIguales());
    ScriptedFileChooser archivos;
    archivos.Answer(imagenes->file(QStringLiteral("listado.xls")));
    TAbridorGrabador abridor;
    QString elegido;
    Abrir(0, [&](TfrmListadoArticulos* w) {
        auto* grilla = Hijo<TDataGrid>(w, "cxGrid1");
        auto* consulta = dynamic_cast<TIBQuery*>(w->DataSetGrilla());
        ASSERT_TRUE(consulta);
        auto bajar = [&](int filas) {
            grilla->setFocus();
            for (int i = 0; i < filas; ++i)
                QTest::keyClick(grilla, Qt::Key_Down);
        };
        ListarMarca(w, QStringLiteral("IGUALES"));
        ASSERT_TRUE(consulta->SQL().contains(QStringLiteral(" union all")));
        bajar(45);
        elegido = ArticuloALaVista(w);
        const int fila = grilla->currentIndex().row();
        const int vistas = consulta->RecordCount();
        ASSERT_GT(vistas, fila);
        const QStringList codigos = Codigos(w, vistas);

        // The export reads the rest whole; the user stays on the article
        // chosen, which is the one added to an order; the rows seen keep
        // their order.
        Hijo<QAction>(w, "AcExportar")->trigger();
        EXPECT_TRUE(consulta->ReadingWhole());
        EXPECT_EQ(consulta->RecordCount(), 2400);
        EXPECT_EQ(ArticuloALaVista(w).toStdString(), elegido.toStdString());
        EXPECT_EQ(Codigos(w, vistas).join(QLatin1Char(',')).toStdString(), codigos.join(QLatin1Char(',')).toStdString());
        Hijo<QAction>(w, "acAgregPedido")->trigger();

        // "Último", then back up: the same rows, the same article at the
        // same place.
        Hijo<QAction>(w, "acRefrescar")->trigger();
        EXPECT_FALSE(consulta->ReadingWhole());
        EXPECT_EQ(ArticuloALaVista(w).toStdString(), elegido.toStdString());
        Hijo<QAction>(w, "AcUltimo")->trigger();
        EXPECT_TRUE(consulta->ReadingWhole());
        EXPECT_EQ(grilla->currentIndex().row(), 2399);
        EXPECT_EQ(Codigos(w, vistas).join(QLatin1Char(',')).toStdString(), codigos.join(QLatin1Char(',')).toStdString());
        Hijo<QAction>(w, "AcPrimero")->trigger();
        bajar(fila);
        EXPECT_EQ(ArticuloALaVista(w).toStdString(), elegido.toStdString());
    });
    ASSERT_EQ(abridor.aperturas.size(), 1u);
    const int id = abridor.aperturas[0].parametro.toList().value(1).toInt();
    EXPECT_EQ(QStringLiteral("J-%1/Junta %1").arg(id).toStdString(), elegido.toStdString());
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

TEST_F(ListadoArticulosTest, GroupingAfterARefreshReadsTheRestWhole)
{
    cliente->catalog().exec(NombresIguales());
    Abrir(0, [&](TfrmListadoArticulos* w) {
        auto* consulta = dynamic_cast<TIBQuery*>(w->DataSetGrilla());
        ASSERT_TRUE(consulta);
        ListarMarca(w, QStringLiteral("IGUALES"));
        ASSERT_TRUE(consulta->SQL().contains(QStringLiteral(" union all")));
        const int vistas = consulta->RecordCount();
        const QStringList codigos = Codigos(w, vistas);
        auto* grilla = Hijo<TDataGrid>(w, "cxGrid1");
        grilla->setFocus();
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(grilla, Qt::Key_Down);
        const QString elegido = ArticuloALaVista(w);

        // The grouped tree holds every row, read by the whole-read
        // statement as "Último" reads them, in the list's order; the list
        // stays on the article chosen.
        Hijo<QCheckBox>(w, "chbAgrupacion")->setChecked(true);
        EXPECT_TRUE(consulta->ReadingWhole());
        auto* arbol = Hijo<QTreeView>(w, "cxGrid1Agrupada");
        const std::vector<RubroReferencia> grupos = Arbol(arbol);
        ASSERT_EQ(grupos.size(), 1u);
        ASSERT_EQ(grupos[0].marcas.size(), 1u);
        const std::vector<int>& ids = grupos[0].marcas[0].filas;
        ASSERT_EQ(ids.size(), 2400u);
        QStringList enElArbol;
        for (int i = 0; i < vistas; ++i)
            enElArbol << QStringLiteral("J-%1").arg(ids[size_t(i)]);
        EXPECT_EQ(enElArbol, codigos);
        Hijo<QCheckBox>(w, "chbAgrupacion")->setChecked(false);
        EXPECT_EQ(ArticuloALaVista(w), elegido);
    });
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

TEST_F(ListadoArticulosTest, ModelNamesGoingOnInAControlCharacterComeInTheOrderOfTheWholeList)
{
    // "CONTROL A<TAB>B JUNTA" sorts before "CONTROL A JUNTA": the tab is
    // below the blank after "A". So in the first screen, after "Último",
    // in the export and in the grouped tree.
    cliente->catalog().exec(NombresIguales());
    ScriptedFileChooser archivos;
    const QString archivo = imagenes->file(QStringLiteral("control.xls"));
    archivos.Answer(archivo);
    QStringList esperadas;
    Abrir(0, [&](TfrmListadoArticulos* w) {
        auto* consulta = dynamic_cast<TIBQuery*>(w->DataSetGrilla());
        ASSERT_TRUE(consulta);
        ListarMarca(w, QStringLiteral("CONTROL"));
        ASSERT_TRUE(consulta->SQL().contains(QStringLiteral(" union all")));
        for (const char* modelo : {"A\tB", "A", "C"})
            for (int i = 0; i < 80; ++i)
                esperadas << QStringLiteral("CONTROL %1 JUNTA").arg(QString::fromLatin1(modelo));
        auto* grilla = Hijo<TDataGrid>(w, "cxGrid1");
        const int nombre = grilla->Model()->ColumnOfField(QStringLiteral("NOMBRECOMPLETO"));
        auto nombres = [&] {
            QStringList n;
            for (int f = 0; f < grilla->Model()->rowCount(); ++f)
                n << grilla->Model()->index(f, nombre).data().toString();
            return n;
        };
        // The stretches, read one after another.
        consulta->FetchMore(1000);
        EXPECT_FALSE(consulta->ReadingWhole());
        EXPECT_EQ(nombres(), esperadas);
        Hijo<QAction>(w, "acRefrescar")->trigger();
        Hijo<QAction>(w, "AcUltimo")->trigger();
        EXPECT_TRUE(consulta->ReadingWhole());
        EXPECT_EQ(nombres(), esperadas);
        Hijo<QAction>(w, "acRefrescar")->trigger();
        Hijo<QAction>(w, "AcExportar")->trigger();
        Hijo<QAction>(w, "acRefrescar")->trigger();
        Hijo<QCheckBox>(w, "chbAgrupacion")->setChecked(true);
        auto* arbol = Hijo<QTreeView>(w, "cxGrid1Agrupada");
        const QAbstractItemModel* m = arbol->model();
        ASSERT_TRUE(m);
        int columna = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String("Nombre"))
                columna = c;
        ASSERT_EQ(m->rowCount(), 1);
        const QModelIndex marca = m->index(0, 0, m->index(0, 0));
        QStringList enElArbol;
        for (int f = 0; f < m->rowCount(marca); ++f)
            enElArbol << m->index(f, columna, marca).data().toString();
        EXPECT_EQ(enElArbol, esperadas);
        Hijo<QCheckBox>(w, "chbAgrupacion")->setChecked(false);
    });
    // The export: a title row, then the rows by name.
    const QJsonArray filas = LeerXls(archivo)["sheets"].toArray()[0].toObject()["values"].toArray();
    QStringList exportadas;
    for (int f = 1; f < filas.size(); ++f)
        exportadas << filas[f].toArray()[7].toString();
    EXPECT_EQ(exportadas, esperadas);
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

TEST_F(ListadoArticulosTest, LongExportContinuesOnFurtherSheets)
{
    // 70,000 generated rows: more than one sheet holds.
    TIBTransaction tr(&cliente->catalog().db());
    TIBQuery q;
    SetentaMilFilas(tr, q);
    const QString archivo = imagenes->file(QStringLiteral("largo.xls"));
    ExportarListadoXls(archivo, q, {{QStringLiteral("CODIGO"), QStringLiteral("Código"), 100, false},
                                    {QStringLiteral("ID_ARTICULO"), QStringLiteral("Id"), 50, false}},
                       nullptr, QString(), QString());
    q.Close();
    tr.Rollback();
    const QJsonArray hojas = LeerXls(archivo)["sheets"].toArray();
    ASSERT_EQ(hojas.size(), 2);
    const QJsonArray segunda = hojas[1].toObject()["values"].toArray();
    EXPECT_EQ(segunda[0].toArray()[0].toString(), QStringLiteral("Código"));
    EXPECT_EQ(hojas[0].toObject()["values"].toArray().size() + segunda.size(), 70000 + 2);
    EXPECT_EQ(segunda.last().toArray()[1].toDouble(), 70000.0);
}

TEST_F(ListadoArticulosTest, FurtherSheetsStartWithTheGroupRowsOfTheirFirstRows)
{
    // 70,000 rows under groups laid so that a sheet ends inside a brand, just
    // before a new category, and just after a brand's own row.
    TIBTransaction tr(&cliente->catalog().db());
    TIBQuery q;
    SetentaMilFilas(tr, q);
    q.FetchAll();
    ASSERT_EQ(q.RecordCount(), 70000);
    // A sheet holds the header and 65,535 rows more.
    struct Caso {
        const char* nombre;
        std::vector<std::pair<QString, std::vector<int>>> rubros;  // category: the sizes of its brands
        QStringList segundaHoja;                                  // first cells of the second sheet
    };
    const std::vector<Caso> casos{
        {"inside a brand", {{"R1", {70000}}}, {"Código", "Rubro : R1", "Marca : M1", "A65534"}},
        {"a new category", {{"R1", {65533}}, {"R2", {4467}}}, {"Código", "Rubro : R2", "Marca : M1", "A65534"}},
        {"after a brand's row", {{"R1", {65532, 4468}}}, {"Código", "Rubro : R1", "Marca : M2", "A65533"}},
        {"a brand that starts last", {{"R1", {65531, 4469}}}, {"Código", "Rubro : R1", "Marca : M2", "A65533"}},
    };
    for (const Caso& c : casos) {
        AgrupacionArticulos grupos;
        int fila = 0;
        for (const auto& [rubro, marcas] : c.rubros) {
            grupos.rubros.push_back({rubro, {}});
            for (size_t m = 0; m < marcas.size(); ++m) {
                grupos.rubros.back().marcas.push_back({QStringLiteral("M%1").arg(m + 1), {}});
                for (int i = 0; i < marcas[m]; ++i)
                    grupos.rubros.back().marcas.back().filas.push_back(fila++);
            }
        }
        ASSERT_EQ(fila, 70000) << c.nombre;
        const QString archivo = imagenes->file(QStringLiteral("agrupado.xls"));
        ExportarListadoXls(archivo, q, {{QStringLiteral("CODIGO"), QStringLiteral("Código"), 100, false},
                                        {QStringLiteral("ID_ARTICULO"), QStringLiteral("Id"), 50, false}},
                           &grupos, QStringLiteral("Rubro"), QStringLiteral("Marca"));
        const QJsonArray hojas = LeerXls(archivo)["sheets"].toArray();
        ASSERT_EQ(hojas.size(), 2) << c.nombre;
        const QJsonObject segunda = hojas[1].toObject();
        const QJsonArray valores = segunda["values"].toArray();
        QStringList primeras;
        for (int r = 0; r < 4 && r < valores.size(); ++r)
            primeras << valores[r].toArray()[0].toString();
        EXPECT_EQ(primeras.join(QLatin1Char('|')).toStdString(), c.segundaHoja.join(QLatin1Char('|')).toStdString()) << c.nombre;
        // The repeated rows look like group rows: bold, over both columns.
        EXPECT_TRUE(segunda["bold"].toArray()[1].toArray()[0].toBool()) << c.nombre;
        EXPECT_TRUE(segunda["merged"].toArray().contains(QJsonArray{1, 2, 0, 2})) << c.nombre;
        // Every article once.
        int articulos = 0;
        for (const QJsonValue hoja : hojas)
            for (const QJsonValue f : hoja.toObject()["values"].toArray())
                articulos += f.toArray()[0].toString().startsWith(QLatin1Char('A')) ? 1 : 0;
        EXPECT_EQ(articulos, 70000) << c.nombre;
    }
    q.Close();
    tr.Rollback();
}

TEST_F(ListadoArticulosTest, TheProgramsRegistrationOpensTheListInEachMode)
{
    // The main window's three actions ask the opener for the list with 0, 1
    // or 2; the registration must hand the mode to the window.
    RegistrarVentanasArticulos();
    for (const int modo : {0, 1, 2}) {
        SCOPED_TRACE(modo);
        int visto = -1;
        QTimer::singleShot(0, qApp, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TfrmListadoArticulos*>(t); f && f->isVisible()) {
                    visto = f->OfertaNovedad();
                    f->close();
                }
        });
        EXPECT_FALSE(AbrirVentana(TVentanaCliente::ListadoArticulos, nullptr, modo).isValid());
        EXPECT_EQ(visto, modo);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

}  // namespace

TEST_F(ListadoArticulosTest, AddingToAnOrderOrAQuoteGoesThroughTheOpenerWithTheCurrentArticle)
{
    TAbridorGrabador abridor;
    Abrir(0, [&](TfrmListadoArticulos* w) {
        ASSERT_TRUE(w->DataSetGrilla()->Locate(QStringLiteral("ID_ARTICULO"), 2));
        Hijo<QAction>(w, "acAgregPedido")->trigger();
        Hijo<QAction>(w, "acAgregPresupuesto")->trigger();
    });
    ASSERT_EQ(abridor.aperturas.size(), 2u);
    EXPECT_EQ(abridor.aperturas[0].ventana, TVentanaCliente::AgregarADocumento);
    EXPECT_EQ(abridor.aperturas[0].parametro.toList(), (QVariantList{QStringLiteral("Ped"), 2}));
    EXPECT_EQ(abridor.aperturas[1].parametro.toList(), (QVariantList{QStringLiteral("Pre"), 2}));
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}
