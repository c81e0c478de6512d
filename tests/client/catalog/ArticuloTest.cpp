/*
 * Checks the article detail window, and the article and equivalent-part lists that open it,
 * against the small test catalog with the extra prices, discounts and list configuration that
 * SetUp adds. Abrir opens the detail modally and, from the callback given to CuandoSeAbra,
 * snapshots its edits, labels, boxes and grid row counts into a name-to-text map with Leer.
 * Esperar then compares only the names a test lists. Tests that start from a list first roll back
 * the fixture's read transaction. Every test may end with SinErrores, so no exception may reach
 * the application's handler.
 */
#include "ArticleWindowsFixture.h"

#include "DataGrid.h"
#include "FArticulo.h"
#include "FConsultaStock.h"
#include "FImagen.h"
#include "FormatSettings.h"
#include "FrameComun.h"
#include "ListadoArticulos.h"
#include "ListadoArticulosEquivalentes.h"
#include "LoopbackHttpServer.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <map>
#include <memory>

namespace {

class ArticuloTest : public ArticleWindowsTest {
protected:
    // The base SetUp must run first: it creates the client and the catalog that the statements
    // below update.
    void SetUp() override
    {
        // Each test builds its own fixture, so the updates made here and in the tests do not carry
        // from one test to the next.
        ArticleWindowsTest::SetUp();
        // Prices with thousands, three discounts, a special discount for
        // article 1 only, and a configuration that shows lists 1, 2 and 4.
        cliente->catalog().exec(
            "update articulo set pv_neto2 = 1234.565, pv_neto4 = 10 where id_articulo = 1;\n"
            "insert into cliente_desc_especiales (id_cliente_desc_especiales, id_articulo, dominio, pje_descuento)"
            " values (1, 1, 'A', 7.25);\n"
            "update configuracion set descuento_1 = 12.5, descuento_2 = 0, descuento_3 = 1000,"
            " lista_precio_1 = 'Mayorista', lista_precio_2 = 'Minorista', lista_precio_3 = 'Gremio',"
            " lista_precio_4 = 'Contado', vis_lista_precio_1 = 'S', vis_lista_precio_2 = 'S',"
            " vis_lista_precio_3 = 'N', vis_lista_precio_4 = 'S', vis_precio_compra_abm = 'S',"
            " lista_precio_predeterminada = 1;\n");
    }

    // The texts of the detail's edits and labels, by name; "checked" and
    // "visible" entries for the boxes, BAJA and the KVZ group.
    static std::map<QString, QString> Leer(TfrmArticulo* w)
    {
        // Keys are object names; edits with the same object name would overwrite each other, so
        // one entry per name is assumed.
        std::map<QString, QString> v;
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            v[e->objectName()] = e->text();
        // These four labels carry the price list names from configuracion (lista_precio_1..4), in
        // that order.
        for (const char* l : {"Label6", "Label7", "Label9", "Label3"})
            v[QString::fromLatin1(l)] = w->findChild<QLabel*>(QString::fromLatin1(l))->text();
        // Boxes are read as "S" or "N", the same letters the catalog stores, so expected maps can
        // use the stored flags directly.
        for (const char* c : {"dxchbOferta", "dxchbNovedad"})
            v[QString::fromLatin1(c)] = w->findChild<QCheckBox*>(QString::fromLatin1(c))->isChecked() ? "S" : "N";
        // isHidden reads the widget's own flag, so the result does not depend on whether the page
        // holding it is the current one.
        v[QStringLiteral("lBaja")] = w->findChild<QLabel*>(QStringLiteral("lBaja"))->isHidden() ? "N" : "S";
        v[QStringLiteral("gbPrecioKVZ")] =
            w->findChild<QGroupBox*>(QStringLiteral("gbPrecioKVZ"))->isHidden() ? "N" : "S";
        v[QStringLiteral("reDescripcion")] = w->findChild<QTextEdit*>(QStringLiteral("reDescripcion"))->toPlainText();
        // Only the row counts of the two grids are kept, which is enough to tell an article with
        // no related rows from one with some.
        v[QStringLiteral("cxGrid1")] =
            QString::number(w->findChild<TDataGrid*>(QStringLiteral("cxGrid1"))->Model()->rowCount());
        v[QStringLiteral("cxGrid2")] =
            QString::number(w->findChild<TDataGrid*>(QStringLiteral("cxGrid2"))->Model()->rowCount());
        return v;
    }

