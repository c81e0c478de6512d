#include <QByteArray>

#include <gtest/gtest.h>

#ifdef ARV_GUARDED_APPLICATION
#include "GuardedApplication.h"
using TestApplication = GuardedApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

#ifdef ARV_TEST_SCREENS
#include <QDir>
#include <QFile>
#endif

// Windows, grids, painting and the progress windows need a widget
// application; without a display the tests run on the offscreen platform
// (also while CTest lists them).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
#ifdef ARV_TEST_SCREENS
    // The screens people open the windows on, side by side: 1600 x 1000 (the
    // primary one) and 1366 x 768. Tests place a window on either.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString archivo =
            QDir::temp().filePath(QStringLiteral("arv-pantallas-%1.json").arg(QCoreApplication::applicationPid()));
        QFile json(archivo);
        if (json.open(QIODevice::WriteOnly)) {
            json.write(R"({"screens": [
  {"name": "1600x1000", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
  {"name": "1366x768", "x": 1600, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
]})");
            json.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + archivo.toLocal8Bit());
        }
    }
#endif
    TestApplication app(argc, argv);
#ifdef ARV_TEST_SCREENS
    if (const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM"); plataforma.startsWith("offscreen:configfile="))
        QFile::remove(QString::fromLocal8Bit(plataforma.mid(int(sizeof("offscreen:configfile=")) - 1)));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
