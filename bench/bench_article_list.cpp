// Measures the article list on a demo installation made with tools/make-catalog
// (`make-catalog --output /tmp/demo --articles 200000` is the benchmark
// catalog). Every figure is a ratio to the engine alone (MotorFirebird: the
// same statement and fetch, the same transaction mode and page buffers, both
// attached before the clock); the runs alternate and the medians are compared.
//
// - The data layer: the list's statement without filters through TIBQuery,
//   the first 50 rows and every row (descriptions read on demand, as the
//   list does, and read as the rows arrive), every row also against the
//   engine reading every blob of every row; and, first, the memory of a full
//   fetch, ours against the engine's with blobs: the peak resident size
//   during the fetch over the size before it, each side in a fresh process
//   of its own (this program run with --memoria motor|nuestro|al-llegar),
//   medians of 3 runs.
// - With --celdas (--solo-celdas: that alone), every order the window offers
//   under every filter (none, a category subtree, a leaf category, a vehicle
//   brand, a model, words of the name, a code's fragment, a part number,
//   news, offers): the window's first screen against the engine's first 50
//   rows of the same statement under its quickest plan (of the yardsticks
//   below as the engine plans them, the window's, the walk of the ordering
//   index and each sort from a filter's index), with the bound
//   max(100 ms, 1.1 x that + 20 ms), and the refresh alone (until it
//   returns, before the grid paints) against the same; --detalle prints
//   every plan's time.
//   Given several installations (one made with index statistics, one with
//   --no-statistics), each is measured in turn in a process of its own.
// - The window: refresh until the grid shows its rows, for each filter and
//   order a customer uses, against the engine's first 50 rows of the same
//   statement, and of the yardsticks when the window runs another (a walk
//   of an index, stretches of model names).
// - Under each vehicle brand named with --marcas (all with "*"), ordered by
//   "Nombre": the first screen as above, the whole list (the refresh, then
//   "Último" until the grid shows the last row), "Último" alone from the
//   first screen and, with --agrupar, the grouped view from the first
//   screen, against the engine's full fetch of the window's whole-read
//   statement and of the yardsticks; and the engine's full fetch of the
//   window's statements (the first rows' and the whole read's) against the
//   yardsticks.
// - The yardsticks, each printed under its own name: "builder" is the query
//   builder's plain statement (no plan, no stretches, a join inner where the
//   filters reject the rows without its partner), "outer joins" the list's
//   statement as written (every vehicle and part-number join outer), which
//   the engine may read several times more slowly. Beside each median the
//   spread of the rounds (fastest-slowest).
// - The median time of moving to the next row and bringing the panes (name,
//   applications, pictures) up to date.
// - With --agrupar the grouped view of the whole list, from a fresh refresh
//   (time against the engine's full fetch, peak memory over the resident
//   size before it, whether the progress indication showed, and the time
//   back to the flat grid). --captura saves pictures.
//
//     bench_article_list DEMO_DIR [DEMO_DIR...] [--rondas 5] [--movimientos 200] [--agrupar]
//                        [--captura archivo.png] [--solo-datos] [--marcas "Fiat,Scania"|*] [--solo-marcas]
//                        [--celdas|--solo-celdas] [--detalle] [--filtro texto]
//
// tools/make-catalog leaves the index statistics a restored catalog has;
// --no-statistics makes a catalog without them, and bench/ampliar_catalogo
// a copy of a demo installation with more models and applications.

#include "ArticleListQuery.h"
#include "DataGrid.h"
#include "DataSet.h"
#include "FrameRubro.h"
#include "GuardedApplication.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "InstalacionDemo.h"
#include "ListadoArticulos.h"
#include "MedicionMemoria.h"
#include "MessageRecorder.h"
#include "MotorFirebird.h"
#include "RecorridoListado.h"
#include "dm_principal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Opciones {
    QString carpeta;
    int rondas = 5;
    int movimientos = 200;
    bool agrupar = false;
    bool soloDatos = false;
    QStringList marcas;  // vehicle brands whose list by "Nombre" is measured alone
    bool soloMarcas = false;
    QString captura;
    QString memoria;  // "motor" or "nuestro": one memory measurement, then exit
    bool celdas = false;      // every order under every filter
    bool soloCeldas = false;
    bool detalle = false;     // the engine's time of each plan of a cell
    QString soloFiltro;       // only the cells of the filters whose name holds this
};

