#include "SystemReason.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

// A QFile that failed gives the system's English text; the user reads the
// Spanish words for the same cause.
TEST(SystemReason, AFailedFileSpeaksSpanish)
{
    QFile missing(QStringLiteral("/nonexistent-folder/none.txt"));
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(SystemReason(missing.errorString()), QStringLiteral("no existe"));
    EXPECT_EQ(SystemReason(QString::fromLocal8Bit(std::strerror(EROFS))),
              QStringLiteral("el disco es de sólo lectura"));
    EXPECT_EQ(SystemReason(QString::fromLocal8Bit(std::strerror(ENOSPC))),
              QStringLiteral("no queda espacio en el disco"));
}

// The program loads Qt's Spanish texts, and Qt words four causes itself: a
// QFile then gives Qt's Spanish, which is not the system's text either.
TEST(SystemReason, QtsOwnTranslatedWordsAreKnownToo)
{
    int argc = 1;
    char nombre[] = "test";
    char* argv[] = {nombre};
    QCoreApplication app(argc, argv);
    QTranslator qt;
    ASSERT_TRUE(qt.load(QLocale(QLocale::Spanish, QLocale::Argentina), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    ASSERT_TRUE(QCoreApplication::installTranslator(&qt));
    QFile missing(QStringLiteral("/nonexistent-folder/none.txt"));
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(SystemReason(missing.errorString()), QStringLiteral("no existe")) << missing.errorString().toStdString();
    QCoreApplication::removeTranslator(&qt);
}

TEST(SystemReason, ACauseWithoutWordsKeepsWhatTheSystemSaid)
{
    EXPECT_TRUE(SystemReason(EPIPE).contains(QString::fromLocal8Bit(std::strerror(EPIPE))));
    EXPECT_EQ(SystemReason(QStringLiteral("Unknown error")), QStringLiteral("Unknown error"));
}
