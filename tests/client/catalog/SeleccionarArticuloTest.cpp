// The article pickers: the search by category, name, code and part number,
// and the one-line picker by exact code.

#include "SeleccionarArticulo.h"
#include "SeleccionarArticuloXCodigo.h"
#include "SeleccionarRubro.h"

#include "CategoriaFixture.h"
#include "DataGrid.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "MessageRecorder.h"
#include "ZaqBitBtn.h"
#include "dm_lectura.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// 50 characters: the code of article 6, searched in full by the search picker and by the code
// picker.
const QString kCodigoLargo = QString(50, QLatin1Char('Z'));

// The fixture adds six articles to the categories of CategoriaTest. Article 3's name has a quote,
// article 5 is excluded (EXCLUIR 'S'), article 6 has the 50-character code, and article 2 has two
// part numbers, XP-100 and XP-101. It also replaces the picker's category selector, so each
// opening gets rubroElegido instead of asking.
class SeleccionarArticuloTest : public CategoriaTest {
protected:
    void SetUp() override
    {
        CategoriaTest::SetUp();
        // The long code is spliced into the SQL by byte concatenation; the quote in O''Neil is
        // doubled, as an SQL literal requires.
        cliente->catalog().exec(QByteArray(R"(
INSERT INTO MARCA (ID_MARCA, NOMBRE) VALUES (1, 'Ferrox');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (1, 'Bomba de agua', 'Bomba', 'BA-1', 1, 1, 1, 'N');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (2, 'Filtro de aire', 'Filtro aire', 'FA-2', 1, 2, 1, 'N');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (3, 'Filtro de aceite O''Neil', 'Filtro aceite', 'FO-3', 1, 3, 1, 'N');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (4, 'Pastilla de freno', 'Pastilla', 'PF-4', 1, 4, 1, 'N');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (5, 'Filtro retirado', 'Retirado', 'FR-5', 1, 2, 1, 'S');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, ID_MARCA, ID_RUBRO, ID_PROVEEDOR, EXCLUIR)
  VALUES (6, 'Junta larga', 'Junta', ')") + kCodigoLargo.toLatin1() + R"(', 1, 4, 1, 'N');
INSERT INTO NUMERO_PIEZA (ID_NUMERO_PIEZA, ID_ARTICULO, NUMERO) VALUES (1, 2, 'XP-100');
INSERT INTO NUMERO_PIEZA (ID_NUMERO_PIEZA, ID_ARTICULO, NUMERO) VALUES (2, 2, 'XP-101');
INSERT INTO NUMERO_PIEZA (ID_NUMERO_PIEZA, ID_ARTICULO, NUMERO) VALUES (3, 4, 'YP-7');
)");
        lectura = &dmlectura->IBTRead;
        lectura->StartTransaction();
        // The selector lambda captures this, so the previous selector, returned here, must be put
        // back in TearDown before the fixture is destroyed.
        anterior = TfrmSeleccionarArticulo::SetSelectorRubro([this](QWidget*) { return rubroElegido; });
    }
    void TearDown() override
    {
        TfrmSeleccionarArticulo::SetSelectorRubro(anterior);
        // Rolled back only if still running, since a picker may have ended the transaction.
        if (lectura->InTransaction())
            lectura->Rollback();
        CategoriaTest::TearDown();
    }

    // Codes listed by the search picker, in order.
    static QStringList codigos(TfrmSeleccionarArticulo* d)
    {
        // FetchAll comes before RecordCount so the count covers every row, not just those fetched
        // so far. Index 1 is the column these tests read as the code.
        QStringList r;
        TIBQuery& q = d->Articulos();
        q.FetchAll();
        for (int i = 0; i < q.RecordCount(); ++i)
            r << q.RowValue(i, 1).toString();
        return r;
    }
    // Returns null when no child has that name; the tests dereference the result at once.
    template <class T>
    static T* hijo(QWidget* w, const char* nombre) { return w->findChild<T*>(QString::fromLatin1(nombre)); }

    // Category the replaced selector answers with; 0 means the whole catalog and -1 a cancelled
    // choice, as the cases below show.
    int rubroElegido = 1;
    TIBTransaction* lectura = nullptr;
    TfrmSeleccionarArticulo::SelectorRubro anterior;
    MessageRecorder cajas;
};

} // namespace