double segundos(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

template <typename T>
T* hijo(QWidget* w, const char* nombre)
{
    return w->findChild<T*>(QString::fromLatin1(nombre));
}

// A top-level category with subcategories: the subtree case.
int rubroConHijos(TIBTransaction& tr)
{
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(QStringLiteral("select first 1 r.id_rubro from rubro r where r.id_padre = -1 and exists"
                            " (select 1 from rubro h where h.id_padre = r.id_rubro) order by r.id_rubro"));
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
}

// The median of the rounds in milliseconds and, beside it, their spread.
std::string tiempo(const std::vector<double>& s)
{
    if (s.empty())
        return "-";
    const auto [menor, mayor] = std::minmax_element(s.begin(), s.end());
    char t[64];
    std::snprintf(t, sizeof t, "%9.1f ms (%.1f-%.1f)", Mediana(s) * 1e3, *menor * 1e3, *mayor * 1e3);
    return t;
}

void imprimir(const std::string& que, const std::vector<double>& nuestro, const std::vector<double>& motor)
{
    const double m = Mediana(motor);
    std::printf("%-44s %-30s engine %-30s ratio %5.2f\n", que.c_str(), tiempo(nuestro).c_str(),
                tiempo(motor).c_str(), m > 0 ? Mediana(nuestro) / m : 0.0);
}

// Times one run of `f` and adds it, in seconds, to `s`.
void cronometrar(std::vector<double>& s, const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    s.push_back(segundos(t));
}

// The statements the window's figures are set against besides its own,
// each under its name (see the top of this file); one when they are the
// same text.
struct Vara {
    std::string nombre;
    BoundStatement st;
};

std::vector<Vara> varas(const ArticleListFilter& f)
{
    ArticleListQuery escrita(f);
    escrita.JoinsExternos(true);
    std::vector<Vara> v{{"builder", ArticleListQuery(f).Build()}, {"outer joins", escrita.Build()}};
    if (v[1].st.sql == v[0].st.sql) {
        v.pop_back();
        v[0].nombre = "builder = outer joins";
    }
    return v;
}

// Ours: the list's statement without filters through the data layer, the
// first 50 rows or every row; `alLlegar` (the rows' peak memory in
// kilobytes) is asked for while the rows are still held.
void leerNuestro(TIBTransaction& tr, const BoundStatement& st, bool todo, bool blobsAlPedirlos,
                 const std::function<void()>& alLlegar = {})
{
    tr.StartTransaction();
    TIBQuery q;
    q.SetDatabase(&dmprincipal->IBD);
    q.SetTransaction(&tr);
    q.SetLazyBlobs(blobsAlPedirlos);
    q.SetSQL(st.sql);
    for (const auto& [n, v] : st.params)
        q.ParamByName(n).SetValue(v);
    q.Open();
    if (todo)
        q.FetchAll();
    for (int r = 1; !todo && r < 50 && !q.Eof(); ++r)
        q.Next();
    if (alLlegar)
        alLlegar();
    q.Close();
    tr.Commit();
}

void transaccionDeLectura(TIBTransaction& tr)
{
    tr.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version") << QStringLiteral("nowait");
}

// One memory measurement in this fresh process: the full fetch of one side,
// both sides attached before it. Prints the peak over the size before it.
void medirMemoria(const QString& lado)
{
    MotorFirebird motor(dmprincipal->IBD.DatabaseName(), dmprincipal->IBD.PageBuffers());
    TIBTransaction tr(&dmprincipal->IBD);
    transaccionDeLectura(tr);
    const BoundStatement st = ArticleListQuery(ArticleListFilter()).Build();
    const long antes = estadoProceso("VmRSS:");
    reiniciarPico();
    long pico = 0;
    if (lado == QLatin1String("motor")) {
        motor.Leer(st.sql, st.params, -1, true);
        pico = estadoProceso("VmHWM:");
    } else {
        leerNuestro(tr, st, true, lado != QLatin1String("al-llegar"), [&] { pico = estadoProceso("VmHWM:"); });
    }
    std::printf("memoria %ld\n", pico - antes);
}

// The median of 3 measurements of each side ("motor", "nuestro",
// "al-llegar": ours with the blobs read as the rows arrive), taken in turn,
// printed. Run before this process attaches: the embedded engine lets one
// process at a time open the database.
void memorias(const Opciones& o)
{
    const QStringList lados{QStringLiteral("motor"), QStringLiteral("nuestro"), QStringLiteral("al-llegar")};
    std::vector<std::vector<double>> kb(size_t(lados.size()));
    for (int i = 0; i < 3 * lados.size(); ++i) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {o.carpeta, QStringLiteral("--memoria"), lados[i % lados.size()]});
        p.waitForFinished(300000);
        const QByteArray salida = p.readAllStandardOutput();
        const qsizetype en = salida.indexOf("memoria ");
        if (en < 0) {
            std::fprintf(stderr, "memory measurement failed: %s\n", p.readAllStandardError().constData());
            continue;
        }
        kb[size_t(i % lados.size())].push_back(salida.mid(en + 8).trimmed().toDouble());
    }
    const double motor = Mediana(kb[0]), nuestro = Mediana(kb[1]), alLlegar = Mediana(kb[2]);
    std::printf("data layer, memory of every row (peak over the size before, fresh processes, medians of 3):\n"
                "  ours %.1f MB (blobs as rows arrive %.1f MB), engine with blobs %.1f MB, ratio %.2f (%.2f)\n",
                nuestro / 1024, alLlegar / 1024, motor / 1024, motor > 0 ? nuestro / motor : 0.0,
                motor > 0 ? alLlegar / motor : 0.0);
}

// The list's statement without filters through the data layer.
double capaDeDatos(const Opciones& o, MotorFirebird& motor, double& motorTodo)
{
    TIBTransaction tr(&dmprincipal->IBD);
    transaccionDeLectura(tr);
    const BoundStatement st = ArticleListQuery(ArticleListFilter()).Build();
    std::vector<double> p50, m50, pTodo, mTodo, pAnsioso, mBlobs;
    long filas = 0;
    for (int i = 0; i < o.rondas; ++i) {
        Alternadas(i, [&] { motor.Leer(st.sql, st.params, 50); }, m50, [&] { leerNuestro(tr, st, false, true); }, p50);
        Alternadas(i, [&] { filas = motor.Leer(st.sql, st.params); }, mTodo, [&] { leerNuestro(tr, st, true, true); },
                   pTodo);
        Alternadas(i, [&] { motor.Leer(st.sql, st.params, -1, true); }, mBlobs,
                   [&] { leerNuestro(tr, st, true, false); }, pAnsioso);
    }
    std::printf("data layer, no filter (%ld rows), %d interleaved rounds, medians and spread:\n", filas, o.rondas);
    imprimir("  first 50 rows (TIBQuery)", p50, m50);
    imprimir("  every row (TIBQuery)", pTodo, mTodo);
    imprimir("  every row / engine with blobs", pTodo, mBlobs);
    imprimir("  every row, blobs as rows arrive", pAnsioso, mBlobs);
    motorTodo = Mediana(mTodo);
    return Mediana(pTodo);
}

