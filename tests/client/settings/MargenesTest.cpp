// The margin list, the margin editor and the price recomputation they run.

#include "MargenesFixture.h"

#include "DataGrid.h"
#include "DataSet.h"
#include "EditMargen.h"
#include "FABMMargenesUtilidades.h"
#include "FConfiguracionGeneral.h"
#include "FListaMargenesUtilidades.h"
#include "IBDataSet.h"
#include "Margenes.h"
#include "MessageRecorder.h"
#include "ModalResult.h"
#include "ZaqBitBtn.h"
#include "dm_escritura.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// These texts are compared exactly with what the message recorder captured, accents and final
// periods included.
const QString kCero = QStringLiteral("No se permite cargar márgenes en cero.");
const QString kMenosCien = QStringLiteral("El margen debe ser mayor a -100 %.");
const QString kError = QStringLiteral("Se produjo un error al actualizar los datos.");
const QString kVacia = QStringLiteral("No hay registros según las opciones seleccionadas.");

// QTreeWidgetItemIterator visits every item depth-first, children included, and the first item
// whose column 0 matches is returned; nullptr when there is none.
QTreeWidgetItem* itemDe(QTreeWidget* arbol, const QString& nombre)
{
    for (QTreeWidgetItemIterator it(arbol); *it; ++it)
        if ((*it)->text(0) == nombre)
            return *it;
    return nullptr;
}

// A null padre lists the top-level items; names come out in the tree's displayed order.
QStringList hijos(QTreeWidget* arbol, QTreeWidgetItem* padre)
{
    QStringList r;
    const int n = padre ? padre->childCount() : arbol->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        r << (padre ? padre->child(i) : arbol->topLevelItem(i))->text(0);
    return r;
}

// Reads the header text of every column, including column 0.
QStringList encabezados(QTreeWidget* arbol)
{
    QStringList r;
    for (int i = 0; i < arbol->columnCount(); ++i)
        r << arbol->headerItem()->text(i);
    return r;
}

// QString::number always uses a dot, so 12.5 gives "12.5000" and -5 gives "-5.0000", the same form
// as the wrapper's NUMERIC(9,4) log.
QStringList textos(const std::array<double, 4>& m)
{
    QStringList r;
    for (double v : m)
        r << QString::number(v, 'f', 4);
    return r;
}

// Rebuilds a log line as the triggers and wrapper write it, e.g. registro("MARCA", 1, kNuevos)
// gives "MARCA 1 12.5000 30.0000 -5.0000 60.0000"; que carries the procedure name and type for the
// wrapper's rows.
QString registro(const char* que, int id, const std::array<double, 4>& m)
{
    return QStringLiteral("%1 %2 ").arg(QString::fromLatin1(que)).arg(id) + textos(m).join(QLatin1Char(' '));
}

// A fractional, a whole and a negative margin, so display and storage of each can be checked.
const std::array<double, 4> kNuevos{12.5, 30, -5, 60};
// The margins of a category that never had any (NULL), or cleared (zero).
const QStringList kSinMargenes{QString()};
// Removal stores zeros, unlike kSinMargenes, which is a category never given margins.
const QStringList kCeros{"0.0000", "0.0000", "0.0000", "0.0000"};

// Another connection to the catalog that has run `sql` in a transaction
// (without wait) it keeps open, holding what it changed, until it goes.
class OtraConexion {
public:
    // base is declared before transaccion, so it is constructed before transaccion takes its
    // address. The same path and parameters connect with the catalog's credentials. Because of
    // nowait, a lock conflict in either connection fails at once instead of waiting. The statement
    // runs here without a commit, so its changes and locks last as long as the object.
    OtraConexion(CatalogDatabase& catalogo, const QString& sql) : transaccion(&base)
    {
        base.SetDatabaseName(catalogo.path());
        base.Params() = catalogo.db().Params();
        base.Open();
        transaccion.Params() << QStringLiteral("nowait");
        transaccion.StartTransaction();
        TIBQuery q;
        q.SetDatabase(&base);
        q.SetTransaction(&transaccion);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    ~OtraConexion()
    {
        // Rolling back discards whatever the statement wrote, so nothing of it reaches later
        // checks.
        transaccion.Rollback();
        base.Close();
    }

private:
    TIBDatabase base;
    TIBTransaction transaccion;
};

} // namespace

