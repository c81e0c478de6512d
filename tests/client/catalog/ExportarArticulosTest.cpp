/*
 * Checks the article export to an xls file against the article list and drives the export dialog.
 * The fixture loads the shared catalog plus two extra articles and collects every exception
 * reported to the application in errores. Consultar runs a bound statement on the read transaction
 * and hands the open query to a callback, which ExportarArticulosXls reads. LeerXls turns the
 * written file into JSON sheets with values, bold, merged and formats, and ArticulosDelArchivo
 * flattens those to group|code rows for comparison. DialogoExportarTest opens the modal dialog and
 * works it from a zero timer that fires inside its event loop, while ScriptedFileChooser supplies
 * the file chooser's answers in order.
 */
#include "Application.h"
#include "ArticleCatalogFixture.h"
#include "XlsLeido.h"
#include "ArticleListQuery.h"
#include "ClientFixture.h"
#include "ExportarArticulos.h"
#include "FileChooser.h"
#include "FrameRubro.h"
#include "IBQuery.h"
#include "ListadoArticulos.h"
#include "TransactionGuard.h"
#include "XlsFormat.h"
#include "dm_lectura.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Lets gtest print QString values in failure messages as quoted text instead of raw bytes.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// More articles beside the shared catalog: a code with an apostrophe, a name
// with the words of another in the other order, two categories under Motor.
const char* kMasArticulos = R"SQL(
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR,
  PJEIVA, PRECIO_COSTO_NETO, BAJA, EXCLUIR)
  VALUES (7, 'FILTRO AIRE SECO', 'FILTRO AIRE', 'FX''700', 2, 2, 1, 21, 10.5, 'N', 'N');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR,
  PJEIVA, PRECIO_COSTO_NETO, BAJA, EXCLUIR)
  VALUES (8, 'ACEITE PARA FILTRO', 'ACEITE', 'AC-800', 1, 0, 1, 10.5, 1234.5678, 'N', 'N');
)SQL";

// (group, code) of every article row of a file, in file order, skipping the
// header of each sheet; group rows give the group of the rows after them.
QStringList ArticulosDelArchivo(const QJsonObject& libro, const QString& titulo)
{
    QStringList filas;
    // Declared outside both loops, so the group of the last group row carries on to later rows,
    // across sheets as well.
    QString grupo;
    for (const QJsonValue hoja : libro["sheets"].toArray()) {
        const QJsonArray valores = hoja.toObject()["values"].toArray();
        // Starts at 1 because row 0 of every sheet is the header.
        for (qsizetype r = 1; r < valores.size(); ++r) {
            const QString primera = valores[r].toArray()[0].toString();
            // Group rows read title plus " : "; mid drops both, so with titulo Rubro, "Rubro :
            // Filtros" gives group Filtros, and the next article row FX'700 becomes
            // "Filtros|FX'700".
            if (primera.startsWith(titulo + QStringLiteral(" : ")))
                grupo = primera.mid(titulo.size() + 3);
            else
                filas << grupo + QLatin1Char('|') + primera;
        }
    }
    return filas;
}