    // The snapshot has to be taken inside the callback, while the modal window is still open; mas
    // runs after Leer, so its checks see the window as it was read.
    std::map<QString, QString> Abrir(int id, const std::function<void(TfrmArticulo*)>& mas = {})
    {
        std::map<QString, QString> v;
        CuandoSeAbra<TfrmArticulo>([&](TfrmArticulo* w) {
            v = Leer(w);
            if (mas)
                mas(w);
        });
        // LiberarPendientes afterwards lets windows closed during the modal run go away before the
        // next test step.
        EXPECT_EQ(TfrmArticulo::ExecuteModal(nullptr, id), -1);
        LiberarPendientes();
        return v;
    }

    // Names missing from esperado are not checked, so each case lists only what it is about.
    static void Esperar(const std::map<QString, QString>& visto, const std::map<QString, QString>& esperado)
    {
        for (const auto& [nombre, valor] : esperado) {
            const auto it = visto.find(nombre);
            // An ASSERT here returns from Esperar before it->second is read on the end iterator.
            ASSERT_NE(it, visto.end()) << nombre.toStdString();
            EXPECT_EQ(it->second, valor) << nombre.toStdString();
        }
    }
};

TEST_F(ArticuloTest, GeneralPageShowsStoredAmountsInTheApplicationsFormat)
{
    // Neither the system's locale nor its separators are used.
    const QLocale antes;
    // With a US English default, a comma decimal and a dot thousands separator in the expected
    // texts can only come from the application's own format. Failed EXPECTs inside the callback do
    // not return early, so the default is always restored before Esperar.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto v = Abrir(1, [](TfrmArticulo* w) {
        // The default list (index 1) is marked in bold red.
        auto* marcada = w->findChild<QLineEdit*>(QStringLiteral("dxcePrecioLista2"));
        // lista_precio_predeterminada = 1 counts from 0, so the second field, dxcePrecioLista2, is
        // the one marked.
        EXPECT_TRUE(marcada->font().bold());
        EXPECT_EQ(marcada->palette().color(QPalette::Text), QColor(255, 0, 0));
        EXPECT_FALSE(w->findChild<QLineEdit*>(QStringLiteral("dxcePrecioLista1"))->font().bold());
        EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 0);
        EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("Artículo")));
    });
    QLocale::setDefault(antes);
    // The expected amounts are the stored nets with the 21% VAT: list 2 is 1234.565 × 1.21 =
    // 1493.82365, shown "$ 1.493,82"; list 4 is 10 × 1.21 = 12.10; the cost is 60 × 1.21 = 72.60.
    // The 7.25% special discount is the row inserted in SetUp for article 1.
    Esperar(v, {{"dxeNombre", "FILTRO ACEITE"},
                {"dxeCodigo", "FA-100"},
                {"dxeMarca", "FRAM"},
                {"dxeRubro", "Filtros de aceite"},
                {"dxceIVA", "% 21,00"},
                {"Label6", "Mayorista"},
                {"Label7", "Minorista"},
                {"Label9", "Gremio"},
                {"Label3", "Contado"},
                {"dxcePrecioLista1", "$ 121,00"},
                {"dxcePrecioLista2", "$ 1.493,82"},
                {"dxcePrecioLista3", ""},  // list 3 is not shown to the customer
                {"dxcePrecioLista4", "$ 12,10"},
                {"gbPrecioKVZ", "S"},
                {"dxcePrecioListaKVZ", "$ 50,00"},
                {"dxceDescuento1", "% 12,50"},
                {"dxceDescuento2", "% 0,00"},
                {"dxceDescuento3", "% 1.000,00"},
                {"ceDescuentoEspecial", "% 7,25"},
                {"dxcePrecioCostoNeto", "$ 60,00"},
                {"dxcePrecioCostoFinal", "$ 72,60"},
                {"dxchbOferta", "S"},
                {"dxchbNovedad", "N"},
                {"lBaja", "N"},
                {"reDescripcion", "ROSCA 3/4 alta presion\n"},
                {"cxGrid1", "2"},
                {"cxGrid2", "3"}});
    EXPECT_TRUE(cliente->messages().Shown().empty());
    SinErrores();
}