class MargenesVentanasTest : public MargenesTest {
protected:
    // Opens the list of tipo modally and runs `pasos` in it; the list is
    // closed afterwards.
    void conLista(QChar tipo, std::function<void(TfrmLisMargenUtilidades*)> pasos)
    {
        // The step is queued before ExecuteModal starts, so it runs inside the modal run. Without
        // a list it records a failure and returns.
        Luego([pasos] {
            auto* f = abierta<TfrmLisMargenUtilidades>();
            if (!f) {
                ADD_FAILURE() << "no se abrió la lista";
                return;
            }
            pasos(f);
            // Closing the list ends the modal run, which lets ExecuteModal below return.
            f->Close();
        });
        // Blocks until the queued step closes the list.
        TfrmLisMargenUtilidades::ExecuteModal(nullptr, tipo);
    }

    // Opens the editor from the list's current row; when it opens, what it
    // shows is kept, the margins are typed and "Aceptar" is clicked. The
    // editor is cancelled when it is still open afterwards.
    void editar(TfrmLisMargenUtilidades* f, const std::array<double, 4>& m, QString* nombre = nullptr,
                QStringList* mostrados = nullptr, bool* quedoAbierto = nullptr)
    {
        // Captures by value, but the pointers point at the caller's locals, which outlive the
        // modal run of the editor.
        Luego([=] {
            auto* d = abierta<TfrmABMMargen>();
            if (!d) {
                ADD_FAILURE() << "no se abrió el editor";
                return;
            }
            if (nombre)
                *nombre = d->findChild<QLineEdit*>(QStringLiteral("dxenombre"))->text();
            for (int i = 0; i < 4; ++i) {
                // The editors are named dxceMargenLista1..4; editor i gets m[i].
                auto* e = d->findChild<TEditMargen*>(QStringLiteral("dxceMargenLista%1").arg(i + 1));
                // The text is read before setValue, so mostrados holds what the editor opened
                // with.
                if (mostrados)
                    *mostrados << e->text();
                e->setValue(m[size_t(i)]);
            }
            d->findChild<TZaqbAceptar*>()->click();
            // Lets posted events run before the editor's state is read.
            QCoreApplication::processEvents();
            if (quedoAbierto)
                *quedoAbierto = d->EnEjecucionModal();
            // Cancelling a refused editor ends its modal run, so the trigger below returns.
            if (d->EnEjecucionModal())
                d->Close();
        });
        // The action opens the editor modally; the step queued above runs inside that run.
        f->findChild<QAction*>(QStringLiteral("acAgregMargen"))->trigger();
    }
};

