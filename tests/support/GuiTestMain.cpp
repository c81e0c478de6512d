#include <QByteArray>

#include <gtest/gtest.h>

#ifdef ARV_GUARDED_APPLICATION
#include "GuardedApplication.h"
using TestApplication = GuardedApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

// Windows, grids, painting and the progress windows need a widget
// application; without a display the tests run on the offscreen platform
// (also while CTest lists them).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
