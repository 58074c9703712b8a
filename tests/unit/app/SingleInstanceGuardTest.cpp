#include "app/SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

class SingleInstanceGuardTest : public ::testing::Test {
protected:
    QString folder() const { return dir.filePath(QStringLiteral("brindleaf")); }
    QTemporaryDir dir;
};

TEST_F(SingleInstanceGuardTest, FirstListensInAPrivateFolderAndASecondHandsOver)
{
    SingleInstanceGuard first(folder());
    ASSERT_EQ(first.claim(), SingleInstanceGuard::Role::first);
    EXPECT_EQ(QFileInfo(folder()).permissions() & 0x0077, 0); // nobody but the user
    int reopens = 0;
    QObject::connect(&first, &SingleInstanceGuard::reopenRequested, [&] { ++reopens; });

    // The second start runs on its own thread here, as it would in its own process, while
    // this event loop serves the first.
    std::optional<SingleInstanceGuard::Role> secondRole;
    std::thread second([&] {
        SingleInstanceGuard guard(folder());
        secondRole = guard.claim(3000ms);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopens == 1; }, 5000));
    second.join();
    EXPECT_EQ(secondRole, SingleInstanceGuard::Role::handedOver);
}

TEST_F(SingleInstanceGuardTest, TakesOverAStaleSocketAndLock)
{
    ASSERT_TRUE(QDir().mkdir(folder()));
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A socket file nobody listens on, and a lock naming a process that no longer runs.
    {
        QLocalServer dead;
        dead.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(dead.listen(QDir(folder()).filePath(QStringLiteral("instance.sock"))));
    }
    // Written as a lock of this program is, then given the id of a process that has ended.
    const QString lockPath = QDir(folder()).filePath(QStringLiteral("instance.lock"));
    QByteArray contents;
    {
        QLockFile real(lockPath);
        ASSERT_TRUE(real.tryLock(0));
        QFile written(lockPath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        contents = written.readAll();
        real.unlock();
    }
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 gonePid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    contents = QByteArray::number(gonePid) + contents.mid(contents.indexOf('\n'));
    QFile lock(lockPath);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(contents);
    lock.close();

    SingleInstanceGuard guard(folder());
    EXPECT_EQ(guard.claim(1000ms), SingleInstanceGuard::Role::first) << guard.failure().toStdString();
}

TEST_F(SingleInstanceGuardTest, MakesAnOpenFolderPrivateAndRefusesALink)
{
    ASSERT_TRUE(QDir().mkdir(folder()));
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    {
        SingleInstanceGuard guard(folder());
        EXPECT_EQ(guard.claim(), SingleInstanceGuard::Role::first);
        EXPECT_EQ(QFileInfo(folder()).permissions() & 0x0077, 0);
    }
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(folder(), link));
    SingleInstanceGuard linked(link);
    EXPECT_EQ(linked.claim(), SingleInstanceGuard::Role::unavailable);
    EXPECT_FALSE(linked.failure().isEmpty());
}

TEST_F(SingleInstanceGuardTest, ALiveHolderThatDoesNotAnswerIsNotJoined)
{
    // Held by a live process (this one, through another lock object) with no socket.
    QDir().mkdir(folder());
    QLockFile holder(QDir(folder()).filePath(QStringLiteral("instance.lock")));
    holder.setStaleLockTime(0);
    ASSERT_TRUE(holder.tryLock(0));
    SingleInstanceGuard guard(folder());
    EXPECT_EQ(guard.claim(400ms), SingleInstanceGuard::Role::noAnswer);
}