TEST_F(MargenesVentanasTest, BrandMarginsAreWrittenOnceAndTheBrandsPricesFollowTheFormula)
{
    // Answering Yes to the price question lets the recomputation run.
    fx->messages().Answer(mrYes);
    QStringList filas, titulos, mostrados, despues;
    QString nombre, caption;
    bool tabRubro = true;
    conLista(QLatin1Char('M'), [&](TfrmLisMargenUtilidades* f) {
        caption = f->windowTitle();
        tabRubro = f->Paginas()->isTabVisible(0);
        TDataGrid* g = f->GrillaMarcas();
        // Fetches every pending row, so rowCount counts the whole list and not only the first
        // batch.
        while (g->Model()->canFetchMore())
            g->Model()->fetchMore();
        for (int r = 0; r < g->Model()->rowCount(); ++r)
            filas << g->Model()->Value(r, QStringLiteral("NOMBRE")).toString();
        // Columns 2 to 5 hold the four margins, titled with the price-list names from
        // CONFIGURACION.
        for (int c = 2; c <= 5; ++c)
            titulos << g->Model()->headerData(c, Qt::Horizontal).toString();
        f->DataSetGrilla()->SetRecNo(1);  // Ferrox
        editar(f, kNuevos, &nombre, &mostrados);
        // Read after editar has returned, once the editor has closed and the list has been
        // refreshed.
        for (int c = 2; c <= 5; ++c)
            despues << g->Model()->DisplayText(0, c);
    });

    EXPECT_TRUE(caption.endsWith(QStringLiteral("Configuración de márgenes de Marcas"))) << caption.toStdString();
    EXPECT_FALSE(tabRubro);
    EXPECT_EQ(filas, (QStringList{"Ferrox", "Nordtec"}));
    EXPECT_EQ(titulos, (QStringList{"Mostrador", "Taller", "Mayorista", "Especial"}));
    EXPECT_EQ(nombre, QStringLiteral("Ferrox"));
    // Ferrox had NULL margins; they show as zero with a comma decimal separator.
    EXPECT_EQ(mostrados, (QStringList{"% 0,00", "% 0,00", "% 0,00", "% 0,00"}));
    // One brand row written, then one call for that brand.
    EXPECT_EQ(llamadas(), (QStringList{registro("MARCA", 1, kNuevos), registro("ACTUALIZAR_MARGENES M", 1, kNuevos)}));
    for (int articulo : {2, 3, 4}) {
        // Articles 2, 3 and 4 are Ferrox's: 855 × 1.125 = 961.875 for the first list, stored as
        // 9618750.
        EXPECT_EQ(netos(articulo), formula(kNuevos)) << articulo;
        EXPECT_EQ(tipoMargen(articulo), QStringLiteral("M")) << articulo;
    }
    // Article 1 is Nordtec's and keeps its brand's prices.
    EXPECT_EQ(netos(1), formula(kNordtec));
    // The list was refreshed: the new margins show in it.
    EXPECT_EQ(despues, (QStringList{"% 12,50", "% 30,00", "-% 5,00", "% 60,00"}));
    // The price question is the only message shown.
    EXPECT_EQ(fx->messages().Texts().size(), 1);
    // The program's write transaction has ended once the editing is over.
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MargenesVentanasTest, CategoryMarginsGoOnTheCategoryAndBothSubcategoriesWithOneCall)
{
    fx->messages().Answer(mrYes);
    QStringList arriba, deMotor, titulos, despues;
    bool expandido = false, tabMarca = true;
    QString caption;
    conLista(QLatin1Char('R'), [&](TfrmLisMargenUtilidades* f) {
        caption = f->windowTitle();
        tabMarca = f->Paginas()->isTabVisible(1);
        QTreeWidget* arbol = f->Arbol();
        arriba = hijos(arbol, nullptr);
        QTreeWidgetItem* motor = itemDe(arbol, QStringLiteral("Motor"));
        ASSERT_NE(motor, nullptr);
        deMotor = hijos(arbol, motor);
        expandido = motor->isExpanded();
        titulos = encabezados(arbol);
        // With Motor current, the editor edits category 1.
        arbol->setCurrentItem(motor);
        editar(f, kNuevos);
        // The refreshed tree keeps the category as the current row.
        QTreeWidgetItem* actual = f->Arbol()->currentItem();
        ASSERT_NE(actual, nullptr);
        for (int c = 0; c <= 4; ++c)
            despues << actual->text(c);
    });

    EXPECT_TRUE(caption.endsWith(QStringLiteral("Configuración de márgenes de Rubros"))) << caption.toStdString();
    EXPECT_FALSE(tabMarca);
    EXPECT_EQ(arriba, (QStringList{"Frenos", "Motor"}));   // by name; Oculto is excluded
    EXPECT_EQ(deMotor, (QStringList{"Filtros", "Juntas"}));
    EXPECT_TRUE(expandido);
    EXPECT_EQ(titulos, (QStringList{"Nombre", "Mostrador", "Taller", "Mayorista", "Especial"}));
    // The parent and both subcategories are each written once, then one procedure call is made for
    // category 1.
    EXPECT_EQ(llamadas(), (QStringList{registro("RUBRO", 1, kNuevos), registro("RUBRO", 2, kNuevos),
                                       registro("RUBRO", 3, kNuevos),
                                       registro("ACTUALIZAR_MARGENES R", 1, kNuevos)}));
    // The category's margins beat the brand's; Frenos keeps the general ones.
    for (int articulo : {1, 2, 4}) {
        // Article 1 is Filtros and Nordtec, 2 is Juntas and 4 is Motor; the category's margins win
        // even over Nordtec's own.
        EXPECT_EQ(netos(articulo), formula(kNuevos)) << articulo;
        EXPECT_EQ(tipoMargen(articulo), QStringLiteral("R")) << articulo;
    }
    // Frenos, article 3, was not edited and stays on the general margins.
    EXPECT_EQ(netos(3), formula(kGenerales));
    EXPECT_EQ(tipoMargen(3), QStringLiteral("G"));
    EXPECT_EQ(despues, (QStringList{"Motor", "% 12,50", "% 30,00", "-% 5,00", "% 60,00"}));
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

// Margins keep four decimals: typed into the editor with four, the brand
// grid and the category tree show each of them, and so does the editor when
// it opens again; whole ones still show two.
TEST_F(MargenesVentanasTest, MarginsShowEveryDecimalTheyKeep)
{
    // Both comma and dot are typed as decimal separators; the display always uses a comma.
    const char* tecleados[] = {"12,3456", "33.3333", "-5,125", "60"};
    const QStringList esperados{"% 12,3456", "% 33,3333", "-% 5,125", "% 60,00"};
    for (const QChar tipo : {QLatin1Char('M'), QLatin1Char('R')}) {
        SCOPED_TRACE(tipo.toLatin1());
        fx->messages().Answer(mrYes);
        QStringList enLista, enEditor;
        conLista(tipo, [&](TfrmLisMargenUtilidades* f) {
            // Brands show margins in grid columns 2 to 5 of row 0; categories in tree columns 1 to
            // 4 of the current item, since column 0 holds the name.
            const auto mostrado = [&] {
                QStringList r;
                if (tipo == QLatin1Char('M')) {
                    for (int c = 2; c <= 5; ++c)
                        r << f->GrillaMarcas()->Model()->DisplayText(0, c);
                } else {
                    for (int c = 1; c <= 4; ++c)
                        r << f->Arbol()->currentItem()->text(c);
                }
                return r;
            };
            if (tipo == QLatin1Char('M'))
                f->DataSetGrilla()->SetRecNo(1);
            else
                f->Arbol()->setCurrentItem(itemDe(f->Arbol(), QStringLiteral("Motor")));
            // This first opening types tecleados key by key; the second opening, by editar below,
            // reads back what the editor then shows.
            Luego([&] {
                auto* d = abierta<TfrmABMMargen>();
                ASSERT_NE(d, nullptr);
                for (int i = 0; i < 4; ++i) {
                    auto* e = d->findChild<TEditMargen*>(QStringLiteral("dxceMargenLista%1").arg(i + 1));
                    e->setFocus();
                    // Selecting all makes the typed keys replace the editor's earlier text.
                    e->selectAll();
                    QTest::keyClicks(e, QString::fromLatin1(tecleados[i]));
                }
                QTest::mouseClick(d->findChild<TZaqbAceptar*>(), Qt::LeftButton);
            });
            f->findChild<QAction*>(QStringLiteral("acAgregMargen"))->trigger();
            enLista = mostrado();
            // Reopens the editor to capture what it shows, which is what the first opening stored.
            editar(f, kNuevos, nullptr, &enEditor);
        });
        EXPECT_EQ(enLista, esperados);
        EXPECT_EQ(enEditor, esperados);
    }
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MargenesVentanasTest, RemovingMarginsHandsThePricesBackToTheNextLevel)
{
    // Category 1 and its subcategories get kNuevos directly, before the windows are used.
    GrabarMargenes(QLatin1Char('R'), 1, kNuevos);
    ASSERT_EQ(tipoMargen(1), QStringLiteral("R"));

    // The category: its own articles go to the general margins, the one of
    // brand Nordtec to its brand.
    fx->messages().Answer(mrYes);
    conLista(QLatin1Char('R'), [&](TfrmLisMargenUtilidades* f) {
        f->Arbol()->setCurrentItem(itemDe(f->Arbol(), QStringLiteral("Motor")));
        f->findChild<QAction*>(QStringLiteral("acEliminarMagen"))->trigger();
    });
    // Removal stores zeros on the parent and both subcategories, not NULL.
    for (int id : {1, 2, 3})
        EXPECT_EQ(margenes("rubro", id), kCeros) << id;
    // Filtros' article has brand Nordtec, so it falls back to the brand's margins.
    EXPECT_EQ(netos(1), formula(kNordtec));
    EXPECT_EQ(tipoMargen(1), QStringLiteral("M"));
    for (int articulo : {2, 4}) {
        EXPECT_EQ(netos(articulo), formula(kGenerales)) << articulo;
        EXPECT_EQ(tipoMargen(articulo), QStringLiteral("G")) << articulo;
    }

    // The brand: its article goes to the general margins.
    fx->messages().Answer(mrYes);
    conLista(QLatin1Char('M'), [&](TfrmLisMargenUtilidades* f) {
        // Row 2 of the list, ordered by name, is Nordtec.
        f->DataSetGrilla()->SetRecNo(2);  // Nordtec
        f->findChild<QAction*>(QStringLiteral("acEliminarMagen"))->trigger();
    });
    EXPECT_EQ(netos(1), formula(kGenerales));
    EXPECT_EQ(tipoMargen(1), QStringLiteral("G"));
    // One question for each removal.
    ASSERT_EQ(fx->messages().Texts().size(), 2);
    EXPECT_EQ(fx->messages().Texts()[0],
              QStringLiteral("Al eliminar los márgenes se van a actualizar los precios de los artículos según los "
                             "márgenes propuestos por marcas, rubros o generales \nEste proceso puede demorar varios "
                             "minutos. ¿Desea Continuar?."));
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
}

TEST_F(MargenesVentanasTest, AFailedRemovalIsRolledBackAndReported)
{
    GrabarMargenes(QLatin1Char('R'), 1, kNuevos);
    // Another connection holds a change of the category: the removal meets
    // its lock and must fail as a whole.
    auto otra = std::make_unique<OtraConexion>(fx->catalog(),
                                               QStringLiteral("update rubro set nombre = nombre where id_rubro = 3"));

    fx->messages().Answer(mrYes);
    conLista(QLatin1Char('R'), [&](TfrmLisMargenUtilidades* f) {
        f->Arbol()->setCurrentItem(itemDe(f->Arbol(), QStringLiteral("Motor")));
        f->findChild<QAction*>(QStringLiteral("acEliminarMagen"))->trigger();
    });
    // The lock is released only after the list has closed, so it affects the removal and nothing
    // else.
    otra.reset();

    EXPECT_EQ(fx->messages().Last().text, kError);
    EXPECT_EQ(fx->messages().Last().kind, mtError);
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
    for (int id : {1, 2, 3})
        EXPECT_EQ(margenes("rubro", id), textos(kNuevos)) << id;
    EXPECT_EQ(netos(4), formula(kNuevos));
}

TEST_F(MargenesVentanasTest, ZeroMarginsAreRefusedAndTheEditorStaysOpen)
{
    // Each margin position is zeroed in turn while the other three keep kNuevos.
    for (int cero = 0; cero < 4; ++cero) {
        SCOPED_TRACE(cero);
        fx->messages().Clear();
        std::array<double, 4> m = kNuevos;
        m[size_t(cero)] = 0;
        bool quedoAbierto = false;
        conLista(QLatin1Char('M'), [&](TfrmLisMargenUtilidades* f) { editar(f, m, nullptr, nullptr, &quedoAbierto); });
        EXPECT_TRUE(quedoAbierto);
        // The zero check comes before the price question: no question was asked.
        EXPECT_EQ(fx->messages().Texts(), QStringList{kCero});
        // Nothing reached the database, neither the brand row nor the procedure.
        EXPECT_TRUE(llamadas().isEmpty());
    }
}

TEST_F(MargenesVentanasTest, MarginsOfMinusHundredOrLessAreRefusedAndNegativeOnesAboveItPass)
{
    const QString pregunta = QStringLiteral("Al agregar los márgenes se van a actualizar los precios de los artículos."
                                            "\nEste proceso puede demorar varios minutos. ¿Desea continuar?.");
    struct Caso {
        double margen;
        QStringList mensajes;
        bool abierto;
    };
    // A margin that passes reaches the question (answered No here).
    const Caso casos[] = {
        {-100, {kMenosCien}, true},
        {-150, {kMenosCien}, true},
        {-99999.9999, {kMenosCien}, true},
        {-99.99, {pregunta}, false},
    };
    for (const Caso& c : casos) {
        // lista takes 0 and 3 only, the first and last margin.
        for (int lista = 0; lista < 4; lista += 3) {
            SCOPED_TRACE(testing::Message() << c.margen << " en la lista " << lista + 1);
            fx->messages().Clear();
            std::array<double, 4> m = kNuevos;
            m[size_t(lista)] = c.margen;
            bool quedoAbierto = false;
            conLista(QLatin1Char('M'),
                     [&](TfrmLisMargenUtilidades* f) { editar(f, m, nullptr, nullptr, &quedoAbierto); });
            // -99.99 passes validation and reaches the question; -100 and below keep the editor
            // open.
            EXPECT_EQ(quedoAbierto, c.abierto);
            EXPECT_EQ(fx->messages().Texts(), c.mensajes);
            EXPECT_TRUE(llamadas().isEmpty());
        }
    }
}

TEST_F(MargenesVentanasTest, AnsweringNoOrAFailingRecomputationChangesNothing)
{
    struct Caso {
        const char* nombre;
        bool fallar;
        int respuesta;
        QStringList mensajes;
    };
    const QString pregunta = QStringLiteral("Al agregar los márgenes se van a actualizar los precios de los artículos."
                                            "\nEste proceso puede demorar varios minutos. ¿Desea continuar?.");
    // "no" shows only the question; "falla" shows the question, then the error after the wrapper
    // raises.
    for (const Caso& c : {Caso{"no", false, mrNo, {pregunta}}, Caso{"falla", true, mrYes, {pregunta, kError}}}) {
        SCOPED_TRACE(c.nombre);
        fx->messages().Clear();
        // The row stays in FALLAR, so the wrapper raises before the real body runs.
        if (c.fallar)
            exec("INSERT INTO FALLAR VALUES (1);");
        fx->messages().Answer(c.respuesta);
        bool quedoAbierto = true;
        conLista(QLatin1Char('R'), [&](TfrmLisMargenUtilidades* f) {
            f->Arbol()->setCurrentItem(itemDe(f->Arbol(), QStringLiteral("Motor")));
            editar(f, kNuevos, nullptr, nullptr, &quedoAbierto);
        });
        // In both cases the editor closes.
        EXPECT_FALSE(quedoAbierto);
        EXPECT_EQ(fx->messages().Texts(), c.mensajes);
        // Nothing written: neither the categories nor the procedure's log.
        EXPECT_TRUE(llamadas().isEmpty());
        for (int id : {1, 2, 3})
            EXPECT_EQ(margenes("rubro", id), kSinMargenes) << id;
        EXPECT_EQ(netos(4), formula(kGenerales));
        EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
        // The Rubro dataset is left closed after the failure.
        EXPECT_EQ(dmescritura->Rubro.State(), TDataSetState::dsInactive);
    }
}

TEST_F(MargenesVentanasTest, OnAnEmptyListTheActionsDoNothing)
{
    // Excluding every brand leaves the list empty; that update fires MARCA_LOG for each brand, so
    // the log is cleared again.
    exec("UPDATE MARCA SET EXCLUIR = 'S';\nDELETE FROM LLAMADAS;");
    bool editor = false;
    conLista(QLatin1Char('M'), [&](TfrmLisMargenUtilidades* f) {
        // Queued watcher: notes and closes an editor if the add action opened one.
        Luego([&] {
            if (auto* d = abierta<TfrmABMMargen>()) {
                editor = true;
                d->Close();
            }
        });
        f->findChild<QAction*>(QStringLiteral("acAgregMargen"))->trigger();
        f->findChild<QAction*>(QStringLiteral("acEliminarMagen"))->trigger();
        // Runs the queued watcher even when no modal run was started to pick it up.
        QCoreApplication::processEvents();
    });
    EXPECT_FALSE(editor);
    EXPECT_EQ(fx->messages().Texts(), QStringList{kVacia});
    EXPECT_TRUE(llamadas().isEmpty());
}

TEST_F(MargenesTest, AWriteTransactionAlreadyRunningKeepsTheMarginsUncommitted)
{
    // Started beforehand, the program's write transaction is used by GrabarMargenes, which leaves
    // it open.
    TIBTransaction& escritura = dmescritura->TransEscritura();
    escritura.StartTransaction();
    GrabarMargenes(QLatin1Char('M'), 1, kNuevos);
    EXPECT_TRUE(escritura.InTransaction());
    // Read in a transaction of its own, the uncommitted margins are not visible.
    EXPECT_EQ(margenes("marca", 1), QStringList{QString()});  // still NULL for the others
    escritura.Rollback();
    // The rollback also discards the log rows written within that transaction.
    EXPECT_TRUE(llamadas().isEmpty());
}

TEST_F(MargenesTest, TheRecomputationRunsOnItsOwnConnectionWhileTheWindowsStayPaintedAndCannotStartTwice)
{
    // The work waits until the window thread has looked at the screen: it
    // ends only because the window thread goes on handling its events.
    std::atomic<bool> revisado{false};
    // segunda starts true, so false afterwards shows that the second Ejecutar returned false.
    bool visible = false, reloj = false, segunda = true, corrioSegunda = false, otroModulo = false;
    // Runs on the window thread while the first Ejecutar is running: it checks the progress dialog
    // and the wait cursor, tries a second Ejecutar, and then releases the work.
    QTimer::singleShot(0, qApp, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
                visible = d->labelText() == TRecalculoPrecios::Texto() && d->isModal();
        reloj = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        segunda = TRecalculoPrecios::Ejecutar(nullptr, [&](Tdmescritura&) { corrioSegunda = true; });
        revisado = true;
    });
    const bool corrio = TRecalculoPrecios::Ejecutar(nullptr, [&](Tdmescritura& dm) {
        // The work must get a module of its own whose write transaction uses a different database
        // than the program's module.
        otroModulo = &dm != dmescritura && dm.IBTWrite.DefaultDatabase() != dmescritura->IBTWrite.DefaultDatabase();
        // The 20-second limit keeps the test from hanging if the window thread never runs the
        // step; revisado then stays false and the test fails.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!revisado && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        GrabarMargenes(dm, QLatin1Char('M'), 1, kNuevos);
    });
    EXPECT_TRUE(corrio);
    EXPECT_TRUE(revisado);
    EXPECT_TRUE(otroModulo);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(reloj);
    EXPECT_FALSE(segunda);
    EXPECT_FALSE(corrioSegunda);
    // Once it has ended: no run in progress, no override cursor and no visible progress dialog.
    EXPECT_FALSE(TRecalculoPrecios::EnCurso());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
    // Committed on its own connection, seen by the program's.
    EXPECT_EQ(margenes("marca", 1), textos(kNuevos));
    EXPECT_EQ(netos(2), formula(kNuevos));
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
}