// Each test gets a fresh client fixture with the catalog loaded and an empty temporary folder for
// the files it writes.
class ExportarArticulosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cliente = std::make_unique<ClientFixture>();
        // kMasArticulos runs after the shared catalog, whose brand and category ids its two rows
        // use.
        cliente->catalog().exec(ArticleCatalogScript());
        cliente->catalog().exec(kMasArticulos);
        carpeta = std::make_unique<TempDir>();
        // Exceptions reported to the application are collected instead of shown, so tests can end
        // by checking that errores is empty.
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
    }
    void TearDown() override
    {
        // Deletes widgets scheduled with deleteLater while the client fixture still exists, then
        // clears the handler, whose lambda captures this, before the fixture goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application().SetOnException({});
        cliente.reset();
    }

    // Runs a statement on the read transaction and hands the open query.
    void Consultar(const BoundStatement& st, const std::function<void(TIBQuery&)>& usar)
    {
        // The guard stays in scope for the whole callback, so the query is read while the read
        // transaction is open.
        TransactionGuard lectura(dmlectura->IBTRead);
        TIBQuery q;
        q.SetTransaction(&dmlectura->IBTRead);
        q.SetSQL(st.sql);
        // Every parameter is bound by name, so the statement runs as the export would run it.
        for (const auto& [nombre, valor] : st.params)
            q.ParamByName(nombre).SetValue(valor);
        q.Open();
        usar(q);
    }

    // What the article list shows for a filter, less the withdrawn articles,
    // as (category, code) in the export's order: category name, article name.
    QStringList ListadoSinBajas(ArticleListFilter f)
    {
        struct Fila {
            QString rubro, nombre, codigo;
            int id;
        };
        std::vector<Fila> filas;
        Consultar(ArticleListQuery(f).Build(), [&](TIBQuery& q) {
            // Reads every row and leaves out those with BAJA S, the withdrawn articles, to match
            // the export.
            for (; !q.Eof(); q.Next())
                if (q.FieldByName(QStringLiteral("BAJA")).AsString() != QLatin1String("S"))
                    filas.push_back({q.FieldByName(QStringLiteral("RUBRO")).AsString(),
                                     q.FieldByName(QStringLiteral("ARTICULO")).AsString(),
                                     q.FieldByName(QStringLiteral("CODIGO")).AsString(),
                                     q.FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger()});
        });
        // Sorts as the export groups: category name, then article name, with the id breaking ties
        // between equal names so the order is fixed.
        std::sort(filas.begin(), filas.end(), [](const Fila& a, const Fila& b) {
            return std::tie(a.rubro, a.nombre, a.id) < std::tie(b.rubro, b.nombre, b.id);
        });
        QStringList out;
        for (const Fila& x : filas)
            out << x.rubro + QLatin1Char('|') + x.codigo;
        return out;
    }

    std::unique_ptr<ClientFixture> cliente;
    std::unique_ptr<TempDir> carpeta;
    QStringList errores;
};

// One row of the filter table: how the list's filter is set, the category frame's value handed to
// FiltrosDelListado, and the codes expected.
struct CasoFiltro {
    const char* nombre;
    std::function<void(ArticleListFilter&)> listado;  // the list's checked filters
    QVariant idRubroSeleccionado;                     // what the category frame holds
    QStringList codigos;                              // the codes expected, as a check on the list itself
};

