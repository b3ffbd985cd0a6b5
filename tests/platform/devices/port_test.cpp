/*
 * Tests the mapping from DOS port names to device paths, and then what an opened Port does on a
 * plain file, a pseudo-terminal and a device that is absent, full or gone. Names pass through a
 * map that setPortMap or the settings file fills and fall back to a default rule. That map is
 * shared by the tests, so the fixture empties it after each one. The serial tests open the slave
 * side of a Pty as the port and use the master side as the device, which can read, stay silent or
 * hang up.
 */
#include "platform/devices/port.h"
#include "platform/settings/inifile.h"
#include "platform/settings/paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

using namespace platform;

namespace {

// A pseudo-terminal: the port side is a serial line, the master side plays
// the device and reads what the port sent.
class Pty
{
public:
    // The slave side can be opened only after grantpt and unlockpt have succeeded, so its name is
    // asked for last. If a step fails, m_slave stays empty and ok() is false.
    Pty()
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slave = QString::fromLocal8Bit(::ptsname(m_master));
    }
    ~Pty() { closeMaster(); }
    bool ok() const { return m_master >= 0 && !m_slave.isEmpty(); }
    QString slave() const { return m_slave; }
    // Stands for pulling the plug. The descriptor is set to -1 so that the destructor, which calls
    // this again, cannot close a number that has since been given to another file.
    void closeMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    // Reads until n bytes came or the line stays silent for a while.
    QByteArray read(qsizetype n)
    {
        QByteArray got;
        while (got.size() < n) {
            pollfd pfd { m_master, POLLIN, 0 };
            // The 2000 ms start anew for each chunk. A line that falls silent ends the loop with
            // what has come so far, so a missing byte shows as a mismatch and not as a hang.
            if (::poll(&pfd, 1, 2000) <= 0)
                break;
            char buf[256];
            const ssize_t r = ::read(m_master, buf, sizeof buf);
            // On Linux the master reports an error once no slave is open, so an error counts as
            // the end of the data just as zero does.
            if (r <= 0)
                break;
            got.append(buf, r);
        }
        return got;
    }

private:
    int m_master = -1;
    QString m_slave;
};

// The marker text keeps a file that cannot be opened from passing for an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Leaves an empty file behind, closed when f goes out of scope. The file port tests need it
// because opening a port does not create its file.
QString makeFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}

// Every test leaves the port map empty.
class PortTest : public testing::Test
{
protected:
    void TearDown() override { setPortMap({}); }
    QTemporaryDir dir;
};

} // namespace

// One name with the path expected for it; usbPrinterExists chooses which answer the existence
// check gives.
struct NameCase
{
    const char *name;
    bool usbPrinterExists;
    const char *path;
};

// GoogleTest finds this overload by the argument's type and prints the name with it instead of the
// raw bytes of the struct.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << c.name << '"' << (c.usbPrinterExists ? " with usb printer" : "");
}

class DefaultPortPath : public testing::TestWithParam<NameCase>
{
};

TEST_P(DefaultPortPath, Maps)
{
    const NameCase c = GetParam();
    // Says yes to whatever lies below /dev/usb/, so the outcome does not depend on the printers of
    // the machine running the test.
    auto withUsb = [](const QString &p) { return p.startsWith(QLatin1String("/dev/usb/")); };
    auto without = [](const QString &) { return false; };
    // The two lambdas have different types; the unary plus turns both into the same plain function
    // pointer, which the conditional needs.
    EXPECT_EQ(defaultPortDevicePath(QString::fromUtf8(c.name), c.usbPrinterExists ? +withUsb : +without),
        QString::fromUtf8(c.path));
}

// DOS counts ports from 1 and Linux from 0, so COM10 becomes ttyS9 and LPT1 becomes lp0. Case,
// outer spaces and a trailing colon do not matter. COM0 has no number below it and comes back
// unchanged.
INSTANTIATE_TEST_SUITE_P(Names, DefaultPortPath,
    testing::Values(NameCase { "COM1", false, "/dev/ttyS0" }, NameCase { "com2", false, "/dev/ttyS1" },
        NameCase { "Com10", false, "/dev/ttyS9" }, NameCase { " COM3: ", false, "/dev/ttyS2" },
        NameCase { "Lpt1", false, "/dev/lp0" }, NameCase { "LPT2", true, "/dev/usb/lp1" },
        NameCase { "lpt1:", true, "/dev/usb/lp0" },
        // Not a port name: a path, as it stands.
        NameCase { "COM0", false, "COM0" }, NameCase { "COMX", false, "COMX" },
        NameCase { "/dev/ttyUSB0", false, "/dev/ttyUSB0" }, NameCase { "LPT1.txt", false, "LPT1.txt" }));

