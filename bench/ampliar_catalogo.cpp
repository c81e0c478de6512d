// A larger copy of a demo installation (tools/make-catalog) for the list
// benchmarks. The installation is copied whole, its ini files naming the
// copy; then the copy's catalog gets two vehicle brands of 2,000 models, one
// of unrelated names and one whose first name begins all the others, and
// applications until it holds the count asked for, spread evenly over the
// vehicle brands and within a brand over its models. The index statistics
// stay as the demo had them unless --estadisticas recomputes them.
// --nombres-dificiles adds a third vehicle brand, "Hostil", of 2,000 models
// where names go on in a tab, a control character or a blank ("M0010",
// "M0010<TAB>B", "M0010<1>", "M0010 Z"), and 1,000 articles of one name
// ("JUNTA UNIVERSAL") applied to its models: runs of equal names in the
// list ordered by "Nombre".
//
//     ampliar_catalogo DEMO_DIR COPY_DIR [--aplicaciones 650000] [--estadisticas] [--nombres-dificiles]

#include "CatalogSchema.h"
#include "Exception.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kModelos = 2000;

void copiarInstalacion(const QString& desde, const QString& hacia)
{
    if (QFileInfo::exists(hacia))
        throw Exception(QStringLiteral("%1 ya existe.").arg(hacia));
    const QDir origen(QDir(desde).absolutePath());
    QDirIterator it(origen.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString archivo = it.next();
        const QString copia = hacia + QLatin1Char('/') + origen.relativeFilePath(archivo);
        QDir().mkpath(QFileInfo(copia).path());
        if (!QFile::copy(archivo, copia))
            throw Exception(QStringLiteral("No se puede copiar %1").arg(archivo));
    }
    // The ini files name the installation's folders by their whole path.
    for (const QString& ini : {QStringLiteral("configuracion.ini"), QStringLiteral("dbxconnections.ini")}) {
        QFile f(hacia + QLatin1Char('/') + ini);
        if (!f.exists() || !f.open(QIODevice::ReadWrite))
            throw Exception(QStringLiteral("No se puede abrir %1").arg(f.fileName()));
        const QString texto = QString::fromLatin1(f.readAll()).replace(origen.absolutePath(), QDir(hacia).absolutePath());
        f.seek(0);
        f.resize(0);
        f.write(texto.toLatin1());
    }
}

