#include "SystemReason.h"

#include <QFile>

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

TEST(SystemReason, ACauseWithoutWordsKeepsWhatTheSystemSaid)
{
    EXPECT_TRUE(SystemReason(EPIPE).contains(QString::fromLocal8Bit(std::strerror(EPIPE))));
    EXPECT_EQ(SystemReason(QStringLiteral("Unknown error")), QStringLiteral("Unknown error"));
}
