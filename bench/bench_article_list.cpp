// Measures the article list on a catalog made with tools/make-catalog.
//
// The statements, on the database file: time to the first 50 rows against
// isql-fb running the same statement, the whole result fetched and grouped,
// and the export of the whole catalog to .xls. Prints the times and ratios.
//
//     bench_article_list /path/catalogo.fdb [vehicle-brand-id]
//
// The window, on a demo installation folder (the program folder): the median
// time of moving to the next row and bringing the panes (name, applications,
// pictures) up to date, and with --agrupar the grouped view of the whole list
// (time, peak memory over the resident size before it, and whether the
// progress indication showed). --captura saves a picture of the window.
//
//     bench_article_list --ventana /path/demo [--movimientos 200] [--agrupar] [--captura archivo.png]

#include "AgrupacionArticulos.h"
#include "Application.h"
#include "ArticleListQuery.h"
#include "Clases.h"
#include "DataSet.h"
#include "ExportacionListado.h"
#include "GuardedApplication.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "ListadoArticulos.h"
#include "InstalacionDemo.h"
#include "MedicionMemoria.h"
#include "ModulosDeDatos.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QStringList kParams{QStringLiteral("lc_ctype=ISO8859_1"), QStringLiteral("user_name=sysdba"),
                          QStringLiteral("password=masterkey")};

// The statement with its values written in, for isql.
QString literal(const BoundStatement& st)
{
    QString sql = st.sql;
    for (const auto& [name, value] : st.params) {
        QString v;
        if (value.typeId() == QMetaType::QString)
            v = QLatin1Char('\'') + value.toString().replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'');
        else if (value.typeId() == QMetaType::QDate)
            v = QLatin1Char('\'') + value.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
        else
            v = value.toString();
        sql.replace(QLatin1Char(':') + name, v);
    }
    return sql;
}

double isqlFirstRows(const QString& db, const QString& sql, int rows)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("sysdba"),
                                         QStringLiteral("-p"), QStringLiteral("masterkey"), db});
    QString primeras = sql;
    primeras.replace(primeras.indexOf(QLatin1String("Select ")), 7, QStringLiteral("Select first %1 ").arg(rows));
    p.write(QStringLiteral("set list off; set heading off;\n%1;\nquit;\n").arg(primeras).toLatin1());
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const double s = t.nsecsElapsed() / 1e9;
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        std::fprintf(stderr, "isql-fb: %s\n", err.constData());
    return s;
}

double isqlAllRows(const QString& db, const QString& sql)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("sysdba"),
                                         QStringLiteral("-p"), QStringLiteral("masterkey"), db});
    p.write(QStringLiteral("set list off; set heading off;\n%1;\nquit;\n").arg(sql).toLatin1());
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const double s = t.nsecsElapsed() / 1e9;
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        std::fprintf(stderr, "isql-fb: %s\n", err.constData());
    return s;
}


struct OpcionesVentana {
    QString carpeta;
    int movimientos = 200;
    bool agrupar = false;
    QString captura;
};

void medirVentana(TfrmListadoArticulos* w, const OpcionesVentana& o)
{
    auto* grilla = w->findChild<QAbstractItemView*>(QStringLiteral("cxGrid1"));
    TDataSet* ds = w->DataSetGrilla();
    grilla->setFocus();
    QCoreApplication::processEvents();
    w->ActualizarPaneles();
    std::vector<double> ms;
    for (int i = 0; i < o.movimientos && ds->RecNo() < ds->RecordCount(); ++i) {
        QElapsedTimer t;
        t.start();
        QKeyEvent abajo(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(grilla, &abajo);
        w->ActualizarPaneles();
        QCoreApplication::processEvents();  // the repaint of the grid and the panes
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    if (!ms.empty()) {
        std::vector<double> orden = ms;
        std::sort(orden.begin(), orden.end());
        std::printf("next row and panes (%zu moves): median %.2f ms, 90th percentile %.2f ms, max %.2f ms\n",
                    orden.size(), orden[orden.size() / 2], orden[orden.size() * 9 / 10], orden.back());
    }
    if (!o.captura.isEmpty())
        w->grab().save(o.captura);

    if (o.agrupar) {
        // The progress indication, as the user would see it.
        bool avanceVisto = false;
        QTimer sondeo;
        sondeo.setInterval(50);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            for (QWidget* v : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog*>(v) && v->isVisible())
                    avanceVisto = true;
        });
        sondeo.start();
        const long antes = estadoProceso("VmRSS:");
        reiniciarPico();
        QElapsedTimer t;
        t.start();
        w->findChild<QCheckBox*>(QStringLiteral("chbAgrupacion"))->setChecked(true);
        QCoreApplication::processEvents();
        const double s = t.nsecsElapsed() / 1e9;
        const long pico = estadoProceso("VmHWM:");
        sondeo.stop();
        std::printf("grouped view of %d rows: %.2f s, peak memory %.0f MB over %.0f MB before, progress shown: %s\n",
                    ds->RecordCount(), s, (pico - antes) / 1024.0, antes / 1024.0, avanceVisto ? "yes" : "no");
        if (!o.captura.isEmpty()) {
            QString agrupada = o.captura;
            agrupada.replace(QLatin1String(".png"), QLatin1String("-agrupada.png"));
            w->grab().save(agrupada);
        }
        w->findChild<QCheckBox*>(QStringLiteral("chbAgrupacion"))->setChecked(false);
    }
}