int entero(TIBTransaction& tr, const QString& sql)
{
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Model i of the brand "Hostil": every tenth name goes on in the next
// three, after a tab, a control character and a blank.
QString nombreHostil(int i)
{
    const QString base = QStringLiteral("M%1").arg(i - i % 10, 4, 10, QLatin1Char('0'));
    switch (i % 10) {
    case 1: return base + QStringLiteral("\tB");
    case 2: return base + QChar(1);
    case 3: return base + QStringLiteral(" Z");
    default: return QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'));
    }
}

void ampliar(TIBDatabase& db, int aplicaciones, bool dificiles)
{
    TIBTransaction tr(&db);
    tr.StartTransaction();
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(QStringLiteral("insert into marcavehiculo (id_marcavehiculo, nombre) values (:id, :nombre)"));
    TIBQuery modelo;
    modelo.SetTransaction(&tr);
    modelo.SetSQL(QStringLiteral("insert into modelo (id_modelo, nombre, descripcion, id_marcavehiculo)"
                                 " values (:id, :nombre, null, :marca)"));
    int idMarca = entero(tr, QStringLiteral("select max(id_marcavehiculo) from marcavehiculo"));
    int idModelo = entero(tr, QStringLiteral("select max(id_modelo) from modelo"));
    struct Marca {
        const char* marca;
        QString (*nombre)(int);
    };
    std::vector<Marca> marcas{
        {"Scania", [](int i) { return QStringLiteral("Serie %1 %2").arg(QChar(u'G' + i % 5)).arg(100 + i, 4, 10, QLatin1Char('0')); }},
        {"Volvo", [](int i) { return i == 0 ? QStringLiteral("FH") : QStringLiteral("FH %1").arg(i, 4, 10, QLatin1Char('0')); }},
    };
    if (dificiles)
        marcas.push_back({"Hostil", nombreHostil});
    for (const auto& m : marcas) {
        q.ParamByName(QStringLiteral("id")).SetAsInteger(++idMarca);
        q.ParamByName(QStringLiteral("nombre")).SetAsString(QString::fromLatin1(m.marca));
        q.ExecSQL();
        for (int i = 0; i < kModelos; ++i) {
            modelo.ParamByName(QStringLiteral("id")).SetAsInteger(++idModelo);
            modelo.ParamByName(QStringLiteral("nombre")).SetAsString(m.nombre(i));
            modelo.ParamByName(QStringLiteral("marca")).SetAsInteger(idMarca);
            modelo.ExecSQL();
        }
    }

    std::map<int, std::vector<int>> modelos;  // by vehicle brand
    q.SetSQL(QStringLiteral("select id_marcavehiculo, id_modelo from modelo order by 1, 2"));
    for (q.Open(); !q.Eof(); q.Next())
        modelos[q.Fields(0).AsInteger()].push_back(q.Fields(1).AsInteger());
    q.Close();
    std::vector<const std::vector<int>*> porMarca;
    for (const auto& [marca, ids] : modelos)
        porMarca.push_back(&ids);
    int articulos = entero(tr, QStringLiteral("select max(id_articulo) from articulo"));
    int id = entero(tr, QStringLiteral("select max(id_aplicacion_articulo) from aplicacion_articulo"));
    if (dificiles) {
        // Copies of the first article under one name, each applied to ten
        // models of "Hostil".
        TIBQuery igual;
        igual.SetTransaction(&tr);
        igual.SetSQL(QStringLiteral(
            "insert into articulo (id_articulo, nombre, nombre_corto, codigo, descripcion, codigofabricante, pjeiva,"
            " id_marca, id_rubro, id_proveedor, precio_compra, precio_costo_neto, pv_neto1, pv_neto2, pv_neto3,"
            " pv_neto4, pv_final4, enoferta, novedad, baja, excluir, equivalente, parte_relacionada, cambio_precio)"
            " select cast(:id as integer), 'JUNTA UNIVERSAL', 'JUNTA', cast(:codigo as varchar(50)),"
            " 'Junta universal ' || cast(:codigo as varchar(50)), codigofabricante, pjeiva,"
            " id_marca, id_rubro, id_proveedor, precio_compra, precio_costo_neto, pv_neto1, pv_neto2, pv_neto3,"
            " pv_neto4, pv_final4, enoferta, novedad, baja, 'N', equivalente, parte_relacionada, cambio_precio"
            " from articulo where id_articulo = 1"));
        q.SetSQL(QStringLiteral("insert into aplicacion_articulo (id_aplicacion_articulo, id_articulo, id_modelo, descripcion)"
                                " values (:id, :articulo, :modelo, 'Junta - todos los modelos')"));
        const std::vector<int>& hostil = modelos.rbegin()->second;
        for (int k = 1; k <= 1000; ++k) {
            igual.ParamByName(QStringLiteral("id")).SetAsInteger(articulos + k);
            igual.ParamByName(QStringLiteral("codigo")).SetAsString(QStringLiteral("U%1").arg(k, 6, 10, QLatin1Char('0')));
            igual.ExecSQL();
            for (int j = 0; j < 10; ++j) {
                q.ParamByName(QStringLiteral("id")).SetAsInteger(++id);
                q.ParamByName(QStringLiteral("articulo")).SetAsInteger(articulos + k);
                q.ParamByName(QStringLiteral("modelo")).SetAsInteger(hostil[size_t((k * 7 + j * 211) % hostil.size())]);
                q.ExecSQL();
            }
        }
        articulos += 1000;
    }
    const int hay = entero(tr, QStringLiteral("select count(*) from aplicacion_articulo"));
    q.SetSQL(QStringLiteral("insert into aplicacion_articulo (id_aplicacion_articulo, id_articulo, id_modelo, descripcion)"
                            " values (:id, :articulo, :modelo, :descripcion)"));
    quint32 azar = 20240501;
    auto siguiente = [&azar](int n) {
        azar = azar * 1664525u + 1013904223u;
        return int((azar >> 8) % quint32(n));
    };
    for (int k = 0; k < aplicaciones - hay; ++k) {
        const std::vector<int>& ids = *porMarca[size_t(k) % porMarca.size()];
        q.ParamByName(QStringLiteral("id")).SetAsInteger(++id);
        q.ParamByName(QStringLiteral("articulo")).SetAsInteger(1 + siguiente(articulos));
        q.ParamByName(QStringLiteral("modelo")).SetAsInteger(ids[size_t(siguiente(int(ids.size())))]);
        q.ParamByName(QStringLiteral("descripcion"))
            .SetAsString(k % 2 ? QStringLiteral("Agregada - lado izquierdo") : QStringLiteral("Agregada - todos los modelos"));
        q.ExecSQL();
    }
    tr.Commit();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: ampliar_catalogo DEMO_DIR COPY_DIR [--aplicaciones N] [--estadisticas] [--nombres-dificiles]\n");
        return 2;
    }
    const QString desde = QString::fromLocal8Bit(argv[1]), hacia = QString::fromLocal8Bit(argv[2]);
    int aplicaciones = 650000;
    bool estadisticas = false, dificiles = false;
    for (int i = 3; i < argc; ++i) {
        if (qstrcmp(argv[i], "--aplicaciones") == 0 && i + 1 < argc)
            aplicaciones = std::atoi(argv[++i]);
        else if (qstrcmp(argv[i], "--estadisticas") == 0)
            estadisticas = true;
        else if (qstrcmp(argv[i], "--nombres-dificiles") == 0)
            dificiles = true;
    }
    try {
        QElapsedTimer reloj;
        reloj.start();
        copiarInstalacion(desde, hacia);
        TIBDatabase db;
        db.SetDatabaseName(hacia + QStringLiteral("/datos/catalogo.fdb"));
        db.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=masterkey")
                    << QStringLiteral("lc_ctype=ISO8859_1");
        db.Open();
        ampliar(db, aplicaciones, dificiles);
        if (estadisticas)
            UpdateIndexStatistics(db);
        db.Close();
        std::printf("%s: %d applications, %.1f s\n", qPrintable(hacia), aplicaciones, reloj.elapsed() / 1000.0);
    } catch (const Exception& e) {
        std::fprintf(stderr, "ampliar_catalogo: %s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
