// The printer, pole display and drawer bytes, on files and pseudo-terminals.
#include "pos/frontend/devices/devicebytes.h"
#include "pos/frontend/devices/registerdevices.h"

#include "platform/devices/devicesettings.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/messagebox.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using posfront::DeviceSettings;
using posfront::RegisterDevices;

namespace {

// Takes ints because a value above 0x7f, such as 0xba, would be a narrowing error in a list of
// signed chars. The array keeps its own length, so a 0x00 inside it does not end it.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

TEST(DeviceBytes, GoldenSequences)
{
    // The display is initialised by four separate writes, compared as a list and not as one joined
    // string. The third ends in 0x00, so its length has to come from the array and not from a
    // terminator.
    EXPECT_EQ(posfront::DisplayInitWrites(),
        QList<QByteArray>({ bytes({ 0x1b, 0x40 }), bytes({ 0x1b, 0x73, 0x32 }), bytes({ 0x1f, 0x5f, 0x32, 0x31, 0x00 }),
            bytes({ 0x1f, 0x73, 0x32 }) }));
    EXPECT_EQ(posfront::DisplayLampBytes(2), bytes({ 0x1b, 0x73, 0x32 }));
    EXPECT_EQ(posfront::DisplayLampBytes(12), bytes({ 0x1b, 0x73, 0x31 })) << "only the first digit";
    // The value's characters go out as ASCII, 0x31 0x32 0x2e 0x35 0x30 for 12.50, between the
    // three leading bytes and a closing 0x0d.
    EXPECT_EQ(posfront::DisplayValueBytes(QStringLiteral("12.50")), bytes({ 0x1b, 0x51, 0x41, 0x31, 0x32, 0x2e, 0x35, 0x30, 0x0d }));
    EXPECT_EQ(posfront::DrawerPulseBytes(), bytes({ 0x1b, 0x70, 0x00, 0x10, 0xff }));
    // An empty line still sends its line feed, which is how a blank line gets onto the paper.
    EXPECT_EQ(posfront::PrinterLineBytes(QString()), bytes({ 0x0a }));
    EXPECT_EQ(posfront::PrinterLineBytes(QStringLiteral("合计")), bytes({ 0xba, 0xcf, 0xbc, 0xc6, 0x0a })) << "GBK, LF only";
    EXPECT_EQ(posfront::DisplayClearBytes(), bytes({ 0x0c }));
}

// A pseudo-terminal standing for a serial line; reads what the register wrote.
struct Pty
{
    int master = -1;
    QString path;
    Pty()
    {
        int slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            // Only the path of the slave end is kept. The descriptor is closed because the
            // register opens the line itself by that path. If openpty fails the path stays empty,
            // which a test can check.
            path = QString::fromLocal8Bit(name);
            ::close(slave);
            // Without this, a read with nothing waiting would block and drain() would never
            // return.
            fcntl(master, F_SETFL, O_NONBLOCK);
        }
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    // Collects bytes until the line has been quiet for about 100 ms, that is some 50 reads in a
    // row without data at 2 ms each. Any data starts the count again, so a long output is not cut
    // off. A read error counts as quiet, the same as no data.
    QByteArray drain()
    {
        QByteArray all;
        char buf[256];
        for (int tries = 0; tries < 50; ++tries) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) {
                all.append(buf, n);
                tries = 0;
            } else {
                usleep(2000);
            }
        }
        return all;
    }
};

class Devices : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        printer = dir.filePath(QStringLiteral("printer"));
        // Opening for writing creates the empty file that stands for the port. A test that wants a
        // missing port names a file that was never made.
        QFile f(printer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        answers.setAutoConfirm(true);
    }
    // Reads the file from its start each time, so the result holds everything printed since the
    // test began, not just the last call's bytes.
    QByteArray printed() const
    {
        QFile f(printer);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The texts of the message boxes asked for so far. Failures reported through showFailure do
    // not come this way; the tests collect those themselves.
    QStringList boxes() const
    {
        QStringList texts;
        for (const platform::DialogRequest &r : answers.calls())
            texts << r.text;
        return texts;
    }

    QTemporaryDir dir;
    QString printer;
    platform::ScriptedAnswerer answers;
    // Declared after the answerer it points to, so it is built later and destroyed first. Changing
    // the order would leave the guard with an answerer that is already gone.
    platform::DialogAnswererGuard guard { &answers };
};

