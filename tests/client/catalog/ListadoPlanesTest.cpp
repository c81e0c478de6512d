// The article list window on a demo catalog of 3,000 articles made without
// index statistics, on a copy that has them, as a restored catalog does, and
// on a copy without the indexes of the codes and of the brands' names: for
// every order under every filter, the grid shows the rows of the list's own
// statement as the engine runs it alone, in its order (rows that tie on the
// ordering column in any order among themselves); and the first screen of
// the list reads a screen's worth of the catalog, whatever its statistics.

#include "Application.h"
#include "CatalogoDemo.h"
#include "ArticleListQuery.h"
#include "Clases.h"
#include "DataSet.h"
#include "Field.h"
#include "FrameRubro.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"
#include "ListadoArticulos.h"
#include "MessageRecorder.h"
#include "ModulosDeDatos.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

enum Catalogo { kSinEstadisticas, kConEstadisticas, kSinIndices };
const char* const kNombres[] = {"without statistics", "with statistics", "without the code and brand-name indexes"};

class ListadoPlanesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        ASSERT_EQ(HacerCatalogoDemo(QStringLiteral(MAKE_CATALOG), s_dir->file(QStringLiteral("demo")),
                                    {QStringLiteral("--articles"), QStringLiteral("3000"),
                                     QStringLiteral("--no-statistics")}),
                  QString());
        const QString demo = s_dir->file(QStringLiteral("demo/datos/catalogo.fdb"));
        for (const Catalogo c : {kConEstadisticas, kSinIndices})
            ASSERT_TRUE(QFile::copy(demo, archivo(c)));
        ASSERT_TRUE(QFile::rename(demo, archivo(kSinEstadisticas)));
        // The statistics a restored catalog has.
        for (const Catalogo c : {kConEstadisticas, kSinIndices})
            ejecutar(archivo(c), R"SQL(
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :I DO
    EXECUTE STATEMENT 'SET STATISTICS INDEX "' || :I || '"';
END^
SET TERM ; ^
)SQL");
        ejecutar(archivo(kSinIndices), "DROP INDEX IDX_ARTICULO_CODIGO;\nDROP INDEX IDX_MARCA_NOMBRE;\n");
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString archivo(Catalogo c) { return s_dir->file(QStringLiteral("catalogo-%1.fdb").arg(int(c))); }

    static void ejecutar(const QString& base, const char* script)
    {
        TIBDatabase db;
        db.SetDatabaseName(base);
        db.Params() = TestDatabase::params();
        db.Open();
        TIBTransaction tr(&db);
        tr.StartTransaction();
        TIBScript s;
        s.SetDatabase(&db);
        s.SetTransaction(&tr);
        s.SetScript(script);
        s.ExecuteScript();
        if (tr.InTransaction())
            tr.Commit();
    }

    // The client installed on catalog `c` (its pictures the demo's), the
    // list open in mode 0 while `paso` runs.
    void EnLista(Catalogo c, const std::function<void(TfrmListadoArticulos*)>& paso)
    {
        TempDir programa;
        const QString servidor = programa.write(
            QStringLiteral("servidor.ini"), "[KVZ]\nDatabase=" + archivo(c).toLocal8Bit() + "\nPassword=masterkey\n");
        programa.write(QStringLiteral("configuracion.ini"),
                       "[SERVIDOR]\nARCHIVOINI=" + servidor.toLocal8Bit() + "\n[IMAGENES]\nubicacion="
                           + s_dir->file(QStringLiteral("demo/imagenes/")).toLocal8Bit() + "\n");
        const QByteArray antes = qgetenv("ARVENDIA_PROGRAM_DIR");
        qputenv("ARVENDIA_PROGRAM_DIR", programa.path().toLocal8Bit());
        QStringList errores;
        Application().SetOnException([&](const std::exception& e) { errores << ExceptionMessage(e); });
        {
            MessageRecorder mensajes;
            CrearConfiguracion();
            CrearModulosDeDatos();
            QTimer::singleShot(0, qApp, [&] {
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (auto* w = qobject_cast<TfrmListadoArticulos*>(t); w && w->isVisible()) {
                        paso(w);
                        w->close();
                        return;
                    }
                ADD_FAILURE() << "the list did not open";
            });
            TfrmListadoArticulos::ExecuteModal(nullptr, 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            LiberarModulosDeDatos();
            LiberarConfiguracion();
        }
        Application().SetOnException({});
        qputenv("ARVENDIA_PROGRAM_DIR", antes);
        EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
    }

    static std::unique_ptr<TempDir> s_dir;
};

std::unique_ptr<TempDir> ListadoPlanesTest::s_dir;

template <typename T>
T* hijo(QWidget* w, const char* nombre)
{
    T* h = w->findChild<T*>(QLatin1String(nombre));
    EXPECT_TRUE(h) << nombre;
    return h;
}