TEST_F(ExportarArticulosTest, ExportSelectsWhatTheListShowsForTheSameFilters)
{
    // Cases cover each filter alone, blank or zero values that add no condition, all four at once,
    // and list-only filters; for example "filtro  aceite" keeps FA-100 and AC-800 (ACEITE PARA
    // FILTRO, words reversed) despite the double space.
    const std::vector<CasoFiltro> casos{
        {"no filter", [](ArticleListFilter&) {}, {}, {"FX'700", "FA-100", "PF-200", "AC-800", "SE-600"}},
        {"code", [](ArticleListFilter& f) { f.codigo = true; f.codigoTexto = "fa-1"; }, {}, {"FA-100"}},
        {"code with an apostrophe", [](ArticleListFilter& f) { f.codigo = true; f.codigoTexto = "X'7"; }, {}, {"FX'700"}},
        {"words of the name in any order",
         [](ArticleListFilter& f) { f.contencion = true; f.contencionTexto = "filtro  aceite"; }, {},
         {"FA-100", "AC-800"}},
        {"blank name search", [](ArticleListFilter& f) { f.contencion = true; f.contencionTexto = "  "; }, {},
         {"FX'700", "FA-100", "PF-200", "AC-800", "SE-600"}},
        {"category with sub-categories",
         [](ArticleListFilter& f) { f.rubro = true; f.subRubros = true; f.idRubro = 1; }, QVariant("1,2,3"),
         {"FX'700", "FA-100"}},
        {"category 0 with sub-categories: no condition",
         [](ArticleListFilter& f) { f.rubro = true; f.subRubros = true; f.idRubro = 0; }, QVariant(0),
         {"FX'700", "FA-100", "PF-200", "AC-800", "SE-600"}},
        {"category 0 alone", [](ArticleListFilter& f) { f.rubro = true; f.idRubro = 0; }, QVariant(0),
         {"AC-800", "SE-600"}},
        {"brand", [](ArticleListFilter& f) { f.marca = true; f.idMarca = 2; }, {}, {"FX'700", "FA-100", "SE-600"}},
        {"brand box empty: no condition", [](ArticleListFilter& f) { f.marca = true; }, {},
         {"FX'700", "FA-100", "PF-200", "AC-800", "SE-600"}},
        {"all four",
         [](ArticleListFilter& f) {
             f.rubro = true; f.subRubros = true; f.idRubro = 1;
             f.marca = true; f.idMarca = 2;
             f.codigo = true; f.codigoTexto = "F";
             f.contencion = true; f.contencionTexto = "FILTRO";
         },
         QVariant("1,2,3"), {"FX'700", "FA-100"}},
        {"filters that never reach the export",
         [](ArticleListFilter& f) { f.oferta = true; f.discontinuos = true; f.orden = ArticleListFilter::Orden::Nombre; },
         {}, {"FX'700", "FA-100", "PF-200", "AC-800", "SE-600"}},
    };
    for (const CasoFiltro& c : casos) {
        SCOPED_TRACE(c.nombre);
        ArticleListFilter listado;
        c.listado(listado);
        // FiltrosDelListado builds the dialog's filters from the list's filter plus the category
        // frame's value.
        const TFiltrosSeleccionado filtros = FiltrosDelListado(listado, c.idRubroSeleccionado);
        OpcionesExportacion o;
        // The options mirror what the dialog enables: a filter is on only when it was handed on,
        // and an IdMarca of -1 means no brand.
        o.codigo = !filtros.Codigo().isEmpty();
        o.contencion = !filtros.Contencion().isEmpty();
        o.rubro = !filtros.IdRubro().isEmpty();
        o.marca = filtros.IdMarca() != -1;
        // Prices are set because the dialog refuses to export without a price type.
        o.precioNeto = o.precioFinal = true;

        const BoundStatement st = ConsultaExportacion(filtros, o);
        // Any typed text longer than two characters must travel as a bound parameter and never
        // appear in the SQL text, which keeps the apostrophe in X'7 out of the statement.
        for (const auto& [nombre, valor] : st.params)
            if (valor.typeId() == QMetaType::QString && valor.toString().size() > 2) {
                EXPECT_FALSE(st.sql.contains(valor.toString())) << "typed text in the statement";
            }
        // Category 0 with sub-categories must not turn into an in (0) list; that case expects no
        // category condition at all.
        EXPECT_FALSE(st.sql.contains(QLatin1String("in (0)")));
        const QString archivo = carpeta->file(QStringLiteral("exp.xls"));
        // The export reads the query's rows inside Consultar, while the read transaction is open.
        Consultar(st, [&](TIBQuery& q) { ExportarArticulosXls(archivo, q, o); });
        const QStringList enArchivo = ArticulosDelArchivo(LeerXls(archivo), QStringLiteral("Rubro"));

        // The list's rows for the filters that reach the export.
        ArticleListFilter mismos;
        // Only code, name, category and brand are copied; offers, discontinued and order stay at
        // their defaults, which is why the last case still expects every article.
        mismos.codigo = listado.codigo;
        mismos.codigoTexto = listado.codigoTexto;
        mismos.contencion = listado.contencion;
        mismos.contencionTexto = listado.contencionTexto;
        mismos.rubro = listado.rubro;
        mismos.subRubros = listado.subRubros;
        mismos.idRubro = listado.idRubro;
        mismos.marca = listado.marca;
        mismos.idMarca = listado.idMarca;
        // File and list must match row for row, order included.
        EXPECT_EQ(enArchivo, ListadoSinBajas(mismos));
        QStringList codigos;
        for (const QString& f : enArchivo)
            codigos << f.section(QLatin1Char('|'), 1);
        // The fixed codes guard against the list query and the export being wrong in the same way.
        EXPECT_EQ(codigos, c.codigos);
    }
}