TEST_F(MargenesTest, AFailureOnTheSecondConnectionReachesTheCaller)
{
    exec("INSERT INTO FALLAR VALUES (1);");
    // FALLAR makes the wrapper raise on the second connection; Ejecutar lets the exception out to
    // the caller.
    EXPECT_ANY_THROW(TRecalculoPrecios::Ejecutar(
        nullptr, [&](Tdmescritura& dm) { GrabarMargenes(dm, QLatin1Char('R'), 1, kNuevos); }));
    EXPECT_FALSE(TRecalculoPrecios::EnCurso());
    // The category write was undone with the failing call.
    EXPECT_EQ(margenes("rubro", 1), kSinMargenes);
}

TEST_F(MargenesVentanasTest, ARecalculationWhileAnotherProgramRunsOneSaysSoAndChangesNothing)
{
    // The name 'Repuestos Sur' set here is checked at the end to show that the name change was not
    // stored.
    exec("UPDATE CONFIGURACION SET NOMBRE = 'Repuestos Sur', DIRECCION = 'Mitre 100', TELEFONO = '4444', "
         "MAIL = 'a@b.ar', LOCALIDAD = 'Quilmes', PROVINCIA = 'Buenos Aires', CUIT = '20-12345678-9', "
         "CODIGO_POSTAL = '1878', CODIGO_CLIENTE = 'C77' WHERE ID_EMPRESA = 1;");
    const QString enCurso = QStringLiteral("Ya se están actualizando los precios de los artículos. "
                                           "Espere a que termine e intente nuevamente.");
    // Another program's recalculation of the general margins, not ended yet.
    auto otroPrograma = std::make_unique<OtraConexion>(
        fx->catalog(), QStringLiteral("execute procedure actualizar_margenes('G', 0, 11, 21, 31, 41)"));

    // Runs `pasos` in the settings window, which is cancelled when still
    // open afterwards; answers whether it was.
    auto configuracion = [](const std::function<void(QWidget*)>& pasos) {
        bool sigue = false;
        Luego([&] {
            auto* v = abierta<TfrmConfGeneral>();
            if (!v) {
                ADD_FAILURE() << "no se abrió la configuración";
                return;
            }
            pasos(v);
            // Still modal after the steps means the settings window refused to go on.
            sigue = v->EnEjecucionModal();
            if (sigue)
                v->findChild<TZaqbCancelar*>()->click();
        });
        TfrmZaqDlgForm::ExecuteModal<TfrmConfGeneral>(nullptr);
        return sigue;
    };
    struct Caso {
        const char* nombre;
        std::function<void()> iniciar;
    };
    const Caso casos[] = {
        {"margins of a brand",
            [&] {
                conLista(QLatin1Char('M'), [&](TfrmLisMargenUtilidades* f) {
                    f->DataSetGrilla()->SetRecNo(1);  // Ferrox
                    editar(f, kNuevos);
                });
            }},
        {"removing a brand's margins",
            [&] {
                conLista(QLatin1Char('M'), [&](TfrmLisMargenUtilidades* f) {
                    f->DataSetGrilla()->SetRecNo(2);  // Nordtec
                    f->findChild<QAction*>(QStringLiteral("acEliminarMagen"))->trigger();
                });
            }},
        {"recalculating from the settings",
            [&] {
                // True means the settings window stayed open after the attempt.
                EXPECT_TRUE(configuracion([](QWidget* v) {
                    v->findChild<QPushButton*>(QStringLiteral("btActualizarPrecios"))->click();
                }));
            }},
        {"saving a changed discount",
            [&] {
                EXPECT_TRUE(configuracion([](QWidget* v) {
                    v->findChild<TEditMargen*>(QStringLiteral("dxceDescuento3"))->setValue(2);
                    v->findChild<TZaqbAceptar*>()->click();
                }));
            }},
        // No price question: the settings row is what the other program holds.
        {"saving a changed name",
            [&] {
                EXPECT_TRUE(configuracion([](QWidget* v) {
                    v->findChild<QLineEdit*>(QStringLiteral("dxeNombre"))->setText(QStringLiteral("Repuestos Norte"));
                    v->findChild<TZaqbAceptar*>()->click();
                }));
            }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fx->messages().Clear();
        errores.clear();
        fx->messages().Answer(mrYes);
        c.iniciar();
        // Asserted first, so Last() is never read from an empty record.
        ASSERT_FALSE(fx->messages().Shown().empty());
        EXPECT_EQ(fx->messages().Last().text, enCurso) << fx->messages().Texts().join(QLatin1Char('\n')).toStdString();
        // The in-progress message appears exactly once per case.
        EXPECT_EQ(fx->messages().Texts().count(enCurso), 1);
        EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(TRecalculoPrecios::EnCurso());
        EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
    }
    // Ending the other connection rolls back its procedure call and its log row, so LLAMADAS is
    // empty below.
    otroPrograma.reset();

    // Nothing of it was stored.
    EXPECT_TRUE(llamadas().isEmpty());
    EXPECT_EQ(margenes("marca", 1), kSinMargenes);
    EXPECT_EQ(margenes("marca", 2), textos(kNordtec));
    // DESCUENTO_3 is still 0 and the name still 'Repuestos Sur': neither settings change was
    // saved.
    EXPECT_EQ(columna(QStringLiteral("select cast(descuento_3 as varchar(20)) || ' ' || nombre from configuracion")),
              QStringList{QStringLiteral("0.0000 Repuestos Sur")});
    // Article 2 keeps the general-margin prices: the other program's 11, 21, 31, 41 were rolled
    // back and no case changed them.
    EXPECT_EQ(netos(2), formula(kGenerales));
}
