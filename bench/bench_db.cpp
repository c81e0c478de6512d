// Measures the data layer against Firebird's own isql on the same work:
// (1) fetching an article-list-shaped join of 200,000 rows, (2) running a
// 50,000-statement INSERT/UPDATE script. Prints the times and the ratios.

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

const QStringList kParams{QStringLiteral("lc_ctype=ISO8859_1"), QStringLiteral("user_name=sysdba"),
                          QStringLiteral("password=masterkey")};

const char* kListSql =
    "select a.id_articulo, a.codigo, a.nombre_corto, r.nombre as rubro, m.nombre as marca,"
    " a.precio_neto, a.pjeiva, a.oferta, a.fecha_alta, a.stock"
    " from articulo a join rubro r on r.id_rubro = a.id_rubro join marca m on m.id_marca = a.id_marca";

double bestOf(int runs, const std::function<void()>& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

void runIsql(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("isql-fb"), args);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "isql-fb failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
}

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
    if (tr.InTransaction()) tr.Commit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    const int rows = 200000;
    std::printf("Creating %d articles...\n", rows);
    std::fflush(stdout);
    createCatalog(path, rows);

    // (1) Fetch every row of the list query.
    long fetched = 0;
    const double ours = bestOf(3, [&] {
        TIBDatabase db;
        db.SetDatabaseName(path);
        db.Params() = kParams;
        db.Open();
        TIBTransaction tr(&db);
        tr.Params() = QStringList{"read_committed", "rec_version", "nowait"};
        tr.StartTransaction();
        TIBQuery q;
        q.SetTransaction(&tr);
        q.SetSQL(QString::fromLatin1(kListSql));
        q.Open();
        q.FetchAll();
        fetched = q.RecordCount();
        tr.Commit();
    });
    long chars = 0;
    const double oursRead = bestOf(3, [&] {
        TIBDatabase db;
        db.SetDatabaseName(path);
        db.Params() = kParams;
        db.Open();
        TIBTransaction tr(&db);
        tr.StartTransaction();
        TIBQuery q;
        q.SetTransaction(&tr);
        q.SetSQL(QString::fromLatin1(kListSql));
        q.Open();
        chars = 0;
        for (; !q.Eof(); q.Next())
            for (int f = 0; f < q.FieldCount(); ++f) chars += q.Fields(f).AsString().size();
        tr.Commit();
    });
    const QString sqlFile = dir.filePath(QStringLiteral("list.sql"));
    {
        QFile f(sqlFile);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(kListSql) + ";\n");
    }
    const double isql = bestOf(3, [&] {
        runIsql({QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("ISO8859_1"), QStringLiteral("-i"), sqlFile, path});
    });
    {
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM")) std::printf("peak memory after the fetches: %s\n", line.mid(6).trimmed().constData());
    }
    std::printf("list fetch: %ld rows; platform/db %.3f s (fetch), %.3f s (fetch + every field as text); "
                "isql-fb %.3f s; ratio %.2fx / %.2fx\n",
                fetched, ours, oursRead, isql, ours / isql, oursRead / isql);

    // (2) A 50,000-statement INSERT/UPDATE script on fresh copies of the database.
    QByteArray script;
    script.reserve(4 << 20);
    for (int i = 1; i <= 25000; ++i) {
        script += "INSERT INTO rubro (id_rubro, nombre) VALUES (" + QByteArray::number(1000 + i) +
                  ", 'Rubro n\xFA" "mero " + QByteArray::number(i) + "');\n";
        script += "UPDATE articulo SET precio_neto = precio_neto * 1.01, stock = stock + 1 WHERE id_articulo = " +
                  QByteArray::number(i * 7) + ";\n";
    }
    script += "COMMIT;\n";
    const QString scriptFile = dir.filePath(QStringLiteral("update.sql"));
    {
        QFile f(scriptFile);
        f.open(QIODevice::WriteOnly);
        f.write(script);
    }
    int copy = 0;
    auto freshCopy = [&] {
        const QString p = dir.filePath(QStringLiteral("copy%1.fdb").arg(++copy));
        QFile::copy(path, p);
        return p;
    };
    double runner = 1e300, isqlScript = 1e300;
    for (int i = 0; i < 3; ++i) {
        const QString a = freshCopy();
        runner = std::min(runner, bestOf(1, [&] {
            TIBDatabase db;
            db.SetDatabaseName(a);
            db.Params() = kParams;
            db.SetPageBuffers(8192);
            db.Open();
            TIBTransaction tr(&db);
            tr.Params() = QStringList{"read_committed", "rec_version", "nowait"};
            TIBScript s;
            s.SetDatabase(&db);
            s.SetTransaction(&tr);
            s.LoadFromFile(scriptFile);
            s.ExecuteScript();
            if (tr.InTransaction()) tr.Commit();
        }));
        QFile::remove(a);
        const QString b = freshCopy();
        isqlScript = std::min(isqlScript, bestOf(1, [&] {
            runIsql({QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("ISO8859_1"), QStringLiteral("-i"), scriptFile, b});
        }));
        QFile::remove(b);
    }
    std::printf("script: 50000 statements; TIBScript %.3f s; isql-fb -i %.3f s; ratio %.2fx\n", runner, isqlScript,
                runner / isqlScript);
    return 0;
}