// Percentages keep four decimals and the detail shows each one kept, at
// least two: the VAT, the general discounts and the special one.
TEST_F(ArticuloTest, PercentagesShowEveryDecimalTheyKeep)
{
    // Values that need one, two, three and four decimals: 10.5 is padded to "10,50", while
    // 33.3333, 2.125 and 2.3456 keep every stored decimal. 99999.9999 also exercises the thousands
    // separator.
    cliente->catalog().exec(
        "update articulo set pjeiva = 10.5 where id_articulo = 1;\n"
        "update cliente_desc_especiales set pje_descuento = 2.3456 where id_cliente_desc_especiales = 1;\n"
        "update configuracion set descuento_1 = 33.3333, descuento_2 = 2.125, descuento_3 = 99999.9999;\n");
    const auto v = Abrir(1);
    Esperar(v, {{"dxceIVA", "% 10,50"},
                {"dxceDescuento1", "% 33,3333"},
                {"dxceDescuento2", "% 2,125"},
                {"dxceDescuento3", "% 99.999,9999"},
                {"ceDescuentoEspecial", "% 2,3456"}});
    SinErrores();
}

TEST_F(ArticuloTest, ConfigurationFlagsAndArticleFlags)
{
    // Each case runs one statement, opens one article and checks only the names it lists.
    struct Caso {
        const char* nombre;
        QByteArray sql;
        int id;
        std::map<QString, QString> esperado;
    };
    // The statements pile up on the same catalog in this order. The 999 case therefore runs with
    // vis_precio_compra_abm = 'N' and list index 7 left over from the first two cases.
    const Caso casos[] = {
        {"KVZ block hidden unless exactly 'S'; list 4 marked for an index out of 0..2",
         "update configuracion set vis_precio_compra_abm = 's', lista_precio_predeterminada = 7;", 2,
         {{"gbPrecioKVZ", "N"}, {"ceDescuentoEspecial", "% 0,00"}, {"dxchbNovedad", "S"},
          {"reDescripcion", "Ceramica\nNuevo compuesto"}, {"cxGrid1", "1"}, {"cxGrid2", "1"}}},
        {"BAJA", "update configuracion set vis_precio_compra_abm = 'N';", 3,
         {{"lBaja", "S"}, {"gbPrecioKVZ", "N"}, {"dxceIVA", ""}, {"dxcePrecioLista1", ""}, {"cxGrid2", "0"}}},
        {"lower-case flags do not count", "update articulo set baja = 's', enoferta = 's' where id_articulo = 6;", 6,
         {{"lBaja", "N"}, {"dxchbOferta", "N"}, {"dxchbNovedad", "S"}}},
        {"no such article: empty controls", "", 999,
         {{"dxeNombre", ""}, {"dxeCodigo", ""}, {"dxeMarca", ""}, {"dxceIVA", ""}, {"dxcePrecioLista1", ""},
          {"dxcePrecioListaKVZ", ""}, {"dxcePrecioCostoFinal", ""}, {"ceDescuentoEspecial", "% 0,00"},
          {"dxchbOferta", "N"}, {"dxchbNovedad", "N"}, {"lBaja", "N"}, {"reDescripcion", "\n"}, {"cxGrid1", "0"},
          {"cxGrid2", "0"}}},
    };
    // SCOPED_TRACE tags every failure with the case name, because Esperar's own messages only name
    // the control.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (!c.sql.isEmpty())
            cliente->catalog().exec(c.sql);
        Esperar(Abrir(c.id, [&c](TfrmArticulo* w) {
                    // Only article 2's case checks the marked list: with index 7, outside 0..2,
                    // the fourth field is expected to be bold.
                    if (c.id == 2) {
                        auto* cuarta = w->findChild<QLineEdit*>(QStringLiteral("dxcePrecioLista4"));
                        EXPECT_TRUE(cuarta->font().bold());
                    }
                }),
                c.esperado);
    }
    EXPECT_TRUE(cliente->messages().Shown().empty());
    SinErrores();
}

