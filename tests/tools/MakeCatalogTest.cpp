/*
 * Tests a catalog-building tool run as a child process. makeCatalog starts it with an output
 * folder and an article count, and the tests then read the ini files it wrote and query the
 * database it made through Catalog, which keeps one connection and one transaction open for its
 * whole life. The first test checks a whole installation: its folders, pictures, PDFs, settings
 * row, category tree, documents and index statistics. The second compares two runs of the same
 * size, with and without statistics, by a digest of their rows, then checks that a run over an
 * existing installation is refused and leaves its database alone.
 */
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "IniFile.h"
#include "TempDir.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

// exitCode stays -1 unless the tool ended normally; output holds everything it printed, for
// failure messages.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// `more` is appended after the output folder and the article count, so a caller can add flags such
// as --no-statistics.
ToolRun makeCatalog(const QString& folder, int articles, const QStringList& more = {}) {
    QProcess p;
    // Merging the two channels keeps error text and normal text in the order the tool printed
    // them, in the single `output` string.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(MAKE_CATALOG), QStringList{QStringLiteral("--output"), folder, QStringLiteral("--articles"),
                                                      QString::number(articles)} + more);
    // A run still going after two minutes is killed, so a hung tool cannot hang the test.
    if (!p.waitForFinished(120000))
        p.kill();
    // A crash reports -1, never a real exit code, so the callers' checks for 0 fail on it.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Runs queries on a demo database, read-only.
class Catalog {
public:
    // Every query of this object reads inside the one transaction started here, with the test
    // database's connection parameters.
    explicit Catalog(const QString& path) {
        m_db.SetDatabaseName(path);
        m_db.Params() = TestDatabase::params();
        m_db.Open();
        m_tr.StartTransaction();
    }
    // Calls `each` once per row, with the query positioned on that row; a query with no rows never
    // calls it.
    void rows(const QString& sql, const std::function<void(TIBQuery&)>& each) {
        TIBQuery q;
        q.SetTransaction(&m_tr);
        q.SetSQL(sql);
        q.Open();
        for (; !q.Eof(); q.Next())
            each(q);
    }
    // Collects the first column of each row as text, in the rows' order; no rows give an empty
    // list.
    QStringList column(const QString& sql) {
        QStringList out;
        rows(sql, [&](TIBQuery& q) { out << q.Fields(0).AsString(); });
        return out;
    }
    // A digest of every row of the query, for comparing two catalogs.
    QByteArray digest(const QString& sql) {
        // Each field is hashed as text followed by '|', so rows ("ab", "c") and ("a", "bc") give
        // different digests; row order also counts, so the query must fix it.
        QCryptographicHash h(QCryptographicHash::Sha1);
        rows(sql, [&](TIBQuery& q) {
            for (int i = 0; i < q.FieldCount(); ++i)
                h.addData(q.Fields(i).AsString().toUtf8() + '|');
        });
        return h.result().toHex();
    }

private:
    TIBDatabase m_db;
    // Declared after m_db, so the transaction is built on a database that already exists and is
    // destroyed before it.
    TIBTransaction m_tr{&m_db};
};

// The indexes of the article list's tables whose statistics say nothing.
constexpr const char* kIndicesSinEstadisticas =
    "select count(*) from rdb$indices where coalesce(rdb$statistics, 0) = 0 and rdb$relation_name in"
    " ('ARTICULO', 'APLICACION_ARTICULO', 'MODELO', 'MARCAVEHICULO', 'MARCA', 'RUBRO', 'NUMERO_PIEZA')";

// True only for a regular file that Qt can read as an image; a missing file or a folder gives
// false.
bool isPicture(const QString& file) {
    return QFileInfo(file).isFile() && QImageReader(file).canRead();
}

