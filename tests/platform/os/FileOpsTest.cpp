/*
 * Tests file operations: a copy that reports progress and replaces its target only once the copy
 * is complete, a rename that refuses to overwrite, an exclusive file lock, free-space lookup and
 * folder syncing. The fixture gives each test its own temporary folder with helpers to write, read
 * and list files in it. get returns a marker instead of failing when a file cannot be read, so a
 * missing file shows up as a plain mismatch.
 */
#include "FileLock.h"
#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

class FileOpsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void put(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray get(const char* name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Hidden files are listed too, so a hidden temporary file left behind by a copy would show up.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_F(FileOpsTest, CopyReportsProgressAndReplacesTheTargetWhole)
{
    // Just over 3 MiB, so progress is expected to be reported at least twice, with a final chunk
    // smaller than any round size; the i*7 pattern makes misplaced bytes visible.
    QByteArray big(3 * (1 << 20) + 123, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    put("db.fdb", big);
    QFile::setPermissions(path("db.fdb"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // An existing target, which the copy must replace whole.
    put("BK_db.fdb", "old backup");

    std::vector<qint64> seen;
    ASSERT_TRUE(os::CopyFileSynced(path("db.fdb"), path("BK_db.fdb"), [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, big.size());
        seen.push_back(done);
        return true;
    }));
    EXPECT_EQ(get("BK_db.fdb"), big);
    // The mask drops Qt's owner bits and keeps the user, group and other bits, which map to the
    // file mode; the copy must carry over the source's unusual mode.
    EXPECT_EQ(QFile::permissions(path("BK_db.fdb")) & 0x0FFF, QFile::permissions(path("db.fdb")) & 0x0FFF);
    ASSERT_GE(seen.size(), 2u);
    // Progress never goes backwards, and its last report equals the total.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), big.size());
    EXPECT_EQ(entries(), (QStringList{"BK_db.fdb", "db.fdb"}));
}

TEST_F(FileOpsTest, FailedOrCancelledCopyLeavesTheTargetAsItWas)
{
    put("db.fdb", QByteArray(2 << 20, 'x'));
    put("BK_db.fdb", "old backup");

    QString error;
    // A progress callback that returns false cancels the copy; the old target must survive
    // untouched, and an error text must be set.
    EXPECT_FALSE(os::CopyFileSynced(path("db.fdb"), path("BK_db.fdb"), [](qint64, qint64) { return false; }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(get("BK_db.fdb"), "old backup");

    error.clear();
    EXPECT_FALSE(os::CopyFileSynced(path("nada.fdb"), path("BK_nada.fdb"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // A target folder that does not exist must fail without creating anything.
    EXPECT_FALSE(os::CopyFileSynced(path("db.fdb"), path("no/such/folder/x"), {}, &error));
    EXPECT_EQ(entries(), (QStringList{"BK_db.fdb", "db.fdb"})); // no temporary left behind
}

TEST_F(FileOpsTest, RenameNeverReplacesAnExistingTarget)
{
    put("db.fdb", "database");
    put("ACT_db.fdb", "left by an earlier run");

    QString error;
    EXPECT_FALSE(os::RenameNoReplace(path("db.fdb"), path("ACT_db.fdb"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(get("db.fdb"), "database");
    EXPECT_EQ(get("ACT_db.fdb"), "left by an earlier run");

    ASSERT_TRUE(QFile::remove(path("ACT_db.fdb")));
    EXPECT_TRUE(os::RenameNoReplace(path("db.fdb"), path("ACT_db.fdb")));
    EXPECT_EQ(entries(), QStringList{"ACT_db.fdb"});
    EXPECT_EQ(get("ACT_db.fdb"), "database");

    // The source was renamed away, so renaming it again must fail.
    EXPECT_FALSE(os::RenameNoReplace(path("db.fdb"), path("otro.fdb"))); // the source is gone
}

TEST_F(FileOpsTest, LockIsExclusiveUntilReleased)
{
    put("db.fdb", "database");
    os::FileLock first, second;
    ASSERT_TRUE(first.TryLock(path("db.fdb")));
    QString error;
    // Both lock objects are in the same process, so the lock is expected to exclude even a second
    // holder in this process.
    EXPECT_FALSE(second.TryLock(path("db.fdb"), false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(second.Locked());

    first.Unlock();
    EXPECT_TRUE(second.TryLock(path("db.fdb")));

    os::FileLock missing;
    // Without the second argument a missing file is not created and locking fails; with true, the
    // file is created and then locked.
    EXPECT_FALSE(missing.TryLock(path("nada.lock")));
    EXPECT_TRUE(missing.TryLock(path("nada.lock"), true));
    EXPECT_TRUE(QFile::exists(path("nada.lock")));
}

TEST_F(FileOpsTest, FreeSpaceOfAnExistingFolderOnly)
{
    EXPECT_TRUE(os::FreeDiskSpace(dir.path()).has_value());
    // Free space is reported only for a folder that exists; otherwise the result is empty.
    EXPECT_FALSE(os::FreeDiskSpace(path("no/such/folder")).has_value());
    EXPECT_TRUE(os::SyncFolder(dir.path()));
    EXPECT_FALSE(os::SyncFolder(path("no/such/folder")));
}

} // namespace