TEST_F(ArticuloTest, AnIncompleteConfigurationStopsTheOpening)
{
    // A null vis_precio_compra_abm is enough to make the configuration count as incomplete.
    cliente->catalog().exec("update configuracion set vis_precio_compra_abm = null;");
    // The flag lives on the heap so the timer's lambda can set it whenever it fires. If the
    // opening throws before any window exists, the timer only fires in Procesar below, finds no
    // window and leaves the flag false.
    auto abierta = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [abierta] {
        if (auto* w = VentanaAbierta<TfrmArticulo>()) {
            *abierta = true;
            w->Close();
        }
    });
    // The refusal surfaces as EAbort out of ExecuteModal; the only message shown must be the
    // configuration one checked below.
    EXPECT_THROW(TfrmArticulo::ExecuteModal(nullptr, 1), EAbort);
    LiberarPendientes();
    Procesar();
    EXPECT_FALSE(*abierta);
    EXPECT_EQ(cliente->messages().Texts(), QStringList{QStringLiteral("Configuración de sistema incompleta.")});
}

TEST_F(ArticuloTest, PictureCardsReloadOnEveryVisitAndOpenTheViewer)
{
    // a.jpg is a real picture and b.jpg is text with an image name, so one card gets an icon and
    // the other does not.
    Imagen(QStringLiteral("a.jpg"), Qt::red);
    imagenes->write(QStringLiteral("b.jpg"), "no es una imagen");
    QString visto;
    int viewers = 0;
    Abrir(1, [&](TfrmArticulo* w) {
        auto* paginas = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        auto* tarjetas = w->findChild<QListWidget*>(QStringLiteral("cxGridImagenes"));
        auto iconos = [tarjetas] {
            QString s;
            for (int i = 0; i < tarjetas->count(); ++i)
                s += tarjetas->item(i)->data(Qt::UserRole).toString()
                     + (tarjetas->item(i)->icon().isNull() ? QStringLiteral(":- ") : QStringLiteral(":img "));
            return s.trimmed();
        };
        // Nothing is read before the page is entered.
        EXPECT_EQ(tarjetas->count(), 0);
        // Page index 1 holds the picture cards; entering it is what fills them.
        paginas->setCurrentIndex(1);
        EXPECT_EQ(iconos(), QStringLiteral("a.jpg:img b.jpg:-"));

        // The files change while another page is shown: the next visit reads them again.
        paginas->setCurrentIndex(0);
        // Deleting a.jpg and turning b.jpg into a valid picture swaps which card has an icon. The
        // second visit proves the files are read again rather than cached.
        ASSERT_TRUE(QFile::remove(imagenes->file(QStringLiteral("a.jpg"))));
        Imagen(QStringLiteral("b.jpg"), Qt::blue);
        paginas->setCurrentIndex(1);
        EXPECT_EQ(iconos(), QStringLiteral("a.jpg:- b.jpg:img"));

        // A double click on a card whose file is missing opens nothing.
        QTimer::singleShot(0, qApp, [&] {
            if (auto* v = VentanaAbierta<TfrmImagen>()) {
                ++viewers;
                visto = v->NombreActual();
                v->Close();
            }
        });
        tarjetas->setCurrentRow(0);
        // The handler is called directly with the list, so the current row set just before is the
        // card it acts on.
        w->cxGridImagenesVistaCellDblClick(tarjetas);
        Procesar();
        EXPECT_EQ(viewers, 0);
        // The card of b.jpg opens the viewer on it.
        CuandoSeAbra<TfrmImagen>([&](TfrmImagen* v) {
            ++viewers;
            visto = v->NombreActual();
        });
        tarjetas->setCurrentRow(1);
        w->cxGridImagenesVistaCellDblClick(tarjetas);
        LiberarPendientes();
    });
    // Exactly one viewer opened over the whole test, the one for b.jpg.
    EXPECT_EQ(viewers, 1);
    EXPECT_EQ(visto, QStringLiteral("b.jpg"));
    SinErrores();
}