int benchVentana(const OpcionesVentana& o)
{
    return EnInstalacionDemo(o.carpeta, [&](int& resultado) {
        QTimer::singleShot(0, qApp, [&] {
            for (QWidget* v : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<TfrmListadoArticulos*>(v); w && w->isVisible()) {
                    medirVentana(w, o);
                    w->close();
                    return;
                }
            std::fprintf(stderr, "the list did not open\n");
            resultado = 1;
        });
        TfrmListadoArticulos::ExecuteModal(nullptr, 0);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 2 && qstrcmp(argv[1], "--ventana") == 0) {
        OpcionesVentana o;
        o.carpeta = QString::fromLocal8Bit(argv[2]);
        for (int i = 3; i < argc; ++i) {
            if (qstrcmp(argv[i], "--movimientos") == 0 && i + 1 < argc)
                o.movimientos = std::atoi(argv[++i]);
            else if (qstrcmp(argv[i], "--agrupar") == 0)
                o.agrupar = true;
            else if (qstrcmp(argv[i], "--captura") == 0 && i + 1 < argc)
                o.captura = QString::fromLocal8Bit(argv[++i]);
        }
        return benchVentana(o);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_article_list CATALOG.fdb [vehicle-brand-id]\n"
                             "       bench_article_list --ventana DEMO_DIR [--movimientos N] [--agrupar] [--captura PNG]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int marcaVehiculo = argc > 2 ? std::atoi(argv[2]) : 1;
    // The embedded engine locks the file: isql-fb runs before we connect.
    std::vector<double> isqlPrimeras;
    {
        ArticleListFilter sf, nf, vf;
        nf.contencion = true;
        nf.contencionTexto = QStringLiteral("FILTRO ACEITE");
        vf.marcaVehiculo = true;
        vf.idMarcaVehiculo = marcaVehiculo;
        for (const ArticleListFilter& f : {sf, nf, vf})
            isqlPrimeras.push_back(isqlFirstRows(path, literal(ArticleListQuery(f).Build()), 50));
    }
    const double isqlTodo = isqlAllRows(path, literal(ArticleListQuery(ArticleListFilter()).Build()));

    TIBDatabase db;
    db.SetDatabaseName(path);
    db.Params() = kParams;
    db.Open();
    TIBTransaction tr(&db);
    tr.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version") << QStringLiteral("nowait");
    tr.StartTransaction();

    struct Caso {
        const char* nombre;
        ArticleListFilter f;
    };
    ArticleListFilter sinFiltro;
    ArticleListFilter nombre;
    nombre.contencion = true;
    nombre.contencionTexto = QStringLiteral("FILTRO ACEITE");
    ArticleListFilter vehiculo;
    vehiculo.marcaVehiculo = true;
    vehiculo.idMarcaVehiculo = marcaVehiculo;
    const std::vector<Caso> casos{Caso{"no filter, by code", sinFiltro}, Caso{"two-word name", nombre},
                                  Caso{"vehicle brand", vehiculo}};
    for (const Caso& c : casos) {
        const BoundStatement st = ArticleListQuery(c.f).Build();
        TIBQuery q;
        q.SetDatabase(&db);
        q.SetTransaction(&tr);
        QElapsedTimer t;
        t.start();
        q.SetSQL(st.sql);
        for (const auto& [n, v] : st.params)
            q.ParamByName(n).SetValue(v);
        q.Open();
        for (int i = 0; i < 50 && !q.Eof(); ++i)
            q.Next();
        const double nuestro = t.nsecsElapsed() / 1e9;
        q.Close();
        const double isql = isqlPrimeras[&c - casos.data()];
        std::printf("%-20s first 50 rows: %.3f s, isql-fb %.3f s, ratio %.2f\n", c.nombre, nuestro, isql,
                    nuestro / isql);
    }

    // Whole catalog: fetch and group, then export.
    const BoundStatement st = ArticleListQuery(sinFiltro).Build();
    TIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQL(st.sql);
    QElapsedTimer t;
    t.start();
    q.Open();
    AgrupacionArticulos grupos = AgrupacionArticulos::Agrupar(q, QStringLiteral("RUBRO"), QStringLiteral("MARCA"));
    const double agrupar = t.nsecsElapsed() / 1e9;
    std::printf("grouped view (%d rows): %.3f s, isql-fb all rows %.3f s, ratio %.2f\n", grupos.Filas(), agrupar,
                isqlTodo, agrupar / isqlTodo);

    QTemporaryDir dir;
    std::vector<ColumnaExportada> cols{{QStringLiteral("SIMBOL_OFERTA"), QStringLiteral("Of."), 36, false},
                                       {QStringLiteral("CODIGO"), QStringLiteral("Código"), 100, false},
                                       {QStringLiteral("NOMBRECOMPLETO"), QStringLiteral("Nombre"), 400, false},
                                       {QStringLiteral("PV_FINAL1"), QStringLiteral("Lista 1"), 130, true},
                                       {QStringLiteral("PV_FINAL2"), QStringLiteral("Lista 2"), 130, true}};
    t.restart();
    ExportarListadoXls(dir.filePath(QStringLiteral("listado.xls")), q, cols, nullptr, QString(), QString());
    const double exportar = t.nsecsElapsed() / 1e9;
    std::printf("export of the whole catalog: %.3f s, ratio to isql-fb fetch %.2f\n", exportar, exportar / isqlTodo);
    q.Close();
    tr.Rollback();
    return 0;
}