// The first column of the first row, read in the list's transaction.
QVariant valor(const QString& sql)
{
    TIBQuery q;
    q.SetTransaction(&dmlectura->IBTRead);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

// A filter as the customer sets it (on) and takes it back (off).
struct Filtro {
    const char* nombre;
    std::function<void(TfrmListadoArticulos*, bool on)> poner;
};

void rubro(TfrmListadoArticulos* w, bool on, int id, bool hijos)
{
    // Checking the box by hand opens the category picker: the frame is set
    // as the picker leaves it.
    auto* marco = w->findChild<TfrmeRubro*>(QStringLiteral("frmeRubro"));
    if (on)
        marco->SetInicializar(id);
    const QSignalBlocker a(marco->chbRubro), b(marco->chbSubRubro);
    marco->chbRubro->setChecked(on);
    marco->chbRubroChange(nullptr);
    marco->chbSubRubro->setChecked(on && hijos);
    marco->chbSubRubroChange(nullptr);
}

std::function<void(TfrmListadoArticulos*, bool)> texto(const char* caja, const char* editor, const QString& valor)
{
    return [=](TfrmListadoArticulos* w, bool on) {
        hijo<QCheckBox>(w, caja)->setChecked(on);
        hijo<QLineEdit>(w, editor)->setText(on ? valor : QString());
    };
}

std::vector<Filtro> filtros()
{
    // A top category and a leaf; a code's fragment: the codes of a hundred
    // articles a sixteenth of the way through the codes' order.
    const int arbol = valor(QStringLiteral("select min(r.id_padre) from rubro r where r.id_padre > 0")).toInt();
    const int hoja = valor(QStringLiteral("select max(id_rubro) from rubro")).toInt();
    const QString codigo = valor(QStringLiteral("select first 1 skip 187 codigo from articulo order by codigo"))
                               .toString()
                               .chopped(2);
    return {
        {"no filter", [](TfrmListadoArticulos*, bool) {}},
        {"category subtree", [=](TfrmListadoArticulos* w, bool on) { rubro(w, on, arbol, true); }},
        {"category leaf", [=](TfrmListadoArticulos* w, bool on) { rubro(w, on, hoja, false); }},
        {"vehicle brand",
         [](TfrmListadoArticulos* w, bool on) {
             hijo<QCheckBox>(w, "dxchbMV")->setChecked(on);
             auto* marcas = hijo<QComboBox>(w, "dxlckbMarcaVehiculo");
             if (on)
                 marcas->setCurrentIndex(marcas->findText(QStringLiteral("Fiat")));
         }},
        {"vehicle model", texto("dxchbModeloMult", "eModeloSelMult", QStringLiteral("Palio"))},
        {"name words", texto("dxchbContencion", "dxeContencion", QStringLiteral("FILTRO ACEITE"))},
        {"code", texto("dxchbCodigo", "dxeCodigo", codigo)},
        {"part number", texto("chbNumeroPieza", "eNumeroPieza", QStringLiteral("OE12"))},
        {"news", [](TfrmListadoArticulos* w, bool on) { hijo<QCheckBox>(w, "chbNovedad")->setChecked(on); }},
        {"offers", [](TfrmListadoArticulos* w, bool on) { hijo<QCheckBox>(w, "chbOferta")->setChecked(on); }},
    };
}

const char* const kClaves[] = {"CODIGO", "NOMBRECOMPLETO", "MARCA"};

// Every row of a data set: its key (the ordering column) and its fields.
std::vector<std::pair<QString, QString>> filas(TDataSet& ds, const char* clave, const QStringList& campos)
{
    ds.FetchAll();
    const int columnaClave = ds.FieldByName(QLatin1String(clave)).Index();
    std::vector<int> columnas;
    for (const QString& c : campos)
        columnas.push_back(ds.FieldByName(c).Index());
    std::vector<std::pair<QString, QString>> r;
    for (int i = 0; i < ds.RecordCount(); ++i) {
        QStringList v;
        for (const int c : columnas)
            v << ds.RowValue(i, c).toString();
        r.emplace_back(ds.RowValue(i, columnaClave).toString(), v.join(QChar(0x1f)));
    }
    return r;
}

// The list's own statement as the engine runs it alone: the clause steps
// with the subtree's categories named, no plan.
BoundStatement sentenciaPropia(const ArticleListFilter& filtro)
{
    ArticleListQuery propia(filtro);
    if (filtro.rubro && filtro.subRubros && filtro.idRubro != 0) {
        std::vector<int> ids;
        TIBQuery q;
        q.SetTransaction(&dmlectura->IBTRead);
        q.SetSQL(QStringLiteral("select id_rubro from get_rubropadreconhijos(:id)"));
        q.ParamByName(QStringLiteral("id")).SetValue(filtro.idRubro);
        for (q.Open(); !q.Eof(); q.Next())
            ids.push_back(q.Fields(0).AsInteger());
        propia.NombrarSubRubros(std::move(ids));
    }
    return propia.Build();
}

TEST_F(ListadoPlanesTest, EveryOrderUnderEveryFilterShowsTheListsOwnRowsOnAnyCatalog)
{
    for (const Catalogo c : {kSinEstadisticas, kConEstadisticas, kSinIndices}) {
        SCOPED_TRACE(kNombres[c]);
        int conPlan = 0, celdas = 0;
        EnLista(c, [&](TfrmListadoArticulos* w) {
            auto* consulta = dynamic_cast<TIBQuery*>(w->DataSetGrilla());
            ASSERT_TRUE(consulta);
            QAction* refrescar = hijo<QAction>(w, "acRefrescar");
            for (const Filtro& filtro : filtros()) {
                for (int orden = 0; orden < 3; ++orden) {
                    SCOPED_TRACE(std::string(filtro.nombre) + ", order " + std::to_string(orden));
                    filtro.poner(w, true);
                    hijo<QComboBox>(w, "peOrden")->setCurrentIndex(orden);
                    refrescar->trigger();
                    const BoundStatement propia = sentenciaPropia(w->Filtro());
                    TIBQuery q;
                    q.SetTransaction(&dmlectura->IBTRead);
                    q.SetSQL(propia.sql);
                    for (const auto& [nombre, v] : propia.params)
                        q.ParamByName(nombre).SetValue(v);
                    q.Open();
                    // Every field the statement reads but the long texts.
                    QStringList campos;
                    for (int i = 0; i < q.FieldCount(); ++i)
                        if (q.Fields(i).DataType() != TFieldType::ftMemo
                            && q.Fields(i).DataType() != TFieldType::ftBlob)
                            campos << q.Fields(i).FieldName();
                    auto esperadas = filas(q, kClaves[orden], campos);
                    auto vistas = filas(*consulta, kClaves[orden], campos);
                    ASSERT_FALSE(esperadas.empty());
                    ASSERT_EQ(vistas.size(), esperadas.size());
                    for (size_t i = 0; i < vistas.size(); ++i)
                        ASSERT_EQ(vistas[i].first, esperadas[i].first) << "row " << i;
                    std::sort(esperadas.begin(), esperadas.end());
                    std::sort(vistas.begin(), vistas.end());
                    EXPECT_TRUE(vistas == esperadas);
                    conPlan += consulta->SQL().contains(QStringLiteral(" PLAN ")) ? 1 : 0;
                    ++celdas;
                    // Without the indexes of the codes and of the brands'
                    // names, the unfiltered list by "Código" or "Marca" is
                    // the list's own statement.
                    if (c == kSinIndices && orden != 1 && std::string(filtro.nombre) == "no filter")
                        EXPECT_EQ(consulta->SQL().simplified(), propia.sql.simplified());
                    filtro.poner(w, false);
                }
            }
        });
        EXPECT_EQ(celdas, 30);
        // The plan is named wherever the catalog's indexes allow one.
        if (c != kSinIndices)
            EXPECT_EQ(conPlan, celdas);
    }
}

TEST_F(ListadoPlanesTest, TheFirstScreenReadsAScreensWorthWhateverTheStatistics)
{
    for (const Catalogo c : {kSinEstadisticas, kConEstadisticas}) {
        SCOPED_TRACE(kNombres[c]);
        EnLista(c, [&](TfrmListadoArticulos* w) {
            QAction* refrescar = hijo<QAction>(w, "acRefrescar");
            // Unfiltered, in each order: a few hundred articles of 3,000 at
            // most (the engine left alone sorts them all on a catalog with
            // statistics).
            for (int orden = 0; orden < 3; ++orden) {
                SCOPED_TRACE(orden);
                hijo<QComboBox>(w, "peOrden")->setCurrentIndex(orden);
                const auto antes = LecturasDeTabla(dmprincipal->IBD, "ARTICULO");
                refrescar->trigger();
                const auto despues = LecturasDeTabla(dmprincipal->IBD, "ARTICULO");
                EXPECT_LT(despues.first + despues.second - antes.first - antes.second, 500);
                EXPECT_GT(w->DataSetGrilla()->RecordCount(), 0);
            }
            // The models named "Palio", by "Nombre": their applications by
            // the model, no application read whole-table (the engine left
            // alone reads them all on a catalog without statistics).
            filtros()[4].poner(w, true);
            hijo<QComboBox>(w, "peOrden")->setCurrentIndex(1);
            const auto antes = LecturasDeTabla(dmprincipal->IBD, "APLICACION_ARTICULO");
            refrescar->trigger();
            const auto despues = LecturasDeTabla(dmprincipal->IBD, "APLICACION_ARTICULO");
            EXPECT_EQ(despues.first - antes.first, 0);
            EXPECT_GT(w->DataSetGrilla()->RecordCount(), 0);
        });
    }
}

}  // namespace