// Pictures that share an ORDEN, or have none, still open the one whose
// card was double-clicked, in the detail and in the article list.
TEST_F(ArticuloTest, ADoubleClickedCardOpensItsOwnPicture)
{
    for (const char* n : {"uno.jpg", "dos.jpg", "tres.jpg"})
        Imagen(QString::fromLatin1(n), Qt::darkGreen);
    // Two pictures share ORDEN 1 and one has none. The expected order below puts the card without
    // ORDEN first, then 51 before 52, so a lookup by ORDEN alone could open the wrong file.
    cliente->catalog().exec(
        "delete from articulo_imagen where id_articulo = 1;\n"
        "insert into articulo_imagen (id_articulo_imagen, id_articulo, nombre, orden) values (51, 1, 'uno.jpg', 1);\n"
        "insert into articulo_imagen (id_articulo_imagen, id_articulo, nombre, orden) values (52, 1, 'dos.jpg', 1);\n"
        "insert into articulo_imagen (id_articulo_imagen, id_articulo, nombre, orden) values (53, 1, 'tres.jpg', null);\n");
    // Each card double-clicked in turn: the card's name and the picture the
    // viewer shows.
    auto dobleClic = [](QListWidget* tarjetas) {
        QStringList vistos;
        // Events are processed before measuring item rectangles, so the cards are laid out.
        Procesar();
        for (int i = 0; i < tarjetas->count(); ++i) {
            QString visto;
            CuandoSeAbra<TfrmImagen>([&visto](TfrmImagen* v) { visto = v->NombreActual(); });
            // Scrolling first keeps the item's rectangle inside the viewport, so the synthetic
            // double click lands on that card.
            tarjetas->scrollToItem(tarjetas->item(i));
            DobleClic(tarjetas->viewport(), tarjetas->visualItemRect(tarjetas->item(i)).center());
            LiberarPendientes();
            // Each entry pairs the card's own file name with the name the viewer showed, so a
            // mismatch shows which card opened which picture.
            vistos << tarjetas->item(i)->data(Qt::UserRole).toString() + QStringLiteral("->") + visto;
        }
        return vistos;
    };
    const QStringList esperado{QStringLiteral("tres.jpg->tres.jpg"), QStringLiteral("uno.jpg->uno.jpg"),
                               QStringLiteral("dos.jpg->dos.jpg")};

    QStringList enDetalle;
    Abrir(1, [&](TfrmArticulo* w) {
        w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        enDetalle = dobleClic(w->findChild<QListWidget*>(QStringLiteral("cxGridImagenes")));
    });
    EXPECT_EQ(enDetalle, esperado);

    dmlectura->TransLectura().Rollback();  // the list starts its own
    QStringList enLista;
    CuandoSeAbra<TfrmListadoArticulos>([&](TfrmListadoArticulos* lista) {
        // Article 1 must be the current row, and ActualizarPaneles fills its picture cards before
        // they are clicked.
        ASSERT_TRUE(lista->DataSetGrilla()->Locate(QStringLiteral("ID_ARTICULO"), 1));
        lista->ActualizarPaneles();
        enLista = dobleClic(lista->findChild<QListWidget*>(QStringLiteral("cxGridImagenes")));
    });
    TfrmListadoArticulos::ExecuteModal(nullptr, 0);
    EXPECT_EQ(enLista, esperado);
    SinErrores();
}

TEST_F(ArticuloTest, StockButtonAsksForThisArticle)
{
    // The web service points at an unused loopback port, so the stock window shows its
    // no-connection text instead of a stock figure.
    cliente->catalog().exec(QStringLiteral("update configuracion set ws_url = 'http://127.0.0.1:%1/';")
                                .arg(UnusedLoopbackPort())
                                .toUtf8());
    QString articulo, stock;
    Abrir(6, [&](TfrmArticulo* w) {
        CuandoSeAbra<TfrmConsultaStock>([&](TfrmConsultaStock* s) {
            articulo = s->findChild<QLabel*>(QStringLiteral("lArticulo"))->text();
            stock = s->findChild<QLabel*>(QStringLiteral("lStock"))->text();
        });
        w->findChild<QAction*>(QStringLiteral("AcConsultaStock"))->trigger();
    });
    // The stock window's label shows the code in parentheses followed by the name of article 6.
    EXPECT_EQ(articulo, QStringLiteral("(SE-600) SENSOR"));
    EXPECT_EQ(stock, TfrmConsultaStock::TextoSinConexion());
    SinErrores();
}

