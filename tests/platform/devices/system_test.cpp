/*
 * Tests setting the system clock, writing a byte to an I/O port address, and reading the computer
 * and login names. The clock tests swap in a fake setter that records its argument and returns a
 * chosen error number, and the fixture puts the previous setter back. The I/O port tests use an
 * ordinary file as the device and clear the device path when done, because it is shared by the
 * whole process.
 */
#include "platform/devices/ioport.h"
#include "platform/devices/machinenames.h"
#include "platform/devices/systemclock.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Stands in for the real clock call, which no test may make.
struct FakeClock
{
    // The setter is a plain function with no object behind it, so the fake keeps its state in
    // statics.
    static inline int result = 0;
    static inline int calls = 0;
    static inline timespec last {};
    static int set(const timespec &t)
    {
        ++calls;
        last = t;
        // Zero means success; another value is taken as an errno code, as the EPERM and EINVAL
        // cases show.
        return result;
    }
};

class SystemClock : public testing::Test
{
protected:
    void SetUp() override
    {
        // Statics outlive a test, so the count and the result start from zero each time.
        FakeClock::calls = 0;
        FakeClock::result = 0;
        m_previous = setClockSetter(&FakeClock::set);
    }
    void TearDown() override { setClockSetter(m_previous); }

private:
    ClockSetter m_previous = nullptr;
};

} // namespace

TEST_F(SystemClock, SetsTheGivenLocalTimeToTheMillisecond)
{
    const QDateTime time(QDate(2008, 3, 5), QTime(14, 7, 9, 500), Qt::LocalTime);
    QString error;
    EXPECT_TRUE(setSystemClock(time, &error));
    ASSERT_EQ(FakeClock::calls, 1);
    EXPECT_EQ(
        qint64(FakeClock::last.tv_sec) * 1000 + FakeClock::last.tv_nsec / 1000000, time.toMSecsSinceEpoch());
    // The half second of 14:07:09.500 must arrive as 500000000 ns and not be cut to whole seconds.
    EXPECT_EQ(FakeClock::last.tv_nsec, 500000000L);
}

TEST_F(SystemClock, RefusalIsReportedNotRaised)
{
    for (int err : { EPERM, EINVAL }) {
        FakeClock::result = err;
        QString error;
        EXPECT_FALSE(setSystemClock(QDateTime::currentDateTime(), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    FakeClock::result = EPERM;
    EXPECT_FALSE(setSystemClock(QDateTime::currentDateTime())); // no error text asked for
}

TEST_F(SystemClock, InvalidTimeNeverReachesTheClock)
{
    QString error;
    EXPECT_FALSE(setSystemClock(QDateTime(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(FakeClock::calls, 0);
}

TEST(IoPort, RefusedWhenNoDeviceIsSet)
{
    setIoPortDevice(QString());
    QString error;
    EXPECT_FALSE(writeIoPort(0x210, 1, 65536, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(IoPort, WritesAtThePortAddress)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("port"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    setIoPortDevice(path);
    QString error;
    // Port 0x210 is used as the offset in the file. A thousand writes to one offset leave 0x211
    // (529) bytes, whereas appending would leave a thousand or more.
    EXPECT_TRUE(writeIoPort(0x210, 0x01, 1000, &error)) << error.toStdString();
    setIoPortDevice(dir.filePath(QStringLiteral("absent")));
    EXPECT_FALSE(writeIoPort(0x210, 0x01, 1, &error));
    setIoPortDevice(QString());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 0x211); // one byte at the address, however often written
    EXPECT_EQ(bytes.at(0x210), '\x01');
}

TEST(MachineNames, ComputerNameIsTheShortNameInUpperCase)
{
    const QString name = computerName();
    EXPECT_EQ(name, name.toUpper());
    EXPECT_FALSE(name.contains(QLatin1Char('.')));
}

// The login name comes from the user database, not from what the
// environment claims.
TEST(MachineNames, UserNameIgnoresTheEnvironment)
{
    const QString real = userName();
    ASSERT_FALSE(real.isEmpty());
    const QByteArray saved = qgetenv("USER");
    // A userName() that looked at USER would now return this text.
    qputenv("USER", "someone-else");
    EXPECT_EQ(userName(), real);
    qputenv("USER", saved);
}
