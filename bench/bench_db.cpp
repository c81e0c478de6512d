// Measures the data layer against the engine alone (MotorFirebird: a small
// program on Firebird's OO API, the same statements, transaction mode and
// page buffers, attached before the clock) on the same work: (1) fetching an
// article-list-shaped join of 200,000 rows, (2) running a 50,000-statement
// INSERT/UPDATE script. The runs alternate; medians and their ratios are
// printed.

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"
#include "MotorFirebird.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Connection parameters shared by every TIBDatabase in this file. The ISO8859_1 character set
// matches the toLatin1 bytes of the accented literals in the generated data.
const QStringList kParams{QStringLiteral("lc_ctype=ISO8859_1"), QStringLiteral("user_name=sysdba"),
                          QStringLiteral("password=masterkey")};

// Joins each article to its rubro and marca by key. createCatalog gives every article an id_rubro
// in 1..300 and an id_marca in 1..150, and all of those ids exist. So each article matches exactly
// one row on each side, and the query returns one row per article.
const char* kListSql =
    "select a.id_articulo, a.codigo, a.nombre_corto, r.nombre as rubro, m.nombre as marca,"
    " a.precio_neto, a.pjeiva, a.oferta, a.fecha_alta, a.stock"
    " from articulo a join rubro r on r.id_rubro = a.id_rubro join marca m on m.id_marca = a.id_marca";

// Handed to both MotorFirebird and TIBDatabase, so neither side gets a larger page cache than the
// other.
constexpr int kPageBuffers = 8192;
// Number of interleaved rounds per comparison; it is also printed with the results.
constexpr int kRondas = 5;