TEST_F(ExportarArticulosTest, TheFileHoldsGroupRowsHeadersAndPricesAsNumbers)
{
    struct Caso {
        const char* nombre;
        bool porMarca, neto, final;
        QStringList cabecera;
        QStringList primeras;  // first column of the first rows
    };
    // By category the group rows sit at indices 1, 3, 5 and 7 with the articles between them; by
    // brand BOSCH holds AC-800 and PF-200 and FRAM the other three.
    const std::vector<Caso> casos{
        {"by category, both prices", false, true, true, {"Código", "Precio Neto", "Precio Final", "Nombre"},
         {"Código", "Rubro : Filtros", "FX'700", "Rubro : Filtros de aceite", "FA-100", "Rubro : Frenos", "PF-200",
          "Rubro : General", "AC-800", "SE-600"}},
        {"by brand, net price", true, true, false, {"Código", "Precio Neto", "Nombre"},
         {"Código", "Marca : BOSCH", "AC-800", "PF-200", "Marca : FRAM", "FA-100", "FX'700", "SE-600"}},
        {"final price only", false, false, true, {"Código", "Precio Final", "Nombre"}, {"Código", "Rubro : Filtros"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        OpcionesExportacion o;
        o.porMarca = c.porMarca;
        o.precioNeto = c.neto;
        o.precioFinal = c.final;
        const QString archivo = carpeta->file(QStringLiteral("grupos.xls"));
        int escritas = 0;
        // No filters, so all five live articles are written.
        Consultar(ConsultaExportacion(TFiltrosSeleccionado(), o),
                  [&](TIBQuery& q) { escritas = ExportarArticulosXls(archivo, q, o); });
        // The count returned is of articles only: five here, with group and header rows not
        // counted.
        EXPECT_EQ(escritas, 5);
        const QJsonObject hoja = LeerXls(archivo)["sheets"].toArray()[0].toObject();
        const QJsonArray valores = hoja["values"].toArray();
        QStringList cabecera;
        for (const QJsonValue v : valores[0].toArray())
            cabecera << v.toString();
        EXPECT_EQ(cabecera, c.cabecera);
        QStringList primeras;
        // Only as many leading rows as the case lists are compared, so the last case checks just
        // the header and its first group row.
        for (qsizetype r = 0; r < std::min<qsizetype>(valores.size(), c.primeras.size()); ++r)
            primeras << valores[r].toArray()[0].toString();
        EXPECT_EQ(primeras, c.primeras);
        // Group rows: bold, merged over every column.
        EXPECT_TRUE(hoja["bold"].toArray()[1].toArray()[0].toBool());
        // The first merged range starts at the group row at index 1 and spans from column 0 across
        // as many columns as the header has, three or four here.
        EXPECT_EQ(hoja["merged"].toArray()[0].toArray(), (QJsonArray{1, 2, 0, int(c.cabecera.size())}));
    }

    // Prices as numbers with two decimals; the name last.
    OpcionesExportacion o;
    o.precioNeto = o.precioFinal = true;
    const QString archivo = carpeta->file(QStringLiteral("precios.xls"));
    Consultar(ConsultaExportacion(TFiltrosSeleccionado(), o), [&](TIBQuery& q) { ExportarArticulosXls(archivo, q, o); });
    const QJsonObject hoja = LeerXls(archivo)["sheets"].toArray()[0].toObject();
    // Index 8 is AC-800 with both prices by category: the header, then Filtros, FX'700, Filtros de
    // aceite, FA-100, Frenos, PF-200 and General take indices 0 to 7.
    const QJsonArray ac800 = hoja["values"].toArray()[8].toArray();
    EXPECT_EQ(ac800[0].toString(), QStringLiteral("AC-800"));
    // The net price is the stored cost unrounded; the two decimals come only from the cell format
    // checked below.
    EXPECT_DOUBLE_EQ(ac800[1].toDouble(), 1234.5678);
    // AC-800 has PJEIVA 10.5, so its final price is the net one times 1.105.
    EXPECT_NEAR(ac800[2].toDouble(), 1234.5678 * 1.105, 1e-6);
    EXPECT_EQ(ac800[3].toString(), QStringLiteral("ACEITE PARA FILTRO"));
    EXPECT_EQ(hoja["formats"].toArray()[8].toArray()[1].toString(), QStringLiteral("#,##0.00"));
    EXPECT_TRUE(hoja["values"].toArray()[9].toArray()[1].isNull());  // SE-600 has no cost price: blank
}

TEST_F(ExportarArticulosTest, MoreRowsThanASheetHoldsContinueOnFurtherSheets)
{
    // Adds 70,000 articles, ids 100 to 70099, with cost equal to the id and brand 1 + MOD(i, 2),
    // so 35,000 go to brand 1 and 35,000 to brand 2, all in category 4.
    cliente->catalog().exec(R"SQL(
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE i INTEGER = 100; BEGIN
  WHILE (i < 70100) DO BEGIN
    INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR,
      PRECIO_COSTO_NETO, BAJA, EXCLUIR)
      VALUES (:i, 'ART' || ASCII_CHAR(205) || 'CULO ' || ASCII_CHAR(209) || ' ' || LPAD(:i, 6, '0'), 'ART', 'C' || :i, 1 + MOD(:i, 2), 4, 1, :i, 'N', 'N');
    i = i + 1;
  END
END^
SET TERM ; ^
)SQL");
    OpcionesExportacion o;
    // Grouped by brand, so each group is large and one runs past the end of the first sheet.
    o.porMarca = true;
    o.precioNeto = true;
    const QString archivo = carpeta->file(QStringLiteral("largo.xls"));
    int escritas = 0;
    Consultar(ConsultaExportacion(TFiltrosSeleccionado(), o), [&](TIBQuery& q) {
        escritas = ExportarArticulosXls(archivo, q, o);
        // Written as the rows came: the query never held them all.
        EXPECT_LE(q.RecordCount(), 4096);
    });
    // The 70,000 added plus the five catalog articles still live.
    EXPECT_EQ(escritas, 70005);
    const QJsonObject libro = LeerXls(archivo);
    const QJsonArray hojas = libro["sheets"].toArray();
    ASSERT_EQ(hojas.size(), 2);
    // The first sheet is full at 65,536 rows: header, BOSCH group row, 35,002 BOSCH articles, FRAM
    // group row and 30,531 FRAM articles; the other 4,472 FRAM articles go to the second sheet.
    EXPECT_EQ(hojas[0].toObject()["values"].toArray().size(), 65536);
    const QJsonArray segunda = hojas[1].toObject()["values"].toArray();
    // Each new sheet starts with its own header row.
    EXPECT_EQ(segunda[0].toArray()[0].toString(), QStringLiteral("Código"));
    EXPECT_EQ(segunda[0].toArray()[2].toString(), QStringLiteral("Nombre"));
    // The second sheet goes on with FRAM's rows under FRAM's group row.
    EXPECT_EQ(segunda[1].toArray()[0].toString(), QStringLiteral("Marca : FRAM"));
    EXPECT_TRUE(hojas[1].toObject()["bold"].toArray()[1].toArray()[0].toBool());
    // Every article once, each under its brand: 70,005 rows and two groups.
    const QStringList filas = ArticulosDelArchivo(libro, QStringLiteral("Marca"));
    EXPECT_EQ(filas.size(), 70005);
    // 35,000 generated brand 1 articles plus AC-800 and PF-200 from the catalog.
    EXPECT_EQ(filas.filter(QStringLiteral("BOSCH|")).size(), 35000 + 2);
    EXPECT_EQ(filas.last(), QStringLiteral("FRAM|SE-600"));
    // Names beyond ASCII, each beside its own code, on both sheets.
    int nombres = 0;
    for (const QJsonValue hoja : hojas)
        for (const QJsonValue fila : hoja.toObject()["values"].toArray()) {
            const QString codigo = fila.toArray()[0].toString();
            // Generated codes are C plus the id; no catalog code starts with C, and the header
            // Código is skipped.
            if (codigo.startsWith(QLatin1Char('C')) && codigo != QStringLiteral("Código")) {
                ++nombres;
                EXPECT_EQ(fila.toArray()[2].toString(),
                          QStringLiteral("ARTÍCULO Ñ %1").arg(codigo.mid(1).toInt(), 6, 10, QLatin1Char('0')));
            }
        }
    EXPECT_EQ(nombres, 70000);

    // Failing midway (no folder for the rows waiting to be put together): an
    // error, and the file under its name stays as it was.
    const QByteArray tmp = qgetenv("TMPDIR");
    Consultar(ConsultaExportacion(TFiltrosSeleccionado(), o), [&](TIBQuery& q) {
        // Pointed at a folder that does not exist only inside the callback, after the query is
        // already open.
        qputenv("TMPDIR", QFile::encodeName(carpeta->file(QStringLiteral("no-existe"))));
        EXPECT_THROW(ExportarArticulosXls(archivo, q, o), XlsError);
        // A variable that was unset is unset again rather than set to an empty value.
        tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
    });
    // The file still holds the rows of the first export.
    EXPECT_EQ(ArticulosDelArchivo(LeerXls(archivo), QStringLiteral("Marca")), filas);
    EXPECT_EQ(QDir(carpeta->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("largo.xls")});
}

// The dialog, opened on its own: `paso` runs while it is open.
class DialogoExportarTest : public ExportarArticulosTest {
protected:
    // Opens the modal dialog with these filters and runs paso from a zero timer, which fires
    // inside the dialog's event loop once it is shown.
    void Abrir(const TFiltrosSeleccionado& filtros, const std::function<void(QWidget*)>& paso)
    {
        abierto = false;
        // Capturing by reference holds because ExecuteModal below blocks until the dialog has
        // closed.
        QTimer::singleShot(0, qApp, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == QLatin1String("frmExportarArticulos") && t->isVisible()) {
                    abierto = true;
                    // The QPointer turns null if paso led to the dialog being deleted, so close is
                    // called only on a live, still visible dialog.
                    const QPointer<QWidget> d(t);
                    paso(t);
                    if (d && d->isVisible())
                        d->close();
                    return;
                }
            // Reached only when no visible widget with that object name exists when the timer
            // fires.
            ADD_FAILURE() << "the dialog did not open";
        });
        // Each call in these tests expects -1, whether the dialog was closed, cancelled or
        // accepted.
        EXPECT_EQ(TfrmExportarArticulos::ExecuteModal(nullptr, &filtros).toInt(), -1);
    }
    static void Marcar(QWidget* d, const char* caja, bool on = true) { d->findChild<QCheckBox*>(caja)->setChecked(on); }
    static void Aceptar(QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("bAceptar"))->click(); }
    bool abierto = false;
};

