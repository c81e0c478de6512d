// Measures "Exportar Artículos": the export of the whole catalog through the
// dialog (statement, fetch, .xls file written under its name) against the
// engine's own fetch of the same statement, a small program on Firebird's OO
// API that reads every row into its message buffer and nothing else. Both are
// attached before the clock; the runs alternate; medians and their ratio are
// printed, with the export's peak memory over the resident size before it
// and the engine's own for its fetch.
//
//     bench_article_export DEMO_DIR [rounds]
//
// DEMO_DIR is an installation folder (the program folder) made by
// tools/make-catalog, e.g. `make-catalog --output /tmp/demo --articles 200000`.

#include "ExportarArticulos.h"
#include "FileChooser.h"
#include "GuardedApplication.h"
#include "InstalacionDemo.h"
#include "MessageRecorder.h"
#include "MedicionMemoria.h"
#include "MotorFirebird.h"
#include "dm_principal.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_article_export DEMO_DIR [rounds]\n");
        return 2;
    }
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    const int rondas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    return EnInstalacionDemo(carpeta, [&](int& resultado) {
        // The whole catalog, grouped by category, both prices.
        OpcionesExportacion o;
        o.precioNeto = o.precioFinal = true;
        const BoundStatement st = ConsultaExportacion(TFiltrosSeleccionado(), o);
        MotorFirebird motor(dmprincipal->IBD.DatabaseName(), dmprincipal->IBD.PageBuffers());

        QTemporaryDir dir;
        const QString archivo = dir.filePath(QStringLiteral("articulos.xls"));
        MessageRecorder mensajes;
        ScriptedFileChooser archivos;
        const TFiltrosSeleccionado sinFiltros;
        std::vector<double> tMotor, tNuestro;
        long filasMotor = 0;
        long picoKb = 0, antesKb = 0, picoMotorKb = 0;
        for (int i = 0; i < rondas && resultado == 0; ++i) {
            const long antesMotorKb = estadoProceso("VmRSS:");
            reiniciarPico();
            QElapsedTimer t;
            t.start();
            filasMotor = motor.Leer(st.sql, st.params);
            tMotor.push_back(t.nsecsElapsed() / 1e9);
            picoMotorKb = std::max(picoMotorKb, estadoProceso("VmHWM:") - antesMotorKb);

            archivos.Answer(archivo);
            mensajes.Clear();
            double s = 0;
            QTimer::singleShot(0, qApp, [&] {
                for (QWidget* v : QApplication::topLevelWidgets())
                    if (v->objectName() == QLatin1String("frmExportarArticulos") && v->isVisible()) {
                        v->findChild<QCheckBox*>(QStringLiteral("chbPrecioNeto"))->setChecked(true);
                        v->findChild<QCheckBox*>(QStringLiteral("chbPrecioFinal"))->setChecked(true);
                        antesKb = estadoProceso("VmRSS:");
                        reiniciarPico();
                        QElapsedTimer reloj;
                        reloj.start();
                        v->findChild<QPushButton*>(QStringLiteral("bAceptar"))->click();
                        s = reloj.nsecsElapsed() / 1e9;
                        picoKb = std::max(picoKb, estadoProceso("VmHWM:") - antesKb);
                    }
            });
            TfrmExportarArticulos::ExecuteModal(nullptr, &sinFiltros);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (mensajes.Texts().size() != 1 || !mensajes.Texts()[0].startsWith(QStringLiteral("La exportación"))) {
                std::fprintf(stderr, "the export failed: %s\n", qPrintable(mensajes.Texts().join(QLatin1Char('|'))));
                resultado = 1;
                return;
            }
            tNuestro.push_back(s);
            std::printf("round %d: engine fetch %.3f s, export through the dialog %.3f s\n", i + 1, tMotor.back(), s);
        }
        const double m = Mediana(tMotor), n = Mediana(tNuestro);
        std::printf("%ld rows; engine fetch median %.3f s; export median %.3f s; ratio %.2fx; "
                    "file %.1f MB; peak memory %.0f MB over %.0f MB before (the engine's fetch: %.0f MB)\n",
                    filasMotor, m, n, n / m, QFileInfo(archivo).size() / 1048576.0, picoKb / 1024.0,
                    antesKb / 1024.0, picoMotorKb / 1024.0);
    });
}
