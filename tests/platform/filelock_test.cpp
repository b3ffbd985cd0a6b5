#include "platform/filelock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

using platform::FileLock;

namespace {

class FileLockTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    static unsigned mode(const QString &file)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 0777 : 01000;
    }

    QTemporaryDir dir;
};

TEST_F(FileLockTest, HoldersExcludeEachOtherAndTheFileIsOwnerOnly)
{
    FileLock first(path("a.lock"));
    FileLock second(path("a.lock"));
    ASSERT_EQ(first.tryLock(), FileLock::Result::Taken);
    EXPECT_EQ(mode(path("a.lock")), 0600u);
    EXPECT_EQ(second.tryLock(), FileLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    first.unlock();
    EXPECT_EQ(second.tryLock(), FileLock::Result::Taken);
}

// A lock file another version left open to others is narrowed: whoever can open it could
// hold it and stall every holder.
TEST_F(FileLockTest, ALockFileOpenToOthersIsNarrowed)
{
    QFile old(path("old.lock"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_EQ(::chmod(QFile::encodeName(old.fileName()).constData(), 0666), 0);
    FileLock lock(old.fileName());
    ASSERT_EQ(lock.tryLock(), FileLock::Result::Taken);
    EXPECT_EQ(mode(old.fileName()), 0600u);
}

// A link in the lock's place is refused, whether it leads to a file or nowhere: the lock
// neither creates the link's target nor holds it.
TEST_F(FileLockTest, ALinkInTheLocksPlaceIsRefused)
{
    QFile existing(path("existing"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const struct
    {
        const char *link;
        const char *target;
    } cases[] = { { "to-file.lock", "existing" }, { "to-nowhere.lock", "made-by-the-lock" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_TRUE(QFile::link(path(c.target), path(c.link)));
        FileLock lock(path(c.link));
        QString error;
        EXPECT_EQ(lock.lock(FileLock::NoWait, &error), FileLock::Result::Failed);
        EXPECT_FALSE(lock.held());
        EXPECT_TRUE(error.contains(path(c.link)) && error.contains(QStringLiteral("symbolic link"))) << qPrintable(error);
    }
    EXPECT_FALSE(QFileInfo::exists(path("made-by-the-lock")));
    FileLock target(path("existing"));
    EXPECT_EQ(target.tryLock(), FileLock::Result::Taken);
}

// A bounded wait gives up once its time is over, and takes the lock when the holder lets
// go within it; an unbounded one waits for the holder.
TEST_F(FileLockTest, AWaitEndsWithTheLockOrAfterItsTime)
{
    FileLock holder(path("w.lock"));
    ASSERT_EQ(holder.tryLock(), FileLock::Result::Taken);

    FileLock waiter(path("w.lock"));
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(waiter.lock(150), FileLock::Result::HeldElsewhere);
    EXPECT_GE(waited.elapsed(), 150);
    EXPECT_FALSE(waiter.held());

    for (const int waitMs : { 60000, FileLock::WaitForever }) {
        SCOPED_TRACE(waitMs);
        ASSERT_EQ(holder.tryLock(), FileLock::Result::Taken);
        std::thread lettingGo([&holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            holder.unlock();
        });
        const FileLock::Result got = waiter.lock(waitMs);
        lettingGo.join();
        EXPECT_EQ(got, FileLock::Result::Taken);
        EXPECT_TRUE(waiter.held());
        waiter.unlock();
    }
}

} // namespace
