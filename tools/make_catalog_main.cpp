// make-catalog: builds a demo installation of the catalog client.
//
//   make-catalog --output <folder> [--articles <count>] [--no-statistics]
//
// A few thousand articles make a demo; 200000 make the benchmark catalog.
// --no-statistics leaves the indexes without statistics, as a catalog
// loaded after its indexes were made has them (for the benchmarks).

#include "DemoCatalog.h"
#include "Exception.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // Pictures and pdf files are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("make-catalog"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Crea una instalación de demostración del catálogo: base de datos, imágenes, "
                       "catálogos pdf y archivos ini."));
    parser.addHelpOption();
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Carpeta de la instalación."), QStringLiteral("carpeta"));
    const QCommandLineOption articles({QStringLiteral("n"), QStringLiteral("articles")},
                                      QStringLiteral("Cantidad de artículos (3000 si se omite)."),
                                      QStringLiteral("cantidad"), QStringLiteral("3000"));
    const QCommandLineOption noStatistics(QStringLiteral("no-statistics"),
                                          QStringLiteral("Deja los índices sin estadísticas, como quedan al "
                                                         "cargar las tablas después de crearlos."));
    parser.addOption(output);
    parser.addOption(articles);
    parser.addOption(noStatistics);
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);
    if (!parser.isSet(output)) {
        err << "Falta --output <carpeta>.\n";
        return 2;
    }
    bool ok = false;
    const int count = parser.value(articles).toInt(&ok);
    if (!ok || count < 1) {
        err << "La cantidad de artículos debe ser un número mayor que cero.\n";
        return 2;
    }

    DemoCatalogOptions options;
    options.folder = parser.value(output);
    options.articles = count;
    options.statistics = !parser.isSet(noStatistics);
    options.version = QStringLiteral(ARVENDIA_FILE_VERSION);
    options.log = [&out](const QString& line) { out << line << '\n' << Qt::flush; };
    QElapsedTimer clock;
    clock.start();
    try {
        MakeDemoCatalog(options);
    } catch (const Exception& e) {
        err << "make-catalog: " << e.Message() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << "make-catalog: " << e.what() << '\n';
        return 1;
    }
    out << "Listo en " << QString::number(clock.elapsed() / 1000.0, 'f', 1) << " s\n";
    return 0;
}
