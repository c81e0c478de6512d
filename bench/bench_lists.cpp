// The list window over a large table: time to its first rows after a refresh,
// against the engine alone returning the first 50 rows of the same statement
// (MotorFirebird, attached before the clock, same transaction mode and page
// buffers; interleaved runs, medians), and the grid model's memory once the
// user has scrolled to the last row.
//
//   bench_lists [rows]        (200000 by default)

#include "DataGrid.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"
#include "MotorFirebird.h"
#include "TempDir.h"
#include "ZaqListIBQueryABMForm.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Ordered by codigo, which is indexed. Codes come from mod(i * 7919, rows), so this order differs
// from id order.
const QString kSelect = QStringLiteral(
    "select a.id_articulo, a.codigo, a.nombre, a.descripcion, a.marca, a.rubro, a.precio_costo,"
    " a.precio_venta, a.stock, a.fecha_alta from articulo a order by a.codigo");

// Set in main before the form is created. InicializarForm reads it to give the form's query the
// benchmark's transaction.
TIBTransaction* gTransaccion = nullptr;

// Exposes the list form's grid, query and refresh to main, and supplies the fixed select through
// ArmarSelect.
class TfrmListaBench : public TfrmZaqListIBQueryABMForm {
public:
    explicit TfrmListaBench(QWidget* AOwner = nullptr) : TfrmZaqListIBQueryABMForm(AOwner)
    {
        setObjectName(QStringLiteral("frmListaBench"));
        resize(900, 600);
    }
    TDataGrid& Grilla() { return *dgrLista; }
    TIBQuery& Consulta() { return *Qry; }
    void Refrescar() { RefrescarLista(); }

protected:
    // The transaction is assigned before the base initialization runs. FRefrescarAlInicio is
    // cleared afterwards, so the first timed refresh is the one main starts.
    void InicializarForm() override
    {
        Qry->SetTransaction(gTransaccion);
        TfrmZaqListIBQueryABMForm::InicializarForm();
        FRefrescarAlInicio = false;
    }
    void ArmarSelect() override { AgregarSQL(kSelect); }
};

// Returns the resident set size in kB from Linux's /proc/self/status, or 0 if the file won't open
// or has no VmRSS line. For example, "VmRSS:   123456 kB" yields 123456: mid(6) drops the label,
// trimmed then split on spaces leaves "123456" first.
long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Picks the offscreen platform unless one is already set, so the widgets need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    // An argument that is not a number makes atoi return 0 rows.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    qputenv("ARVENDIA_PROGRAM_DIR", QByteArrayLiteral("/tmp"));

    TempDir dir;
    const QString path = dir.file(QStringLiteral("bench.fdb"));
    TIBDatabase db;
    db.SetDatabaseName(path);
    db.Params() = QStringList{QStringLiteral("lc_ctype=ISO8859_1"), QStringLiteral("user_name=sysdba"),
                              QStringLiteral("password=masterkey")};
    db.CreateDatabase(8192, QStringLiteral("ISO8859_1"));
    {
        TIBTransaction tr(&db);
        TIBScript s;
        s.SetDatabase(&db);
        s.SetTransaction(&tr);
        // With rows = 200000, i = 1 gets code '000007919'. The index is created after the load's
        // commit, so the inserts do not maintain it.
        s.SetScript(QStringLiteral(
            "create table articulo (id_articulo integer not null primary key, codigo varchar(20) not null,"
            " nombre varchar(60), descripcion varchar(200), marca varchar(30), rubro integer,"
            " precio_costo numeric(18,4), precio_venta double precision, stock integer, fecha_alta date);\n"
            "set term ^ ;\n"
            "execute block as declare i integer = 1; begin while (i <= %1) do begin"
            " insert into articulo values (:i, lpad(mod(:i * 7919, %1), 9, '0'), 'Artículo número ' || :i,"
            " 'Descripción larga del artículo ' || :i || ' para el catálogo de repuestos',"
            " 'Marca ' || mod(:i, 40), mod(:i, 300), :i * 1.25, :i * 1.5, mod(:i, 17),"
            " date '2015-01-01' + mod(:i, 3000)); i = i + 1; end end ^\n"
            "set term ; ^\n"
            "commit;\n"
            "create index articulo_codigo on articulo (codigo);\n").arg(rows).toLatin1());
        s.ExecuteScript();
        if (tr.InTransaction())
            tr.Commit();
    }
    // The database is closed here so the page-buffer setting below is in place before the reopen.
    db.Close();
    std::printf("rows: %d\n", rows);

    constexpr int kPageBuffers = 2048;
    db.SetPageBuffers(kPageBuffers);
    db.Open();
    MotorFirebird motor(path, kPageBuffers);
    TIBTransaction tr(&db);
    tr.Params() = QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
    gTransaccion = &tr;
    // The form's InicializarForm uses gTransaccion, so it has to be set on the line above first.
    auto* lista = TfrmZaqForm::Crear<TfrmListaBench>(nullptr);
    lista->MostrarModal(false);
    for (int i = 0; i < 5; ++i)
        app.processEvents();

    std::vector<double> lista50, motor50;
    for (int i = 0; i < 5; ++i) {
        // The engine side returns 50 rows. The list side is timed from Refrescar until the model
        // has rows and the viewport has repainted.
        Alternadas(i, [&] { motor.Leer(kSelect, {}, 50); }, motor50, [&] {
            // Until the grid shows its first screen of rows.
            lista->Refrescar();
            while (lista->Grilla().Model()->rowCount() == 0)
                app.processEvents();
            lista->Grilla().viewport()->repaint();
        }, lista50);
    }
    // Scaled by 1e3 for printing in milliseconds.
    const double mm = Mediana(motor50) * 1e3, ml = Mediana(lista50) * 1e3;
    std::printf("engine, first 50 rows: %.1f ms (median of 5)\n", mm);
    std::printf("list first rows after refresh: %.1f ms (median of 5), %d rows shown\n", ml,
                lista->Grilla().Model()->rowCount());
    std::printf("ratio list / engine: %.2f\n", ml / mm);

    // Scroll to the end: blocks arrive as the view reaches its last row.
    lista->Consulta().Close();
    app.processEvents();
    const long antes = rssKb();
    lista->Refrescar();
    int bloques = 0;
    QElapsedTimer t;
    t.start();
    // Each pass scrolls to the last row and pumps events so the view can ask for the next block.
    // The loop stops once the model reports nothing more to fetch.
    while (lista->Grilla().Model()->canFetchMore()) {
        lista->Grilla().scrollToBottom();
        app.processEvents();
        ++bloques;
    }
    const double fin = t.nsecsElapsed() / 1e6;
    const long despues = rssKb();
    std::printf("scrolled to row %d in %.0f ms (%d view fetches)\n", lista->Grilla().Model()->rowCount(), fin, bloques);
    // The kB difference divided by 1024 gives MB. For example, a 153,600 kB growth prints 150.0
    // MB.
    std::printf("memory of the rows: %.1f MB (target < 150 MB)\n", (despues - antes) / 1024.0);

    lista->Close();
    app.processEvents();
    // Runs pending deferred deletions before the transaction is rolled back and the database is
    // closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (tr.InTransaction())
        tr.Rollback();
    db.Close();
    return 0;
}