TEST_F(Devices, PrintLineWritesGbkWithALineFeedAndAMissingPortFailsOnceShown)
{
    DeviceSettings s;
    s.printPort = printer;
    RegisterDevices d(s);
    QStringList shown;
    d.showFailure = [&](const QString &t) { shown << t; };
    d.OpenPrinterPort();
    d.PrintLine(QStringLiteral("找赎"));
    d.PrintLine(QString());
    // Four GBK bytes and a line feed for the first line, then a lone line feed for the empty one.
    EXPECT_EQ(printed(), bytes({ 0xd5, 0xd2, 0xca, 0xea, 0x0a, 0x0a }));
    EXPECT_TRUE(shown.isEmpty());

    DeviceSettings gone;
    gone.printPort = dir.filePath(QStringLiteral("no-such-printer"));
    RegisterDevices broken(gone);
    broken.showFailure = [&](const QString &t) { shown << t; };
    broken.OpenPrinterPort();
    EXPECT_THROW(broken.PrintLine(QStringLiteral("x")), platform::Exception);
    EXPECT_THROW(broken.PrintLine(QStringLiteral("y")), platform::Exception);
    // The opening and both lines fail on the same missing port, and each line throws, yet the
    // cashier is told once.
    EXPECT_EQ(shown.size(), 1) << "shown once, logged every time";
}

TEST_F(Devices, AWriteThatCannotCompleteIsAPrinterError)
{
    DeviceSettings s;
    // This device opens normally and refuses every write for lack of space, so the failure comes
    // from the write and not from the open.
    s.printPort = QStringLiteral("/dev/full");
    RegisterDevices d(s);
    d.showFailure = [](const QString &) {};
    d.OpenPrinterPort();
    // The lower call reports the failure as a negative number; PrintLine turns the same failure
    // into an exception with the text the cashier sees.
    EXPECT_LT(d.PrinterWriteLine(QStringLiteral("abc")), 0);
    try {
        d.PrintLine(QStringLiteral("abc"));
        ADD_FAILURE() << "no error";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("打印机错误! 请在硬件设置中重新设置."));
    }
}

TEST_F(Devices, TheDisplayIsClearedInitialisedAndShowsLampAndValue)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    DeviceSettings s;
    // The rate has to be set: with the default settings the display is sent nothing, as the next
    // test shows.
    s.baudRate = 9600;
    RegisterDevices d(s);
    d.OpenCustomerDisplay(pty.path);
    d.SetDisplayLamp(2);
    d.ShowDisplayValue(QStringLiteral("12.50"));
    QByteArray expected = posfront::DisplayClearBytes();
    for (const QByteArray &w : posfront::DisplayInitWrites())
        expected += w;
    // The lamp's three bytes come first, then the value, in the order of the two calls. Everything
    // the opening wrote stands before them.
    expected += bytes({ 0x1b, 0x73, 0x32, 0x1b, 0x51, 0x41, 0x31, 0x32, 0x2e, 0x35, 0x30, 0x0d });
    EXPECT_EQ(pty.drain(), expected);
}