TEST_F(DialogoExportarTest, FilterBoxesFollowTheFiltersHandedOn)
{
    struct Caso {
        const char* nombre;
        std::function<void(TFiltrosSeleccionado&)> llenar;
        bool codigo, contencion, rubro, marca;
    };
    // A filter counts as handed on once set, even to 0 or "0"; brand 0 differs from the unset -1.
    const std::vector<Caso> casos{
        {"none", [](TFiltrosSeleccionado&) {}, false, false, false, false},
        {"code and brand", [](TFiltrosSeleccionado& f) { f.SetCodigo("A"); f.SetIdMarca(0); }, true, false, false, true},
        {"name and category", [](TFiltrosSeleccionado& f) { f.SetContencion("x"); f.SetIdRubro("0"); }, false, true,
         true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TFiltrosSeleccionado f;
        c.llenar(f);
        Abrir(f, [&](QWidget* d) {
            const std::pair<const char*, bool> cajas[]{
                {"chbCodigo", c.codigo}, {"chbContencion", c.contencion}, {"chbRubro", c.rubro}, {"chbMarca", c.marca}};
            for (const auto& [nombre, activa] : cajas) {
                auto* caja = d->findChild<QCheckBox*>(nombre);
                EXPECT_EQ(caja->isChecked(), activa) << nombre;
                // A box is enabled only when its filter was handed on, so a handed filter can be
                // cleared but one not handed cannot be ticked.
                EXPECT_EQ(caja->isEnabled(), activa) << nombre;
            }
            // Defaults on opening: grouped by category and no price type.
            EXPECT_TRUE(d->findChild<QRadioButton*>("rbRubro")->isChecked());
            EXPECT_FALSE(d->findChild<QCheckBox*>("chbPrecioNeto")->isChecked());
            EXPECT_FALSE(d->findChild<QCheckBox*>("chbPrecioFinal")->isChecked());
            EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral("Exportar listado de artículos")));
        });
        EXPECT_TRUE(abierto);
    }
}