// The statement the window runs: its categories named and its walk decided
// as at a refresh.
BoundStatement sentenciaDeLaVentana(TfrmListadoArticulos* w, bool entera = false)
{
    TIBTransaction tr(&dmprincipal->IBD);
    ArticleListQuery consulta(w->Filtro());
    TRecorridoListado(&dmprincipal->IBD, &tr).Preparar(consulta);
    return entera ? consulta.BuildWhole() : consulta.Build();
}

// The category `id` (with its subcategories when `hijos`) checked (on), or
// no category (off).
void rubro(TfrmListadoArticulos* v, bool on, int id, bool hijos)
{
    // Checking the box by hand opens the category picker: the frame is set
    // as the picker would leave it.
    auto* marco = v->findChild<TfrmeRubro*>(QStringLiteral("frmeRubro"));
    if (on)
        marco->SetInicializar(id);
    const QSignalBlocker a(marco->chbRubro), b(marco->chbSubRubro);
    marco->chbRubro->setChecked(on);
    marco->chbRubroChange(nullptr);
    marco->chbSubRubro->setChecked(on && hijos);
    marco->chbSubRubroChange(nullptr);
}

// One thing a customer does before refreshing: puts the window's controls
// in place (on) and takes them back (off).
struct Caso {
    const char* nombre;
    std::function<void(TfrmListadoArticulos*, bool on)> poner;
};

// The first vehicle brand of the list, ordered by the `orden`th choice
// (on), and back to no vehicle brand ordered by "Código" (off).
void marcaVehiculo(TfrmListadoArticulos* v, bool on, int orden)
{
    hijo<QCheckBox>(v, "dxchbMV")->setChecked(on);
    auto* marcas = hijo<QComboBox>(v, "dxlckbMarcaVehiculo");
    if (on && marcas->currentIndex() < 0)
        marcas->setCurrentIndex(0);
    hijo<QComboBox>(v, "peOrden")->setCurrentIndex(on ? orden : 0);
}

void refrescos(const Opciones& o, TfrmListadoArticulos* w, MotorFirebird& motor, int idRubro)
{
    auto* grilla = hijo<TDataGrid>(w, "cxGrid1");
    QAction* refrescar = w->findChild<QAction*>(QStringLiteral("acRefrescar"));
    const std::vector<Caso> casos{
        {"no filter", [](TfrmListadoArticulos*, bool) {}},
        {"two-word name",
         [](TfrmListadoArticulos* v, bool on) {
             hijo<QCheckBox>(v, "dxchbContencion")->setChecked(on);
             hijo<QLineEdit>(v, "dxeContencion")->setText(on ? QStringLiteral("FILTRO ACEITE") : QString());
         }},
        {"vehicle brand", [](TfrmListadoArticulos* v, bool on) { marcaVehiculo(v, on, 0); }},
        {"part number",
         [](TfrmListadoArticulos* v, bool on) {
             hijo<QCheckBox>(v, "chbNumeroPieza")->setChecked(on);
             hijo<QLineEdit>(v, "eNumeroPieza")->setText(on ? QStringLiteral("OE123") : QString());
         }},
        {"category subtree", [idRubro](TfrmListadoArticulos* v, bool on) { rubro(v, on, idRubro, true); }},
        {"sort by \"Marca\"",
         [](TfrmListadoArticulos* v, bool on) { hijo<QComboBox>(v, "peOrden")->setCurrentIndex(on ? 2 : 0); }},
        {"sort by \"Nombre\"",
         [](TfrmListadoArticulos* v, bool on) { hijo<QComboBox>(v, "peOrden")->setCurrentIndex(on ? 1 : 0); }},
        {"vehicle brand sorted by \"Marca\"", [](TfrmListadoArticulos* v, bool on) { marcaVehiculo(v, on, 2); }},
        {"vehicle brand sorted by \"Nombre\"", [](TfrmListadoArticulos* v, bool on) { marcaVehiculo(v, on, 1); }},
    };
    std::printf("window refresh until the grid shows rows, against the engine's first 50 rows "
                "(%d interleaved rounds, medians and spread):\n", o.rondas);
    for (const Caso& c : casos) {
        c.poner(w, true);
        QCoreApplication::processEvents();
        const BoundStatement st = sentenciaDeLaVentana(w);
        std::vector<Vara> otras = varas(w->Filtro());
        otras.erase(std::remove_if(otras.begin(), otras.end(), [&](const Vara& v) { return v.st.sql == st.sql; }),
                    otras.end());
        std::vector<double> ventana, engine;
        std::vector<std::vector<double>> engineOtras(otras.size());
        int filas = 0;
        for (int i = 0; i < o.rondas; ++i) {
            Alternadas(i, [&] { motor.Leer(st.sql, st.params, 50); }, engine, [&] {
                refrescar->trigger();
                QCoreApplication::processEvents();  // the grid's first fetch
                grilla->viewport()->repaint();
                filas = grilla->Model()->rowCount();
            }, ventana);
            for (size_t k = 0; k < otras.size(); ++k)
                cronometrar(engineOtras[k], [&] { motor.Leer(otras[k].st.sql, otras[k].st.params, 50); });
        }
        char que[64];
        std::snprintf(que, sizeof que, "  %s (%d rows held)", c.nombre, filas);
        imprimir(que, ventana, engine);
        // A window statement other than the yardsticks: against them too.
        for (size_t k = 0; k < otras.size(); ++k)
            imprimir("    against " + otras[k].nombre, ventana, engineOtras[k]);
        c.poner(w, false);
    }
    refrescar->trigger();
    QCoreApplication::processEvents();
}