TEST_F(Devices, ADisplayWithoutARateSendsNothing)
{
    Pty pty;
    DeviceSettings s;
    RegisterDevices d(s);
    QStringList shown;
    d.showFailure = [&](const QString &t) { shown << t; };
    d.OpenCustomerDisplay(pty.path);
    d.ShowDisplayValue(QStringLiteral("1"));
    EXPECT_TRUE(pty.drain().isEmpty());
    // Two calls were made on the display, but only one failure is shown.
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(Devices, TheDrawerPulsesThroughThePrinterPortAndModeZeroLeavesItClosed)
{
    DeviceSettings s;
    s.printPort = printer;
    s.haveDraw = true;
    RegisterDevices d(s);
    // The port was not opened beforehand. The drawer call opens it for the pulse and closes it
    // again, which the next check confirms.
    EXPECT_TRUE(d.OpenCashDrawer());
    EXPECT_FALSE(d.printerOpen());
    EXPECT_EQ(printed(), posfront::DrawerPulseBytes());

    s.printMode = 1;
    RegisterDevices lineMode(s);
    lineMode.OpenPrinterPort();
    EXPECT_TRUE(lineMode.OpenCashDrawer());
    EXPECT_TRUE(lineMode.printerOpen()) << "mode 1 keeps its open port";
    // Both objects write to the same file and the second pulse stands behind the first, so opening
    // the port must not empty what is there.
    EXPECT_EQ(printed(), posfront::DrawerPulseBytes() + posfront::DrawerPulseBytes());
}

TEST_F(Devices, DrawerFailuresAndNoDrawer)
{
    DeviceSettings none;
    none.printPort = printer;
    RegisterDevices noDrawer(none);
    // With no drawer configured the call returns false quietly: no bytes on the port and no box,
    // unlike the two failures below.
    EXPECT_FALSE(noDrawer.OpenCashDrawer());
    EXPECT_TRUE(printed().isEmpty());
    EXPECT_TRUE(answers.calls().isEmpty());

    DeviceSettings full;
    full.printPort = QStringLiteral("/dev/full");
    full.haveDraw = true;
    RegisterDevices d(full);
    d.showFailure = [](const QString &) {};
    EXPECT_FALSE(d.OpenCashDrawer());
    // A drawer on the printer port and one on the card fail with different texts; only this one
    // tells the cashier to switch to opening by hand.
    EXPECT_EQ(boxes().last(), QStringLiteral("钱箱错误!请在硬件设置把钱箱改为手动打开."));

    DeviceSettings card;
    card.haveDraw = true;
    card.drawLineCard = true;
    platform::setIoPortDevice(QString());
    RegisterDevices onCard(card);
    EXPECT_FALSE(onCard.OpenCashDrawer());
    EXPECT_EQ(boxes().last(), QStringLiteral("钱箱错误!"));
}

TEST_F(Devices, TheDrawerCardWritesItsByteToTheIoDevice)
{
    const QString io = dir.filePath(QStringLiteral("ioport"));
    QFile f(io);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    platform::setIoPortDevice(io);
    DeviceSettings card;
    card.haveDraw = true;
    card.drawLineCard = true;
    RegisterDevices d(card);
    EXPECT_TRUE(d.OpenCashDrawer());
    // The device path is shared by the whole process, so it is cleared before the temporary
    // directory goes and later tests do not find it.
    platform::setIoPortDevice(QString());
    QFile r(io);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QByteArray all = r.readAll();
    // The port number serves as the offset in the file. One byte written at 0x210 makes an empty
    // file 0x211 bytes long, so the size also shows that nothing was written beyond it.
    ASSERT_EQ(all.size(), 0x211);
    EXPECT_EQ(all.at(0x210), char(0x01));
}

TEST(DeviceSettingsRule, SerialPrinterPortsByTheirFirstThreeLetters)
{
    // The three spellings show that the case of the letters does not matter.
    for (const char *name : { "COM1", "com2", "Com3" }) {
        DeviceSettings s;
        s.printPort = QString::fromLatin1(name);
        EXPECT_TRUE(RegisterDevices(s).printerIsSerial()) << name;
    }
    DeviceSettings empty;
    RegisterDevices lpt(empty);
    EXPECT_FALSE(lpt.printerIsSerial());
    // Settings left at their defaults come out with the port Lpt1, whose first three letters do
    // not make it serial.
    EXPECT_EQ(lpt.settings().printPort, QStringLiteral("Lpt1"));
}

} // namespace