TEST_F(PortTest, MapOverridesTheDefaultWithoutRegardToCase)
{
    setPortMap({ { QStringLiteral("com1"), QStringLiteral("/dev/ttyUSB0") },
        { QStringLiteral("LPT1"), QStringLiteral("/tmp/p") } });
    EXPECT_EQ(portDevicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(portDevicePath(QStringLiteral("Lpt1")), QStringLiteral("/tmp/p"));
    EXPECT_EQ(portDevicePath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));
    // Each call replaces the whole map, so an empty one brings COM1 back to its default.
    setPortMap({});
    EXPECT_EQ(portDevicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
}

// The map comes from the settings file; a port it does not name keeps the
// default rule.
TEST_F(PortTest, MapIsReadFromTheSettingsFile)
{
    {
        // The inner scope ends the IniFile before reloadDeviceSettings reads the settings again.
        IniFile ini(deviceSettingsFileName(), IniFile::Options { TextEncoding::Utf8, false });
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("Com1"), QStringLiteral("/dev/ttyUSB3"));
        // The key is written with a colon and looked up below as Lpt1, so names from the file are
        // matched as loosely as names from a caller.
        ini.WriteString(
            QStringLiteral("Ports"), QStringLiteral("LPT1:"), QStringLiteral("/var/spool/打印机"));
        ini.WriteString(QStringLiteral("IoPort"), QStringLiteral("Device"), QStringLiteral("/dev/port"));
    }
    reloadDeviceSettings();
    EXPECT_EQ(portDevicePath(QStringLiteral("com1")), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(portDevicePath(QStringLiteral("Lpt1")), QStringLiteral("/var/spool/打印机"));
    EXPECT_EQ(portDevicePath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(ioPortDevice(), QStringLiteral("/dev/port"));

    // Reloading without the file must forget its values: COM1 is back at ttyS0 and the I/O port
    // device is empty. Otherwise they would carry over into later tests.
    QFile::remove(settingsRoot() + QStringLiteral("/Devices.ini"));
    reloadDeviceSettings();
    EXPECT_EQ(portDevicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_TRUE(ioPortDevice().isEmpty());
}

// A printer port that is a file: every open adds to it, as a printer would
// print on; opening never creates it.
TEST_F(PortTest, FilePortAppendsAcrossOpens)
{
    const QString path = makeFile(dir, QStringLiteral("lpt"));
    setPortMap({ { QStringLiteral("LPT1"), path } });
    {
        // The scope closes the port before the next open, which would otherwise find it busy.
        Port port(QStringLiteral("Lpt1"));
        EXPECT_FALSE(port.isSerial());
        port.configure(SerialSettings {}); // no line settings on a file
        EXPECT_EQ(port.write(QByteArray("line\n")), 5);
    }
    {
        Port port(QStringLiteral("LPT1"));
        // The third of these five bytes is zero. A write that took the data for a C string would
        // stop after two.
        EXPECT_EQ(port.write(QByteArray::fromHex("1b700010ff")), 5);
    }
    EXPECT_EQ(readFile(path), QByteArray("line\n") + QByteArray::fromHex("1b700010ff"));
}

TEST_F(PortTest, LineSendsBytesUnchanged)
{
    // Declared before the port and therefore destroyed after it, so the line does not hang up
    // while the port is still open.
    Pty pty;
    ASSERT_TRUE(pty.ok());
    Port port(pty.slave());
    EXPECT_TRUE(port.isSerial());
    // Line feeds must not turn into CR LF, nor anything else be translated.
    const QByteArray bytes
        = QByteArray::fromHex("1b5141") + "12.50" + QByteArray::fromHex("0d0a1f5f32310003ff");
    // A terminal left in its usual output mode would turn 0a into 0d 0a. The 17 bytes would then
    // arrive as 18 and fail the comparison.
    port.writeAll(bytes);
    EXPECT_EQ(pty.read(bytes.size()), bytes);
}

struct LineCase
{
    SerialSettings settings;
    bool accepted;
};

void PrintTo(const LineCase &c, std::ostream *os)
{
    // The parity value is the index, so the letters must keep the order of the enum. With None at
    // 0, 9600 baud with 8 data bits and one stop bit prints as 9600 8N1.
    const char parity[] = "NOEMS";
    *os << c.settings.baudRate << ' ' << c.settings.dataBits << parity[int(c.settings.parity)]
        << (c.settings.stopBits == StopBits::One          ? "1"
                   : c.settings.stopBits == StopBits::Two ? "2"
                                                          : "1.5");
}

class LineSettings : public testing::TestWithParam<LineCase>
{
};

// An accepted case must read back as it was set. A refused one must throw with the reason
// Settings, name the device and leave the rate as it was before the call.
TEST_P(LineSettings, SetOrRefused)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    Port port(pty.slave());
    const LineCase c = GetParam();
    if (!c.accepted) {
        const SerialSettings before = port.settings();
        try {
            port.configure(c.settings);
            // FAIL returns from the test, so a setting wrongly accepted does not go on to the
            // checks below.
            FAIL() << "accepted";
        } catch (const EPortError &e) {
            EXPECT_EQ(e.reason(), EPortError::Settings);
            EXPECT_TRUE(e.message().contains(pty.slave()));
        }
        EXPECT_EQ(port.settings().baudRate, before.baudRate); // the line is left as it was
        return;
    }
    port.configure(c.settings);
    const SerialSettings now = port.settings();
    EXPECT_EQ(now.baudRate, c.settings.baudRate);
    EXPECT_EQ(now.dataBits, c.settings.dataBits);
    EXPECT_EQ(now.parity, c.settings.parity);
    EXPECT_EQ(now.stopBits, c.settings.stopBits);
}

// The refused cases each break one field: a rate of zero, below zero or outside the standard list,
// nine data bits where termios offers five to eight, and one and a half stop bits where it offers
// one or two.
INSTANTIATE_TEST_SUITE_P(Settings, LineSettings,
    testing::Values(LineCase { { 9600, 8, Parity::None, StopBits::One }, true },
        LineCase { { 2400, 8, Parity::None, StopBits::One }, true },
        // A pseudo-terminal always keeps 8 data bits without parity, so
        // only rates and stop bits can be checked on one.
        LineCase { { 115200, 8, Parity::None, StopBits::Two }, true },
        LineCase { { 19200, 8, Parity::None, StopBits::One }, true },
        // A display whose rate was never set has rate 0: refused, not a hang-up.
        LineCase { { 0, 8, Parity::None, StopBits::One }, false },
        LineCase { { -5, 8, Parity::None, StopBits::One }, false },
        LineCase { { 12345, 8, Parity::None, StopBits::One }, false },
        LineCase { { 9600, 9, Parity::None, StopBits::One }, false },
        LineCase { { 9600, 8, Parity::None, StopBits::OneAndHalf }, false }));

TEST_F(PortTest, MissingDeviceNamesThePort)
{
    // The mapped path lies in the temporary folder and is never created. The error must carry the
    // name the caller used, COM7, and the failed open must not create the file.
    setPortMap({ { QStringLiteral("COM7"), dir.filePath(QStringLiteral("absent")) } });
    Port port;
    try {
        port.open(QStringLiteral("COM7"));
        FAIL() << "opened";
    } catch (const EPortError &e) {
        EXPECT_EQ(e.reason(), EPortError::Missing);
        EXPECT_EQ(e.port(), QStringLiteral("COM7"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("COM7")));
    }
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("absent"))));
}