TEST_F(SeleccionarArticuloTest, SearchesByCategoryNameCodeAndPartNumber)
{
    struct Caso {
        const char* nombre;
        int rubro;
        // Left empty when the case depends only on the category; then the list is the one the
        // picker shows on opening.
        std::function<void(TfrmSeleccionarArticulo*)> preparar;
        QStringList codigos;
    };
    // Builds a step that focuses the named line edit and types into it key by key. The literals it
    // captures live for the whole program.
    auto escribir = [](const char* control, const char* texto) {
        return [control, texto](TfrmSeleccionarArticulo* d) {
            auto* e = hijo<QLineEdit>(d, control);
            e->setFocus();
            QTest::keyClicks(e, QString::fromUtf8(texto));
        };
    };
    // The expected lists follow name order: Bomba, Filtro de aceite, Filtro de aire. Category 1
    // with its children yields articles of rubros 1 to 3 but not rubro 4 (PF-4), and excluded FR-5
    // never appears. Matching ignores case, and a part number search gives one row per matching
    // number, so XP-100 and XP-101 both list FA-2.
    const std::vector<Caso> casos = {
        {"rubro con sus hijos, sin excluidos", 1, {}, {"BA-1", "FO-3", "FA-2"}},
        {"sin rubro: todo el catalogo", 0, {}, {"BA-1", "FO-3", "FA-2", kCodigoLargo, "PF-4"}},
        {"solo el rubro", 1, [](TfrmSeleccionarArticulo* d) { hijo<QCheckBox>(d, "ChHijos")->setChecked(false); },
         {"BA-1"}},
        {"un rubro sin arbol: lista vacia", 42, {}, {}},
        {"parte del nombre, con comilla", 1, escribir("EdContiene", "o'neil"), {"FO-3"}},
        {"parte del codigo en mayusculas", 0, escribir("ecodigoarticulo", "fa-"), {"FA-2"}},
        {"codigo de 50 caracteres", 0, escribir("ecodigoarticulo", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"),
         {kCodigoLargo}},
        {"numero de pieza: una fila por numero", 0, escribir("eNumeroPieza", "xp-1"), {"FA-2", "FA-2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        rubroElegido = c.rubro;
        QStringList listados;
        CuandoSeAbra<TfrmSeleccionarArticulo>([&](TfrmSeleccionarArticulo* d) {
            if (c.preparar) {
                c.preparar(d);
                // The search is run again so the typed text or unchecked box applies; opening
                // alone used the old filters.
                d->BuscarArticulos();
            }
            listados = codigos(d);
        });
        // The picker is closed by CuandoSeAbra without accepting, so it answers "-1" whatever was
        // listed.
        EXPECT_EQ(TfrmSeleccionarArticulo::ExecuteModal(nullptr, QStringLiteral("codigo")), QStringLiteral("-1"));
        // The closed picker is freed before the next case opens another.
        LiberarPendientes();
        EXPECT_EQ(listados, c.codigos);
    }
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SeleccionarArticuloTest, AcceptingAnswersTheColumnAndTheOrderIsKeptForTheNextOpening)
{
    CuandoSeAbra<TfrmSeleccionarArticulo>([&](TfrmSeleccionarArticulo* d) {
        EXPECT_EQ(hijo<QLineEdit>(d, "eRubroSeleccionado")->text(), QStringLiteral("Motor"));
        // Ordering by code gives BA-1, FA-2, FO-3 in place of name order.
        hijo<QRadioButton>(d, "rbCodigo")->click();
        EXPECT_EQ(codigos(d), (QStringList{"BA-1", "FA-2", "FO-3"}));
        // Record numbers start at 1: record 2 of BA-1, FA-2, FO-3 is FA-2, whose code and full
        // name then show in the fields.
        d->Articulos().SetRecNo(2);
        EXPECT_EQ(hijo<QLineEdit>(d, "eCodigo")->text(), QStringLiteral("FA-2"));
        EXPECT_EQ(hijo<QLineEdit>(d, "eNombre")->text(), QStringLiteral("Filtro de aire"));
        // Return on the grid accepts, so ExecuteModal answers the asked column, codigo, of the
        // current row: "FA-2".
        QTest::keyClick(d->Grilla(), Qt::Key_Return);
    });
    EXPECT_EQ(TfrmSeleccionarArticulo::ExecuteModal(nullptr, QStringLiteral("codigo")), QStringLiteral("FA-2"));
    LiberarPendientes();

    // Next opening: ordered by code; a cancelled category keeps none; an
    // empty list accepts nothing.
    rubroElegido = -1;
    CuandoSeAbra<TfrmSeleccionarArticulo>([&](TfrmSeleccionarArticulo* d) {
        EXPECT_TRUE(hijo<QRadioButton>(d, "rbCodigo")->isChecked());
        EXPECT_EQ(d->IdRubro(), 0);
        EXPECT_EQ(codigos(d).first(), QStringLiteral("BA-1"));
        hijo<QLineEdit>(d, "EdContiene")->setText(QStringLiteral("inexistente"));
        d->BuscarArticulos();
        // With an empty list, accepting does nothing: the picker keeps running until CuandoSeAbra
        // closes it, and the answer is "-1" even for id_articulo.
        hijo<QPushButton>(d, "bAceptar")->click();
        Procesar();
        EXPECT_TRUE(d->EnEjecucionModal());
    });
    EXPECT_EQ(TfrmSeleccionarArticulo::ExecuteModal(nullptr, QStringLiteral("id_articulo")), QStringLiteral("-1"));
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

// The pickers offer neither minimising nor maximising: they are dialogs of
// the window that opened them.
TEST_F(SeleccionarArticuloTest, ThePickersOfferNoMinimiseOrMaximiseButton)
{
    auto sinBotones = [](QWidget* w) {
        const Qt::WindowFlags f = w->windowFlags();
        // CustomizeWindowHint makes the window manager show only the buttons whose hints are set.
        EXPECT_TRUE(f.testFlag(Qt::CustomizeWindowHint)) << "only the buttons asked for";
        EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(f.testFlag(Qt::WindowTitleHint));
    };
    CuandoSeAbra<TfrmSeleccionarArticulo>([&](TfrmSeleccionarArticulo* d) { sinBotones(d); });
    // Each picker is closed by CuandoSeAbra after the check.
    TfrmSeleccionarArticulo::ExecuteModal(nullptr, QStringLiteral("codigo"));
    CuandoSeAbra<TfrmSeleccionarArticuloXCodigo>([&](TfrmSeleccionarArticuloXCodigo* d) {
        sinBotones(d);
        // openbox draws the buttons whatever the window asks; only a window of
        // one size loses maximise there. The one-line code picker is one.
        EXPECT_EQ(d->minimumSize(), d->maximumSize());
        // A fixed size no smaller than the size hint keeps the one-line picker's contents from
        // being clipped.
        EXPECT_GE(d->height(), d->minimumSizeHint().height());
    });
    TfrmSeleccionarArticuloXCodigo::ExecuteModal(nullptr);
    CuandoSeAbra<TfrmSeleccionarRubro>([&](TfrmSeleccionarRubro* d) { sinBotones(d); });
    TfrmSeleccionarRubro::ExecuteModal(nullptr, 1);
}

TEST_F(SeleccionarArticuloTest, TheCodePickerForgetsTheArticleWhenALookUpFails)
{
    CuandoSeAbra<TfrmSeleccionarArticuloXCodigo>([&](TfrmSeleccionarArticuloXCodigo* f) {
        auto* codigo = hijo<QLineEdit>(f, "eCodigo");
        auto* nombre = hijo<QLineEdit>(f, "eNombre");
        // A successful lookup by exact code; the name field shows the short name, "Bomba", not
        // "Bomba de agua".
        f->UbicarArticulo(QStringLiteral("BA-1"));
        EXPECT_EQ(f->IdArticulo(), 1);
        EXPECT_EQ(nombre->text(), QStringLiteral("Bomba"));
        // An unknown code and an excluded article: nothing chosen any more.
        for (const char* c : {"NO-EXISTE", "FR-5", "O'Neil"}) {
            f->UbicarArticulo(QString::fromLatin1(c));
            EXPECT_EQ(f->IdArticulo(), -1) << c;
            EXPECT_TRUE(codigo->text().isEmpty());
            EXPECT_TRUE(nombre->text().isEmpty());
        }
        f->UbicarArticulo(kCodigoLargo);
        EXPECT_EQ(f->IdArticulo(), 6);
        // Return in the name field accepts; the picker answers the found article's id, 6.
        Tecla(nombre, Qt::Key_Return);
    });
    EXPECT_EQ(TfrmSeleccionarArticuloXCodigo::ExecuteModal(nullptr), 6);
    LiberarPendientes();

    // Esc answers -1 even after an article was found.
    CuandoSeAbra<TfrmSeleccionarArticuloXCodigo>([&](TfrmSeleccionarArticuloXCodigo* f) {
        auto* codigo = hijo<QLineEdit>(f, "eCodigo");
        codigo->setFocus();
        QTest::keyClicks(codigo, QStringLiteral("PF-4"));
        // Return in the code field looks up what was typed.
        Tecla(codigo, Qt::Key_Return);
        EXPECT_EQ(f->IdArticulo(), 4);
        Tecla(hijo<QLineEdit>(f, "eNombre"), Qt::Key_Escape);
    });
    EXPECT_EQ(TfrmSeleccionarArticuloXCodigo::ExecuteModal(nullptr), -1);
    LiberarPendientes();

    // F3 searches; the article chosen there fills the picker.
    CuandoSeAbra<TfrmSeleccionarArticuloXCodigo>([&](TfrmSeleccionarArticuloXCodigo* f) {
        // Queued before F3 so it runs inside the search picker's modal run. With the default
        // category 1 the list is BA-1, FO-3, FA-2 in name order, so record 3 is FA-2, id 2, short
        // name "Filtro aire".
        CuandoSeAbra<TfrmSeleccionarArticulo>([](TfrmSeleccionarArticulo* d) {
            d->Articulos().SetRecNo(3);
            d->AceptarArticulo();
        });
        Tecla(hijo<QLineEdit>(f, "eCodigo"), Qt::Key_F3);
        EXPECT_EQ(f->IdArticulo(), 2);
        EXPECT_EQ(hijo<QLineEdit>(f, "eNombre")->text(), QStringLiteral("Filtro aire"));
        Tecla(hijo<QLineEdit>(f, "eNombre"), Qt::Key_Return);
    });
    EXPECT_EQ(TfrmSeleccionarArticuloXCodigo::ExecuteModal(nullptr), 2);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}