// Fills rubro with 300 rows, marca with 150 and articulo with `rows` rows in one script. The
// execute block does the inserts on the server, so `rows` only sets the loop bound %1. For
// example, rows = 200000 gives codes 'COD-00000001' through 'COD-00200000'.
void createCatalog(const QString& path, int rows) {
    TIBDatabase db;
    db.SetDatabaseName(path);
    db.Params() = kParams;
    db.CreateDatabase();
    TIBTransaction tr(&db);
    tr.Params() = QStringList{"read_committed", "rec_version", "nowait"};
    TIBScript s;
    s.SetDatabase(&db);
    s.SetTransaction(&tr);
    // set term ^ switches the terminator so the semicolons inside the execute block stay part of
    // it. toLatin1 turns the accented literals into ISO8859_1 bytes, which match lc_ctype.
    s.SetScript(QStringLiteral(
        "create table rubro (id_rubro integer not null primary key, nombre varchar(100));\n"
        "create table marca (id_marca integer not null primary key, nombre varchar(100));\n"
        "create table articulo (id_articulo integer not null primary key, codigo varchar(20),"
        " nombre_corto varchar(100), id_rubro integer, id_marca integer, precio_neto numeric(18,4),"
        " pjeiva numeric(9,4), oferta char(1), fecha_alta date, stock integer);\n"
        "set term ^ ;\n"
        "execute block as declare i integer = 1; begin\n"
        "  while (i <= 300) do begin insert into rubro values (:i, 'Rubro número ' || :i); i = i + 1; end\n"
        "  i = 1;\n"
        "  while (i <= 150) do begin insert into marca values (:i, 'Marca ' || :i); i = i + 1; end\n"
        "  i = 1;\n"
        "  while (i <= %1) do begin\n"
        "    insert into articulo values (:i, 'COD-' || lpad(:i, 8, '0'), 'Artículo de prueba número ' || :i,"
        "      mod(:i, 300) + 1, mod(:i, 150) + 1, :i * 1.2345, 21, iif(mod(:i, 7) = 0, 'S', 'N'),"
        "      dateadd(mod(:i, 3000) day to date '2015-01-01'), mod(:i, 50));\n"
        "    i = i + 1;\n"
        "  end\n"
        "end ^\n"
        "set term ; ^\n"
        "commit;\n").arg(rows).toLatin1());
    s.ExecuteScript();
    // The script ends with its own commit. This guard commits only if the script left the
    // transaction open.
    if (tr.InTransaction()) tr.Commit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Line-buffers stdout so each progress line appears at once, even when output goes to a pipe
    // or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    const int rows = 200000;
    std::printf("Creating %d articles...\n", rows);
    createCatalog(path, rows);

    // (1) Fetch every row of the list query, both sides attached already.
    {
        // Both attachments are opened here, before any timing, so connection cost is left out of
        // both sides.
        MotorFirebird motor(path, kPageBuffers);
        TIBDatabase db;
        db.SetDatabaseName(path);
        db.Params() = kParams;
        db.SetPageBuffers(kPageBuffers);
        db.Open();
        TIBTransaction tr(&db);
        tr.Params() = QStringList{"read_committed", "rec_version", "nowait"};
        // Only the FetchAll path sets this value, and it runs in every round. So the printed row
        // count comes from the last round's FetchAll.
        long fetched = 0;
        // Each call starts its own transaction and commits it after closing the query, so
        // transaction start and end count in every timed run. With comoTexto the rows are walked
        // one by one and every field is converted to a string. Otherwise everything is fetched at
        // once and only the count is kept.
        auto nuestro = [&](bool comoTexto) {
            tr.StartTransaction();
            TIBQuery q;
            q.SetTransaction(&tr);
            q.SetSQL(QString::fromLatin1(kListSql));
            q.Open();
            if (comoTexto) {
                long chars = 0;
                for (; !q.Eof(); q.Next())
                    for (int f = 0; f < q.FieldCount(); ++f)
                        chars += q.Fields(f).AsString().size();
            } else {
                q.FetchAll();
                fetched = q.RecordCount();
            }
            q.Close();
            tr.Commit();
        };
        // tMotor2 is a second engine series paired with the text runs. Each ratio then compares
        // timings taken in the same interleaving.
        std::vector<double> tMotor, tNuestro, tMotor2, tTexto;
        for (int i = 0; i < kRondas; ++i) {
            Alternadas(i, [&] { motor.Leer(QString::fromLatin1(kListSql)); }, tMotor, [&] { nuestro(false); }, tNuestro);
            Alternadas(i, [&] { motor.Leer(QString::fromLatin1(kListSql)); }, tMotor2, [&] { nuestro(true); }, tTexto);
        }
        // Ratios divide medians. For example, engine 0.400 s and ours 0.500 s print a ratio of
        // 1.25.
        std::printf("list fetch, %ld rows, %d interleaved rounds, medians: engine %.3f s; platform/db %.3f s "
                    "(ratio %.2f), and with every field read as text %.3f s (ratio %.2f)\n",
                    fetched, kRondas, Mediana(tMotor), Mediana(tNuestro), Mediana(tNuestro) / Mediana(tMotor),
                    Mediana(tTexto), Mediana(tTexto) / Mediana(tMotor2));
    }

    // (2) A 50,000-statement INSERT/UPDATE script, each run on a fresh copy
    // of the database attached before the clock. The engine runs the same
    // statements one by one in one transaction; ours reads the script text.
    QByteArray script;
    // Each statement is kept twice: as a separate item for the engine side, and joined into one
    // script text for TIBScript.
    std::vector<QByteArray> sentencias;
    // Reserves 4 MiB (4 << 20 bytes) up front so the appends below rarely reallocate.
    script.reserve(4 << 20);
    // Each of the 25,000 iterations yields one INSERT and one UPDATE, 50,000 statements in all.
    // INSERT ids start at 1001, above the 300 existing rubro ids. The UPDATE targets ids 7 through
    // 175,000, all of which exist among 200,000 articles.
    for (int i = 1; i <= 25000; ++i) {
        sentencias.push_back("INSERT INTO rubro (id_rubro, nombre) VALUES (" + QByteArray::number(1000 + i) +
                             ", 'Rubro n\xFA" "mero " + QByteArray::number(i) + "')");
        sentencias.push_back("UPDATE articulo SET precio_neto = precio_neto * 1.01, stock = stock + 1 WHERE id_articulo = " +
                             QByteArray::number(i * 7));
    }
    for (const QByteArray& s : sentencias)
        script += s + ";\n";
    // Only the script text ends with COMMIT; the engine side is given just the 50,000 statements.
    script += "COMMIT;\n";
    const QString scriptFile = dir.filePath(QStringLiteral("update.sql"));
    {
        QFile f(scriptFile);
        // The inner scope closes the file before TIBScript loads it.
        f.open(QIODevice::WriteOnly);
        f.write(script);
    }
    int copy = 0;
    // Each call copies the untouched catalog to copy1.fdb, copy2.fdb and so on. QFile::copy does
    // not overwrite an existing file, so the counter keeps every target name new.
    auto freshCopy = [&] {
        const QString p = dir.filePath(QStringLiteral("copy%1.fdb").arg(++copy));
        QFile::copy(path, p);
        return p;
    };
    std::vector<double> tMotor, tScript;
    for (int i = 0; i < kRondas; ++i) {
        // Each side gets its own copy. Without that, the second run of the same INSERTs would hit
        // duplicate primary keys, and the UPDATEs would compound.
        const QString a = freshCopy(), b = freshCopy();
        {
            // Attachments live inside this block so they are closed before the copies are removed.
            MotorFirebird motor(a, kPageBuffers);
            TIBDatabase db;
            db.SetDatabaseName(b);
            db.Params() = kParams;
            db.SetPageBuffers(kPageBuffers);
            db.Open();
            TIBTransaction tr(&db);
            tr.Params() = QStringList{"read_committed", "rec_version", "nowait"};
            Alternadas(i, [&] { motor.Ejecutar(sentencias); }, tMotor, [&] {
                TIBScript s;
                s.SetDatabase(&db);
                s.SetTransaction(&tr);
                // The script file is loaded inside the timed lambda, so reading and parsing it
                // count in TIBScript's time.
                s.LoadFromFile(scriptFile);
                s.ExecuteScript();
                if (tr.InTransaction())
                    tr.Commit();
            }, tScript);
        }
        // Removing both copies each round keeps at most two extra databases on disk at a time.
        QFile::remove(a);
        QFile::remove(b);
    }
    std::printf("script, %zu statements, %d interleaved rounds, medians: engine %.3f s; TIBScript %.3f s (ratio %.2f)\n",
                sentencias.size(), kRondas, Mediana(tMotor), Mediana(tScript), Mediana(tScript) / Mediana(tMotor));
    return 0;
}