// The article list opens the detail of its current row by double click,
// Enter and "Visualizar" (F4), and the picture viewer from its cards.
TEST_F(ArticuloTest, TheArticleListOpensTheDetailAndTheViewer)
{
    Imagen(QStringLiteral("a.jpg"), Qt::red);
    dmlectura->TransLectura().Rollback();  // the list starts its own
    QStringList codigos;
    QString imagen;
    CuandoSeAbra<TfrmListadoArticulos>([&](TfrmListadoArticulos* lista) {
        auto anotar = [&codigos] {
            CuandoSeAbra<TfrmArticulo>([&codigos](TfrmArticulo* w) {
                codigos << w->findChild<QLineEdit*>(QStringLiteral("dxeCodigo"))->text();
            });
        };
        // Each Locate makes a different article current before one of the three ways of opening
        // it. Registering anotar before each opening keeps codigos in the order 2, 3, 6.
        ASSERT_TRUE(lista->DataSetGrilla()->Locate(QStringLiteral("ID_ARTICULO"), 2));
        anotar();
        lista->dxdbListaDblClick(nullptr);
        ASSERT_TRUE(lista->DataSetGrilla()->Locate(QStringLiteral("ID_ARTICULO"), 3));
        anotar();
        lista->findChild<QAction*>(QStringLiteral("acVisualizar"))->trigger();
        ASSERT_TRUE(lista->DataSetGrilla()->Locate(QStringLiteral("ID_ARTICULO"), 6));
        anotar();
        auto* grilla = lista->findChild<TDataGrid*>(QStringLiteral("cxGrid1"));
        // The grid must have focus for the Return key to reach it.
        grilla->setFocus();
        QTest::keyClick(grilla, Qt::Key_Return);

        ASSERT_TRUE(lista->DataSetGrilla()->Locate(QStringLiteral("ID_ARTICULO"), 1));
        lista->ActualizarPaneles();
        auto* tarjetas = lista->findChild<QListWidget*>(QStringLiteral("cxGridImagenes"));
        // Article 1 has two picture rows in the catalog; row 0 is a.jpg, the only file written
        // here.
        ASSERT_EQ(tarjetas->count(), 2);
        tarjetas->setCurrentRow(0);
        CuandoSeAbra<TfrmImagen>([&imagen](TfrmImagen* v) { imagen = v->NombreActual(); });
        lista->cxGridImagenesVistaCellDblClick(tarjetas);
    });
    TfrmListadoArticulos::ExecuteModal(nullptr, 0);
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("PF-200"), QStringLiteral("BJ-300"), QStringLiteral("SE-600")}));
    EXPECT_EQ(imagen, QStringLiteral("a.jpg"));
    SinErrores();
}

// The list of equivalent parts opens the detail of its row, and the action
// frame asks for the stock of the row it was given.
TEST_F(ArticuloTest, TheEquivalentsListOpensTheDetailAndTheFrameAsksForStock)
{
    // Equivalence type 'E' from article 1 to article 2, so the list opened for 1 with "E" shows
    // article 2. The unused port keeps the stock query offline.
    cliente->catalog().exec(
        "insert into articulo_equivalente (id_articulo_equivalente, id_articulo, id_articulo_relacionado, tipo)"
        " values (1, 1, 2, 'E');\n"
        "update configuracion set ws_url = 'http://127.0.0.1:" + QByteArray::number(UnusedLoopbackPort()) + "/';\n");
    dmlectura->TransLectura().Rollback();  // the list starts its own
    QStringList vistos;
    CuandoSeAbra<TfrmListadoArticulosEquivalentes>([&vistos](TfrmListadoArticulosEquivalentes* lista) {
        ASSERT_TRUE(lista->DataSetGrilla()->Locate(QStringLiteral("ID_ARTICULO"), 2));
        CuandoSeAbra<TfrmArticulo>([&vistos](TfrmArticulo* w) {
            vistos << w->findChild<QLineEdit*>(QStringLiteral("dxeCodigo"))->text();
        });
        lista->findChild<QAction*>(QStringLiteral("acVisualizar"))->trigger();
        CuandoSeAbra<TfrmConsultaStock>([&vistos](TfrmConsultaStock* w) {
            vistos << w->findChild<QLabel*>(QStringLiteral("lArticulo"))->text();
        });
        // The frame's button acts on the row the frame was given, article 2, whose label is
        // "(PF-200) PASTILLA DE FRENO".
        lista->Frame()->tbConsultarStock->click();
    });
    TfrmListadoArticulosEquivalentes::ExecuteModal(nullptr, 1, QStringLiteral("E"));
    LiberarPendientes();
    // The detail's code comes before the stock label because the actions are triggered in that
    // order.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("PF-200"), QStringLiteral("(PF-200) PASTILLA DE FRENO")}));
    SinErrores();
}

} // namespace