// The filters of the list's cells, each with the value it is measured
// with on this catalog.
struct Valores {
    int rubroConHijos = 0, rubroHoja = 0;
    QString modelo, codigo;
};

int primerEntero(TIBTransaction& tr, const QString& sql)
{
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
}

QString primerTexto(TIBTransaction& tr, const QString& sql)
{
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

Valores valoresDelCatalogo()
{
    TIBTransaction tr(&dmprincipal->IBD);
    tr.StartTransaction();
    Valores v;
    v.rubroConHijos = rubroConHijos(tr);
    // The leaf with most articles among the first ones.
    v.rubroHoja = primerEntero(tr, QStringLiteral(
        "select first 1 r.id_rubro from rubro r where not exists (select 1 from rubro h where h.id_padre = r.id_rubro)"
        " and exists (select 1 from articulo a where a.id_rubro = r.id_rubro) order by r.id_rubro desc"));
    // The first word of the first model's name: the models of that name.
    v.modelo = primerTexto(tr, QStringLiteral("select first 1 m.nombre from modelo m order by m.id_modelo"))
                   .section(QLatin1Char(' '), 0, 0);
    // A code's fragment: the codes that begin like the one a sixteenth of
    // the way through the codes' order.
    const int articulos = primerEntero(tr, QStringLiteral("select count(*) from articulo"));
    const QString codigo = primerTexto(
        tr, QStringLiteral("select first 1 skip %1 a.codigo from articulo a order by a.codigo").arg(articulos / 16));
    v.codigo = codigo.left(std::max<qsizetype>(1, codigo.size() - 2));
    tr.Rollback();
    return v;
}

// True when the catalog's indexes carry statistics.
bool conEstadisticas()
{
    TIBTransaction tr(&dmprincipal->IBD);
    tr.StartTransaction();
    const int n = primerEntero(tr, QStringLiteral(
        "select count(*) from rdb$indices where rdb$relation_name = 'ARTICULO' and rdb$statistics > 0"));
    tr.Rollback();
    return n > 0;
}

// How a statement reaches its rows, from its plan.
const char* camino(const QString& sql)
{
    if (sql.contains(QStringLiteral(" union all")))
        return "stretches";
    if (sql.contains(QStringLiteral(" PLAN JOIN (")))
        return "walk";
    if (sql.contains(QStringLiteral(" PLAN SORT (JOIN (NP NATURAL")))
        return "sort of part numbers";
    if (sql.contains(QStringLiteral(" PLAN SORT (JOIN (A NATURAL")))
        return "sort of articles";
    if (sql.contains(QStringLiteral(" PLAN SORT (JOIN (M NATURAL")))
        return "sort of models";
    if (sql.contains(QStringLiteral(" PLAN SORT (JOIN (MV ")))
        return "sort of vehicle brand";
    if (sql.contains(QStringLiteral(" PLAN SORT (JOIN (A INDEX")))
        return "sort of categories/brand";
    return "no plan";
}

// Every order the window offers under every filter, on this catalog: the
// window's first screen (refresh until the grid shows its rows) against the
// engine's first 50 rows of the same statement under its best plan: the
// quickest of the yardsticks as the engine plans them, the window's
// statement, the walk of the ordering index and the sort from each filter's
// index. Rounds interleaved (window and engines in turn, which first
// alternating), medians and their spread; a cell holds when the window
// takes at most max(100 ms, 1.1 x the best plan + 20 ms).
void celdas(const Opciones& o, TfrmListadoArticulos* w, MotorFirebird& motor)
{
    auto* grilla = hijo<TDataGrid>(w, "cxGrid1");
    QAction* refrescar = w->findChild<QAction*>(QStringLiteral("acRefrescar"));
    const Valores v = valoresDelCatalogo();
    auto texto = [](const char* caja, const char* editor, QString valor) {
        return [=](TfrmListadoArticulos* x, bool on) {
            hijo<QCheckBox>(x, caja)->setChecked(on);
            hijo<QLineEdit>(x, editor)->setText(on ? valor : QString());
        };
    };
    const std::vector<Caso> filtros{
        {"no filter", [](TfrmListadoArticulos*, bool) {}},
        {"category subtree", [&](TfrmListadoArticulos* x, bool on) { rubro(x, on, v.rubroConHijos, true); }},
        {"category leaf", [&](TfrmListadoArticulos* x, bool on) { rubro(x, on, v.rubroHoja, false); }},
        {"vehicle brand",
         [](TfrmListadoArticulos* x, bool on) {
             hijo<QCheckBox>(x, "dxchbMV")->setChecked(on);
             auto* marcas = hijo<QComboBox>(x, "dxlckbMarcaVehiculo");
             if (on && marcas->currentIndex() < 0)
                 marcas->setCurrentIndex(0);
         }},
        {"vehicle model", texto("dxchbModeloMult", "eModeloSelMult", v.modelo)},
        {"name words", texto("dxchbContencion", "dxeContencion", QStringLiteral("FILTRO ACEITE"))},
        {"code", texto("dxchbCodigo", "dxeCodigo", v.codigo)},
        {"part number", texto("chbNumeroPieza", "eNumeroPieza", QStringLiteral("OE123"))},
        {"news", [](TfrmListadoArticulos* x, bool on) { hijo<QCheckBox>(x, "chbNovedad")->setChecked(on); }},
        {"offers", [](TfrmListadoArticulos* x, bool on) { hijo<QCheckBox>(x, "chbOferta")->setChecked(on); }},
    };
    const char* const ordenes[] = {"Código", "Nombre", "Marca"};
    std::printf("every order under every filter, catalog %s index statistics (model \"%s\", code \"%s\"), "
                "%d interleaved rounds, medians [min-max]:\n",
                conEstadisticas() ? "with" : "without", qPrintable(v.modelo), qPrintable(v.codigo), o.rondas);
    std::printf("  %-7s %-17s %5s  %-22s %-9s %-26s %6s %6s %8s  %s\n", "order", "filter", "rows", "window ms",
                "refresh", "engine's best ms (plan)", "ratio", "(refr)", "bound", "window's plan");
    int fuera = 0, medidas = 0;
    for (const Caso& filtro : filtros) {
        if (!QString::fromLatin1(filtro.nombre).contains(o.soloFiltro))
            continue;
        for (int orden = 0; orden < 3; ++orden) {
            filtro.poner(w, true);
            hijo<QComboBox>(w, "peOrden")->setCurrentIndex(orden);
            QCoreApplication::processEvents();
            // The statements: the window's, the yardsticks as the engine
            // plans them, the walk and each source sorted.
            std::vector<std::pair<std::string, BoundStatement>> planes;
            std::string elegido;
            {
                TIBTransaction tr(&dmprincipal->IBD);
                ArticleListQuery ventana(w->Filtro());
                TRecorridoListado(&dmprincipal->IBD, &tr).Preparar(ventana);
                const BoundStatement suya = ventana.Build();
                elegido = camino(suya.sql);
                planes.emplace_back("window's: " + elegido, suya);
                // Each statement once: the window's is one of them.
                auto otro = [&](const std::string& nombre, const BoundStatement& st) {
                    for (const auto& p : planes)
                        if (p.second.sql == st.sql)
                            return;
                    planes.emplace_back(nombre, st);
                };
                for (const Vara& vara : varas(ventana.filter()))
                    otro(vara.nombre, vara.st);
                if (ventana.RecorridoPosible()) {
                    ArticleListQuery r(ventana);
                    r.PartirPorModelos({});
                    r.Recorrer(true);
                    otro("walk", r.Build());
                }
                for (const ArticleListQuery::Fuente f : ventana.FuentesPosibles()) {
                    ArticleListQuery r(ventana);
                    r.PartirPorModelos({});
                    r.OrdenarDesde(f);
                    const BoundStatement st = r.Build();
                    otro(camino(st.sql), st);
                }
            }
            std::vector<double> ventana, refresco;  // refresco: until the refresh returns, before painting
            std::vector<std::vector<double>> motores(planes.size());
            int filas = 0;
            for (int i = 0; i < o.rondas; ++i) {
                // The plans in turn, the first one changing from round to round.
                auto losMotores = [&] {
                    for (size_t k = 0; k < planes.size(); ++k) {
                        const size_t p = (k + size_t(i)) % planes.size();
                        QElapsedTimer t;
                        t.start();
                        motor.Leer(planes[p].second.sql, planes[p].second.params, 50);
                        motores[p].push_back(segundos(t));
                    }
                };
                std::vector<double> sinUso;
                Alternadas(i, losMotores, sinUso, [&] {
                    QElapsedTimer t;
                    t.start();
                    refrescar->trigger();
                    refresco.push_back(segundos(t));
                    QCoreApplication::processEvents();  // the grid's first fetch
                    grilla->viewport()->repaint();
                    filas = grilla->Model()->rowCount();
                }, ventana);
            }
            size_t mejor = 0;
            for (size_t p = 1; p < planes.size(); ++p)
                if (Mediana(motores[p]) < Mediana(motores[mejor]))
                    mejor = p;
            auto rango = [](const std::vector<double>& t) {
                char b[48];
                std::snprintf(b, sizeof b, "%.1f [%.1f-%.1f]", Mediana(t) * 1e3,
                              *std::min_element(t.begin(), t.end()) * 1e3, *std::max_element(t.begin(), t.end()) * 1e3);
                return std::string(b);
            };
            const double nuestro = Mediana(ventana), motorMejor = Mediana(motores[mejor]);
            const double cota = std::max(0.100, 1.1 * motorMejor + 0.020);
            fuera += nuestro > cota ? 1 : 0;
            ++medidas;
            std::printf("  %-7s %-17s %5d  %-22s %-9.1f %-26s %6.2f %6.2f %8.1f  %s\n", ordenes[orden], filtro.nombre,
                        filas, rango(ventana).c_str(), Mediana(refresco) * 1e3,
                        (rango(motores[mejor]) + " (" + planes[mejor].first + ")").c_str(),
                        motorMejor > 0 ? nuestro / motorMejor : 0.0,
                        motorMejor > 0 ? Mediana(refresco) / motorMejor : 0.0, cota * 1e3,
                        (nuestro <= cota ? elegido : "OVER, " + elegido).c_str());
            if (o.detalle)
                for (size_t p = 0; p < planes.size(); ++p)
                    std::printf("      %-30s %s\n", planes[p].first.c_str(), rango(motores[p]).c_str());
            filtro.poner(w, false);
            hijo<QComboBox>(w, "peOrden")->setCurrentIndex(0);
        }
    }
    std::printf("  cells over their bound: %d of %d\n", fuera, medidas);
    refrescar->trigger();
    QCoreApplication::processEvents();
}

// The names and articles of every row of a statement, in its order; names
// trimmed of trailing blanks, which the engine does not tell apart.
std::vector<std::pair<QString, int>> filasDe(const BoundStatement& st)
{
    TIBTransaction tr(&dmprincipal->IBD);
    transaccionDeLectura(tr);
    tr.StartTransaction();
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(st.sql);
    for (const auto& [n, v] : st.params)
        q.ParamByName(n).SetValue(v);
    std::vector<std::pair<QString, int>> filas;
    for (q.Open(); !q.Eof(); q.Next()) {
        QString nombre = q.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString();
        while (nombre.endsWith(QLatin1Char(' ')))
            nombre.chop(1);
        filas.emplace_back(nombre, q.FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger());
    }
    q.Close();
    tr.Commit();
    return filas;
}

// Before the clock: the rows of the window's statement read one after
// another give the names of the engine's own sort of the whole list (the
// builder's statement) and the articles of the whole read, row by row; and
// the window reading the rest whole ("Exportar Listado") stays on the
// article of its 500th row (or its last).
void comprobarOrden(TfrmListadoArticulos* w, const BoundStatement& st, const BoundStatement& entera,
                    const BoundStatement& motor)
{
    const auto primeras = filasDe(st), enteras = filasDe(entera), delMotor = filasDe(motor);
    auto diferencia = [](const auto& a, const auto& b, auto igual) {
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (!igual(a[i], b[i]))
                return long(i);
        return a.size() == b.size() ? -1L : long(std::min(a.size(), b.size()));
    };
    const long nombres = diferencia(primeras, delMotor, [](const auto& x, const auto& y) { return x.first == y.first; });
    const long articulos = diferencia(primeras, enteras, [](const auto& x, const auto& y) { return x == y; });
    TDataSet* ds = w->DataSetGrilla();
    w->findChild<QAction*>(QStringLiteral("AcPrimero"))->trigger();
    w->findChild<QAction*>(QStringLiteral("acRefrescar"))->trigger();
    QCoreApplication::processEvents();
    int fila = 0, antes = -1, despues = -1;
    if (ds->Active() && !ds->IsEmpty()) {
        fila = 1 + ds->MoveBy(499);
        antes = ds->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger();
        ds->FetchAll();
        despues = ds->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger();
    }
    std::printf("    order: names as the engine sorts them %s, articles as the whole read %s, article of row %d "
                "after reading whole %s\n",
                nombres < 0 ? "yes" : qPrintable(QStringLiteral("NO (row %1)").arg(nombres + 1)),
                articulos < 0 ? "yes" : qPrintable(QStringLiteral("NO (row %1)").arg(articulos + 1)), fila,
                antes == despues ? "kept" : "CHANGED");
    w->findChild<QAction*>(QStringLiteral("AcPrimero"))->trigger();
    QCoreApplication::processEvents();
}

// The list as the window's controls stand: its first screen; the whole
// list (a refresh, then "Último"); "Último" alone from the first screen and,
// with --agrupar, the grouped view from the first screen; against the
// engine reading the window's statements and the yardsticks. Each round
// runs the window's side and the engine's, the first alternating.
void listaEntera(const Opciones& o, TfrmListadoArticulos* w, MotorFirebird& motor, const QString& titulo)
{
    auto* grilla = hijo<TDataGrid>(w, "cxGrid1");
    auto* agrupar = hijo<QCheckBox>(w, "chbAgrupacion");
    QAction* refrescar = w->findChild<QAction*>(QStringLiteral("acRefrescar"));
    QAction* ultimo = w->findChild<QAction*>(QStringLiteral("AcUltimo"));
    QAction* primero = w->findChild<QAction*>(QStringLiteral("AcPrimero"));
    const BoundStatement st = sentenciaDeLaVentana(w);
    const BoundStatement entera = sentenciaDeLaVentana(w, true);
    const std::vector<Vara> otras = varas(w->Filtro());
    const int tramos = int(st.sql.count(QStringLiteral(" union all"))) + (st.sql == entera.sql ? 0 : 1);
    std::printf("  %s\n", qPrintable(titulo));
    comprobarOrden(w, st, entera, otras[0].st);
    auto esperar = [&] {
        QCoreApplication::processEvents();
        grilla->viewport()->repaint();
    };
    // A refresh goes back to the current row: the first one, before each.
    auto primeraPantalla = [&] {
        primero->trigger();
        QCoreApplication::processEvents();
        refrescar->trigger();
        esperar();
    };
    std::vector<double> primera, todo, soloUltimo, enGrupos, motorPrimeras, motorVentana, motorEntera;
    std::vector<std::vector<double>> primerasOtras(otras.size()), todoOtras(otras.size());
    long filas = 0;
    for (int i = 0; i < o.rondas; ++i) {
        const auto ventana = [&] {
            primero->trigger();
            QCoreApplication::processEvents();
            cronometrar(primera, [&] {
                refrescar->trigger();
                esperar();
            });
            cronometrar(todo, [&] {
                refrescar->trigger();
                QCoreApplication::processEvents();
                ultimo->trigger();
                esperar();
            });
            primeraPantalla();
            cronometrar(soloUltimo, [&] {
                ultimo->trigger();
                esperar();
            });
            if (o.agrupar) {
                primeraPantalla();
                cronometrar(enGrupos, [&] {
                    agrupar->setChecked(true);
                    QCoreApplication::processEvents();
                });
                agrupar->setChecked(false);
                QCoreApplication::processEvents();
            }
        };
        const auto engine = [&] {
            cronometrar(motorPrimeras, [&] { motor.Leer(st.sql, st.params, 50); });
            for (size_t k = 0; k < otras.size(); ++k) {
                cronometrar(primerasOtras[k], [&] { motor.Leer(otras[k].st.sql, otras[k].st.params, 50); });
                cronometrar(todoOtras[k], [&] { filas = motor.Leer(otras[k].st.sql, otras[k].st.params); });
            }
            cronometrar(motorVentana, [&] { motor.Leer(st.sql, st.params); });
            cronometrar(motorEntera, [&] { motor.Leer(entera.sql, entera.params); });
        };
        if (i % 2 == 0) {
            engine();
            ventana();
        } else {
            ventana();
            engine();
        }
    }
    if (w->DataSetGrilla()->RecordCount() != filas)
        std::printf("  %s: the window holds %d rows, the yardstick gives %ld\n", qPrintable(titulo),
                    w->DataSetGrilla()->RecordCount(), filas);
    std::printf("    %ld rows, %d stretches\n", filas, tramos);
    imprimir("    first screen / window's statement", primera, motorPrimeras);
    for (size_t k = 0; k < otras.size(); ++k)
        imprimir("    first screen / " + otras[k].nombre, primera, primerasOtras[k]);
    // The whole list, "Último" and the grouped view against every read of
    // the whole list.
    struct Figura {
        std::string nombre;
        const std::vector<double>* s;
    };
    std::vector<Figura> contra{{"whole-read statement", &motorEntera}};
    for (size_t k = 0; k < otras.size(); ++k)
        contra.push_back({otras[k].nombre, &todoOtras[k]});
    const std::vector<Figura> figuras{
        {"whole list", &todo}, {"\"Último\" alone", &soloUltimo}, {"grouped view", &enGrupos}};
    for (const Figura& f : figuras)
        for (const Figura& c : contra)
            if (!f.s->empty() && (c.s != &motorEntera || entera.sql != st.sql))
                imprimir("    " + f.nombre + " / " + c.nombre, *f.s, *c.s);
    for (size_t k = 0; k < otras.size(); ++k) {
        if (st.sql != otras[k].st.sql)
            imprimir("    engine: window's statement / " + otras[k].nombre, motorVentana, todoOtras[k]);
        if (entera.sql != st.sql)
            imprimir("    engine: whole read / " + otras[k].nombre, motorEntera, todoOtras[k]);
    }
}

// Under each vehicle brand asked for, ordered by "Nombre": the list whole
// and in parts (listaEntera).
void marcasPorNombre(const Opciones& o, TfrmListadoArticulos* w, MotorFirebird& motor)
{
    auto* marcas = hijo<QComboBox>(w, "dxlckbMarcaVehiculo");
    QAction* refrescar = w->findChild<QAction*>(QStringLiteral("acRefrescar"));
    hijo<QCheckBox>(w, "dxchbMV")->setChecked(true);  // fills the brands' box
    QStringList nombres = o.marcas;
    if (nombres == QStringList{QStringLiteral("*")}) {
        nombres.clear();
        for (int i = 0; i < marcas->count(); ++i)
            nombres << marcas->itemText(i);
    }
    std::printf("vehicle brand ordered by \"Nombre\", %d interleaved rounds, medians and spread:\n", o.rondas);
    for (const QString& nombre : nombres) {
        const int indice = marcas->findText(nombre);
        if (indice < 0) {
            std::printf("  %s: no such vehicle brand\n", qPrintable(nombre));
            continue;
        }
        marcas->setCurrentIndex(indice);
        hijo<QComboBox>(w, "peOrden")->setCurrentIndex(1);
        QCoreApplication::processEvents();
        listaEntera(o, w, motor, nombre);
    }
    hijo<QCheckBox>(w, "dxchbMV")->setChecked(false);
    hijo<QComboBox>(w, "peOrden")->setCurrentIndex(0);
    refrescar->trigger();
    QCoreApplication::processEvents();
}

void movimientos(const Opciones& o, TfrmListadoArticulos* w)
{
    auto* grilla = hijo<TDataGrid>(w, "cxGrid1");
    TDataSet* ds = w->DataSetGrilla();
    grilla->setFocus();
    QCoreApplication::processEvents();
    w->ActualizarPaneles();
    std::vector<double> ms;
    for (int i = 0; i < o.movimientos && (ds->RecNo() < ds->RecordCount() || ds->CanFetchMore()); ++i) {
        QElapsedTimer t;
        t.start();
        QKeyEvent abajo(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(grilla, &abajo);
        w->ActualizarPaneles();
        QCoreApplication::processEvents();  // the repaint of the grid and the panes
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        std::printf("next row and panes (%zu moves): median %.2f ms, 90th percentile %.2f ms, max %.2f ms\n",
                    ms.size(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
    }
    if (!o.captura.isEmpty())
        w->grab().save(o.captura);
}

// The grouped view of the whole list, from a fresh refresh (nothing fetched
// beyond the first screen) until the tree is up, against the engine reading
// every row of the same statement; rounds interleaved, medians.
void agrupada(const Opciones& o, TfrmListadoArticulos* w, MotorFirebird& motor)
{
    auto* agrupar = hijo<QCheckBox>(w, "chbAgrupacion");
    QAction* refrescar = w->findChild<QAction*>(QStringLiteral("acRefrescar"));
    const BoundStatement st = sentenciaDeLaVentana(w);
    // The progress indication, as the user would see it.
    bool avanceVisto = false;
    QTimer sondeo;
    sondeo.setInterval(50);
    QObject::connect(&sondeo, &QTimer::timeout, [&] {
        for (QWidget* v : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(v) && v->isVisible())
                avanceVisto = true;
    });
    std::vector<double> nuestro, engine, vuelta;
    long antes = 0, pico = 0;
    int filas = 0;
    for (int i = 0; i < o.rondas; ++i) {
        refrescar->trigger();
        QCoreApplication::processEvents();
        Alternadas(i, [&] { motor.Leer(st.sql, st.params); }, engine, [&] {
            sondeo.start();
            const long a = estadoProceso("VmRSS:");
            reiniciarPico();
            agrupar->setChecked(true);
            QCoreApplication::processEvents();
            const long p = estadoProceso("VmHWM:");
            sondeo.stop();
            if (p - a > pico - antes) {
                antes = a;
                pico = p;
            }
            filas = w->DataSetGrilla()->RecordCount();
        }, nuestro);
        if (i + 1 == o.rondas && !o.captura.isEmpty()) {
            QString archivo = o.captura;
            archivo.replace(QLatin1String(".png"), QLatin1String("-agrupada.png"));
            w->grab().save(archivo);
        }
        QElapsedTimer t;
        t.start();
        agrupar->setChecked(false);
        QCoreApplication::processEvents();
        vuelta.push_back(segundos(t));
    }
    std::printf("grouped view of %d rows (%d interleaved rounds, medians): peak memory %.0f MB over %.0f MB before, "
                "progress shown: %s\n", filas, o.rondas, (pico - antes) / 1024.0, antes / 1024.0,
                avanceVisto ? "yes" : "no");
    imprimir("  grouped view (engine: every row)", nuestro, engine);
    std::printf("  back to the flat grid: median %.1f ms\n", Mediana(vuelta) * 1e3);
}

void medir(const Opciones& o, TfrmListadoArticulos* w)
{
    w->resize(1200, 760);
    QCoreApplication::processEvents();
    MotorFirebird motor(dmprincipal->IBD.DatabaseName(), dmprincipal->IBD.PageBuffers());
    int idRubro = 0;
    {
        TIBTransaction tr(&dmprincipal->IBD);
        tr.StartTransaction();
        idRubro = rubroConHijos(tr);
        tr.Rollback();
    }
    if (o.celdas || o.soloCeldas)
        celdas(o, w, motor);
    if (o.soloCeldas)
        return;
    if (!o.marcas.isEmpty())
        marcasPorNombre(o, w, motor);
    if (o.soloMarcas)
        return;
    double motorTodo = 0;
    capaDeDatos(o, motor, motorTodo);
    if (o.soloDatos)
        return;
    refrescos(o, w, motor, idRubro);
    movimientos(o, w);
    if (o.agrupar)
        agrupada(o, w, motor);
}

}  // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: bench_article_list DEMO_DIR [DEMO_DIR...] [--rondas N] [--movimientos N] "
                             "[--agrupar] [--captura PNG] [--solo-datos] [--marcas M1,M2|*] [--solo-marcas] "
                             "[--celdas|--solo-celdas] [--detalle]\n");
        return 2;
    }
    Opciones o;
    o.carpeta = QString::fromLocal8Bit(argv[1]);
    // Further installations (a catalog with index statistics and one
    // without): each measured in turn in a process of its own.
    QStringList otras, opciones;
    int i = 2;
    for (; i < argc && argv[i][0] != '-'; ++i)
        otras << QString::fromLocal8Bit(argv[i]);
    for (int j = i; j < argc; ++j)
        opciones << QString::fromLocal8Bit(argv[j]);
    if (!otras.isEmpty()) {
        int resultado = 0;
        for (const QString& carpeta : QStringList{o.carpeta} + otras) {
            std::printf("== %s\n", qPrintable(carpeta));
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QCoreApplication::applicationFilePath(), QStringList{carpeta} + opciones);
            p.waitForFinished(-1);
            resultado = std::max(resultado, p.exitCode());
        }
        return resultado;
    }
    for (; i < argc; ++i) {
        if (qstrcmp(argv[i], "--rondas") == 0 && i + 1 < argc)
            o.rondas = std::max(1, std::atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--movimientos") == 0 && i + 1 < argc)
            o.movimientos = std::atoi(argv[++i]);
        else if (qstrcmp(argv[i], "--agrupar") == 0)
            o.agrupar = true;
        else if (qstrcmp(argv[i], "--captura") == 0 && i + 1 < argc)
            o.captura = QString::fromLocal8Bit(argv[++i]);
        else if (qstrcmp(argv[i], "--solo-datos") == 0)
            o.soloDatos = true;
        else if (qstrcmp(argv[i], "--marcas") == 0 && i + 1 < argc)
            o.marcas = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
        else if (qstrcmp(argv[i], "--solo-marcas") == 0)
            o.soloMarcas = true;
        else if (qstrcmp(argv[i], "--celdas") == 0)
            o.celdas = true;
        else if (qstrcmp(argv[i], "--solo-celdas") == 0)
            o.soloCeldas = true;
        else if (qstrcmp(argv[i], "--detalle") == 0)
            o.detalle = true;
        else if (qstrcmp(argv[i], "--filtro") == 0 && i + 1 < argc)
            o.soloFiltro = QString::fromLocal8Bit(argv[++i]);
        else if (qstrcmp(argv[i], "--memoria") == 0 && i + 1 < argc)
            o.memoria = QString::fromLocal8Bit(argv[++i]);
    }
    if (!o.memoria.isEmpty())
        return EnInstalacionDemo(o.carpeta, [&](int&) { medirMemoria(o.memoria); });
    if (!o.soloMarcas && !o.soloCeldas)
        memorias(o);
    return EnInstalacionDemo(o.carpeta, [&](int& resultado) {
        // A result without rows would stop the refresh on its message box.
        MessageRecorder mensajes;
        QTimer::singleShot(0, qApp, [&] {
            for (QWidget* v : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<TfrmListadoArticulos*>(v); w && w->isVisible()) {
                    medir(o, w);
                    if (!mensajes.Texts().isEmpty())
                        std::printf("messages: %s\n", qPrintable(mensajes.Texts().join(QLatin1Char('|'))));
                    w->close();
                    return;
                }
            std::fprintf(stderr, "the list did not open\n");
            resultado = 1;
        });
        TfrmListadoArticulos::ExecuteModal(nullptr, 0);
    });
}