TEST_F(DialogoExportarTest, AcceptWithoutPriceCancelledAndWrittenExports)
{
    // Answers are used in order: the empty one stands for cancelling the file dialog, then the
    // real path.
    ScriptedFileChooser archivos;
    const QString archivo = carpeta->file(QStringLiteral("articulos.xls"));
    archivos.Answer(QString());
    archivos.Answer(archivo);
    TFiltrosSeleccionado filtros;
    filtros.SetCodigo(QStringLiteral("F"));
    // No price type: the message, and the dialog stays.
    Abrir(filtros, [&](QWidget* d) {
        // With no price type ticked, accepting shows one message and asks for no file.
        Aceptar(d);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(cliente->messages().Texts(),
                  QStringList{QStringLiteral("Debe seleccionar al menos un tipo de precio a exportar.")});
        EXPECT_EQ(cliente->messages().Last().helpContext, 1);
        // Cancelled in the file dialog: nothing written, no message, closed.
        Marcar(d, "chbPrecioNeto");
        Aceptar(d);
        // Lets the close that accepting triggers take effect before visibility is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(d->isVisible());
    });
    // Still only the price message: cancelling adds none.
    EXPECT_EQ(cliente->messages().Texts().size(), 1);
    EXPECT_EQ(QDir(carpeta->path()).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // Written: the success text with the file name; the code filter kept.
    cliente->messages().Clear();
    Abrir(filtros, [&](QWidget* d) {
        Marcar(d, "chbPrecioFinal");
        // Grouped by brand this time.
        d->findChild<QRadioButton*>("rbMarca")->setChecked(true);
        Aceptar(d);
    });
    // Two requests: the cancelled one and this one; the refused accept asked for no file.
    ASSERT_EQ(archivos.requests.size(), 2u);
    EXPECT_EQ(archivos.requests[1].defaultSuffix, QStringLiteral("xls"));
    EXPECT_EQ(cliente->messages().Texts(),
              QStringList{QStringLiteral("La exportación se realizó con éxito.\nEl archivo de exportación se guardo en:\n")
                          + archivo});
    // The code filter F keeps PF-200, FA-100 and FX'700, grouped BOSCH before FRAM.
    EXPECT_EQ(ArticulosDelArchivo(LeerXls(archivo), QStringLiteral("Marca")),
              (QStringList{"BOSCH|PF-200", "FRAM|FA-100", "FRAM|FX'700"}));
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

TEST_F(DialogoExportarTest, AFileThatCannotBeWrittenLeavesNothingUnderItsName)
{
    const QString soloLectura = carpeta->file(QStringLiteral("protegido.xls"));
    {
        QFile f(soloLectura);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    // Read-only for everyone, so opening it for writing fails.
    QFile::setPermissions(soloLectura, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString carpetaComoArchivo = carpeta->file(QStringLiteral("sub.xls"));
    // A folder under the file's name.
    ASSERT_TRUE(QDir(carpeta->path()).mkdir(QStringLiteral("sub.xls")));
    // Its parent folder does not exist.
    const QString sinCarpeta = carpeta->file(QStringLiteral("no/existe.xls"));
    for (const QString& destino : {soloLectura, carpetaComoArchivo, sinCarpeta}) {
        SCOPED_TRACE(destino.toStdString());
        // A fresh chooser per destination, each with a single answer.
        ScriptedFileChooser archivos;
        archivos.Answer(destino);
        cliente->messages().Clear();
        Abrir(TFiltrosSeleccionado(), [&](QWidget* d) {
            Marcar(d, "chbPrecioNeto");
            Aceptar(d);
            QCoreApplication::processEvents();
            EXPECT_FALSE(d->isVisible());
        });
        // Each failure ends in the same error message, with the dialog closed.
        EXPECT_EQ(cliente->messages().Texts(),
                  QStringList{QStringLiteral("Ocurrión un error al tratar de exportar el listado de artículos.")});
    }
    QFile f(soloLectura);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The read-only file keeps its earlier contents.
    EXPECT_EQ(f.readAll(), QByteArray("anterior"));
    // No temporary file left beside them.
    EXPECT_EQ(QDir(carpeta->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"protegido.xls", "sub.xls"}));
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

TEST_F(DialogoExportarTest, TheArticleListHandsItsFiltersToTheDialog)
{
    bool visto = false;
    // Fires inside the list window's modal loop started below.
    QTimer::singleShot(0, qApp, [&] {
        TfrmListadoArticulos* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfrmListadoArticulos*>(t); f && f->isVisible())
                w = f;
        ASSERT_TRUE(w);
        // Ticks a code filter and an offer filter; only the code one should reach the dialog.
        w->findChild<QCheckBox*>(QStringLiteral("dxchbCodigo"))->setChecked(true);
        w->findChild<QLineEdit*>(QStringLiteral("dxeCodigo"))->setText(QStringLiteral("FA"));
        w->findChild<QCheckBox*>(QStringLiteral("chbOferta"))->setChecked(true);
        // Queued before the action fires, so it runs inside the export dialog's modal loop that
        // trigger opens.
        QTimer::singleShot(0, qApp, [&, w] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == QLatin1String("frmExportarArticulos") && t->isVisible()) {
                    visto = true;
                    EXPECT_TRUE(t->findChild<QCheckBox*>("chbCodigo")->isChecked());
                    EXPECT_FALSE(t->findChild<QCheckBox*>("chbContencion")->isEnabled());
                    EXPECT_FALSE(t->findChild<QCheckBox*>("chbMarca")->isEnabled());
                    EXPECT_FALSE(t->findChild<QCheckBox*>("chbRubro")->isEnabled());
                    t->close();
                }
        });
        w->findChild<QAction*>(QStringLiteral("AcExportarArticulos"))->trigger();
        // Closing the list after the dialog has returned ends its ExecuteModal.
        w->close();
    });
    TfrmListadoArticulos::ExecuteModal(nullptr, 0);
    EXPECT_TRUE(visto);
    EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
}

}  // namespace