TEST(MakeCatalog, BuildsAWorkingDemoInstallation) {
    TempDir dir;
    const QString root = dir.file(QStringLiteral("demo"));
    // 300 articles, a count checked against `articulo` further down.
    const ToolRun run = makeCatalog(root, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    // The ini files the program reads: folders end with '/' and exist.
    const TIniFile local(root + QStringLiteral("/configuracion.ini"));
    // The local ini only points to the server ini, and that one names the database file and its
    // password.
    const QString serverIni = local.ReadString(QStringLiteral("SERVIDOR"), QStringLiteral("ARCHIVOINI"), QString());
    ASSERT_TRUE(QFileInfo(serverIni).isFile()) << serverIni.toStdString();
    const TIniFile server(serverIni);
    const QString database = server.ReadString(QStringLiteral("KVZ"), QStringLiteral("Database"), QString());
    EXPECT_TRUE(QFileInfo(database).isFile());
    EXPECT_FALSE(server.ReadString(QStringLiteral("KVZ"), QStringLiteral("Password"), QString()).isEmpty());
    const QString images = local.ReadString(QStringLiteral("IMAGENES"), QStringLiteral("ubicacion"), QString());
    const QString catalogs = local.ReadString(QStringLiteral("CATALOGO"), QStringLiteral("ubicacion"), QString());
    const QString media = local.ReadString(QStringLiteral("MEDIA"), QStringLiteral("PATH"), QString());
    // Each folder must end with '/', since paths are built by appending a bare file name to it, as
    // in `images + name`.
    for (const QString& folder :
         {images, catalogs, media, local.ReadString(QStringLiteral("REPORTES"), QStringLiteral("PathReporte"), QString()),
          local.ReadString(QStringLiteral("Importar"), QStringLiteral("Zip"), QString())}) {
        EXPECT_TRUE(folder.endsWith(QLatin1Char('/')) && QFileInfo(folder).isDir()) << folder.toStdString();
    }
    EXPECT_TRUE(isPicture(media + local.ReadString(QStringLiteral("MEDIA"), QStringLiteral("FONDO"), QString())));
    // Both import files must lie inside the Zip folder: each value starts with that folder's path.
    for (const char* key : {"ArchivoImp", "Update"})
        EXPECT_TRUE(local.ReadString(QStringLiteral("Importar"), QLatin1String(key), QString())
                        .startsWith(local.ReadString(QStringLiteral("Importar"), QStringLiteral("Zip"), QString())));

    Catalog c(database);
    // The settings row: complete, of this program's version.
    c.rows(QStringLiteral("select * from configuracion"), [](TIBQuery& q) {
        // The settings row must have no null column; a failure names the column.
        for (int i = 0; i < q.FieldCount(); ++i)
            EXPECT_FALSE(q.Fields(i).IsNull()) << q.Fields(i).FieldName().toStdString();
        EXPECT_EQ(q.FieldByName("VERSION_APLICACION").AsString(), QStringLiteral(ARVENDIA_FILE_VERSION));
    });
    EXPECT_TRUE(isPicture(media + c.column(QStringLiteral("select logo from configuracion")).value(0)));

    // Every picture and catalog the rows name is there.
    const QStringList pictures = c.column(QStringLiteral("select distinct nombre from articulo_imagen"));
    EXPECT_FALSE(pictures.isEmpty());
    for (const QString& name : pictures)
        EXPECT_TRUE(isPicture(images + name)) << name.toStdString();
    c.rows(QStringLiteral("select archivo, imagen from catalogodigital where excluir = 'N'"), [&](TIBQuery& q) {
        const QString pdf = catalogs + q.Fields(0).AsString();
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-") << pdf.toStdString();
        EXPECT_TRUE(isPicture(images + q.Fields(1).AsString()));
    });

    // The catalog's shape: a three-level tree whose leaves hold the articles,
    // vehicle data, part numbers, equivalents both ways, offers and news.
    EXPECT_EQ(c.column(QStringLiteral("select count(*) from articulo")), QStringList{"300"});
    // get_rubro_padre must yield exactly three rows for every article's category, so each article
    // sits at the third level of the tree.
    EXPECT_EQ(c.column(QStringLiteral("select count(*) from articulo a"
                                      " where (select count(*) from get_rubro_padre(a.id_rubro)) <> 3")),
              QStringList{"0"});
    // Each query must count at least one row: the demo has root categories, vehicle applications,
    // part numbers, offers, news and equivalents of both kinds.
    for (const char* nonEmpty :
         {"select count(*) from rubro where id_padre = -1", "select count(*) from aplicacion_articulo",
          "select count(*) from numero_pieza", "select count(*) from modelo",
          "select count(*) from articulo where enoferta = 'S'", "select count(*) from articulo where novedad = 'S'",
          "select count(*) from articulo_equivalente where tipo = 'E'",
          "select count(*) from articulo_equivalente where tipo = 'R'",
          "select count(*) from cliente_desc_especiales", "select count(*) from actualizacion where tipo = 'D'"})
        EXPECT_NE(c.column(QLatin1String(nonEmpty)).value(0), QStringLiteral("0")) << nonEmpty;
    // Flags agree with the pairs, and prices were computed.
    EXPECT_EQ(c.column(QStringLiteral("select count(*) from articulo a where (a.equivalente = 'S') <>"
                                      " exists (select 1 from get_equivalentes_partes(a.id_articulo, 'E'))")),
              QStringList{"0"});
    // Both final prices are filled for every article.
    EXPECT_EQ(c.column(QStringLiteral("select count(*) from articulo where pv_final1 is null or pv_final4 is null")),
              QStringList{"0"});

    // Open and closed orders and quotes with lines and totals, numbered so
    // that the next new document follows them.
    EXPECT_EQ(c.column(QStringLiteral("select estado, count(*) from pedido p where total_final > 0 and exists"
                                      " (select 1 from pedido_articulo pa where pa.id_pedido = p.id_pedido)"
                                      " group by estado order by estado")),
              (QStringList{"A", "C"}));
    // Grouping by estado gives one row per state, so the list {"A", "C"} says both states occur
    // among documents with lines and a positive total, and no other state does.
    EXPECT_EQ(c.column(QStringLiteral("select estado from presupuesto p where total_final > 0 and exists"
                                      " (select 1 from presupuesto_articulo pa where pa.id_presupuesto = p.id_presupuesto)"
                                      " group by estado order by estado")),
              (QStringList{"A", "C"}));
    EXPECT_EQ(c.column(QStringLiteral("select o_codigo from get_poxcodigo(1)")), QStringList{"5"});
    EXPECT_EQ(c.column(QStringLiteral("select o_codigo from get_poxcodigo(2)")), QStringList{"4"});
    // gen_id with an increment of 0 reads the generator's current value without moving it.
    EXPECT_EQ(c.column(QStringLiteral("select gen_id(gen_id_pedidos, 0) from rdb$database")), QStringList{"4"});

    // The indexes of the article list's tables tell the engine what they
    // select, as those of a restored catalog do.
    EXPECT_EQ(c.column(QString::fromLatin1(kIndicesSinEstadisticas)), QStringList{"0"});
}

// 120 articles in both runs, the count the rerun below must leave untouched.
TEST(MakeCatalog, SameSizeGivesTheSameCatalogAndAnExistingOneIsKept) {
    TempDir dir;
    const QString first = dir.file(QStringLiteral("a")), second = dir.file(QStringLiteral("b"));
    ASSERT_EQ(makeCatalog(first, 120).exitCode, 0);
    // Without statistics: the same rows.
    ASSERT_EQ(makeCatalog(second, 120, {QStringLiteral("--no-statistics")}).exitCode, 0);
    // Ordered by id so that the two digests compare the same rows in the same order; list() folds
    // each article's models and pictures into one field.
    const QString sql = QStringLiteral(
        "select a.id_articulo, a.nombre, a.codigo, a.precio_compra, a.pv_neto1, a.id_rubro, a.id_marca,"
        " (select list(ap.id_modelo) from aplicacion_articulo ap where ap.id_articulo = a.id_articulo),"
        " (select list(i.nombre) from articulo_imagen i where i.id_articulo = a.id_articulo)"
        " from articulo a order by a.id_articulo");
    QByteArray one, two;
    {
        // Each Catalog sits in its own block, so its connection is closed before the next one
        // opens and before the tool runs again.
        Catalog a(first + QStringLiteral("/datos/catalogo.fdb"));
        one = a.digest(sql);
    }
    {
        Catalog b(second + QStringLiteral("/datos/catalogo.fdb"));
        two = b.digest(sql);
        // The run without statistics must leave some index without them, so the equal digests show
        // that statistics change no rows.
        EXPECT_NE(b.column(QString::fromLatin1(kIndicesSinEstadisticas)), QStringList{"0"});
    }
    EXPECT_EQ(one, two);

    // A second run over an installation refuses and leaves its database alone.
    const QString db = first + QStringLiteral("/datos/catalogo.fdb");
    // The modification time taken before the rerun shows whether the refused run wrote to the
    // database.
    const QDateTime before = QFileInfo(db).lastModified();
    const ToolRun again = makeCatalog(first, 50);
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.output.contains(QStringLiteral("ya existe"))) << again.output.toStdString();
    EXPECT_EQ(QFileInfo(db).lastModified(), before);
    Catalog a(db);
    // Still 120 articles: the rerun asked for 50, so a rebuilt database would hold 50.
    EXPECT_EQ(a.column(QStringLiteral("select count(*) from articulo")), QStringList{"120"});
}

}  // namespace