// A port is one user's at a time; once closed it is free again.
TEST_F(PortTest, SecondOpenIsBusyUntilClosed)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const QString file = makeFile(dir, QStringLiteral("lpt"));
    // Runs once on a terminal and once on a plain file, since both kinds must be held exclusively.
    for (const QString &path : { pty.slave(), file }) {
        SCOPED_TRACE(path.toStdString());
        auto first = std::make_unique<Port>(path);
        Port second;
        try {
            second.open(path);
            FAIL() << "opened twice";
        } catch (const EPortError &e) {
            EXPECT_EQ(e.reason(), EPortError::Busy);
        }
        first.reset();
        // This is the same object whose open has just failed, so a refused open must leave it fit
        // for another try.
        EXPECT_NO_THROW(second.open(path));
        EXPECT_TRUE(second.isOpen());
    }
}

TEST_F(PortTest, StuckDeviceTimesOutWithAShortWrite)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    Port port(pty.slave());
    // Keeps the test short: each write gives up after 50 ms without progress instead of the port's
    // own default.
    port.setWriteTimeout(50);
    // Nobody reads the master side: the line fills up and stops taking bytes.
    const QByteArray big(4 * 1024 * 1024, 'x');
    // Four megabytes are far more than a terminal buffers. Running out of time is not -1 but a
    // count below the full size, with timedOut() telling why.
    const qint64 n = port.write(big);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, big.size());
    EXPECT_TRUE(port.timedOut());
    // writeAll has no short result to return, so the same stuck line makes it throw.
    EXPECT_THROW(port.writeAll(QByteArray(big)), EPortError);
    port.clearErrors();
    EXPECT_FALSE(port.timedOut());
    EXPECT_TRUE(port.errorString().isEmpty());
}

TEST_F(PortTest, UnpluggedDeviceFailsTheWrite)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    Port port(pty.slave());
    // Closing the master hangs up the line, and the write then fails outright with -1 instead of
    // timing out.
    pty.closeMaster();
    EXPECT_EQ(port.write(QByteArray("abc")), -1);
    EXPECT_FALSE(port.errorString().isEmpty());
}

TEST_F(PortTest, ClosedPortFailsTheWrite)
{
    // Never opened: write reports -1, while writeAll and configure throw.
    Port port;
    EXPECT_EQ(port.write(QByteArray("abc")), -1);
    EXPECT_THROW(port.writeAll(QByteArray("abc")), EPortError);
    EXPECT_THROW(port.configure(SerialSettings {}), EPortError);
}
