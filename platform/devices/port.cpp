/*
 * Opens a serial or printer device under a port name, holds it exclusively and writes bytes to it
 * with a timeout. open() maps the name to a path through the configured ports or the default
 * names, locks the device and puts a terminal line into raw mode; configure() then sets rate and
 * framing. m_fd is -1 while closed, and m_serial decides which terminal calls are made. open(),
 * configure() and writeAll() throw EPortError, while write() and flush() report through their
 * result, m_error and m_timedOut.
 */
#include "platform/devices/port.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

EPortError::EPortError(const QString &port, Reason reason, const QString &message)
    : Exception(message)
    , m_port(port)
    , m_reason(reason)
{
}

namespace {

QString canonicalName(const QString &name)
{
    QString n = name.trimmed().toUpper();
    if (n.endsWith(QLatin1Char(':')))
        n.chop(1);
    return n;
}

// Has the signature defaultPortDevicePath() expects, which takes the check as an argument so that
// it can work without looking at the real devices.
bool fileExists(const QString &path)
{
    return QFileInfo::exists(path);
}

QString sysError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

struct Rate
{
    qint32 rate;
    speed_t speed;
};

// Searched in both directions, by speedOf() and rateOf(). A rate absent from here is refused by
// configure() and reads back as 0 from settings().
constexpr Rate kRates[] = {
    { 50, B50 },
    { 75, B75 },
    { 110, B110 },
    { 134, B134 },
    { 150, B150 },
    { 200, B200 },
    { 300, B300 },
    { 600, B600 },
    { 1200, B1200 },
    { 1800, B1800 },
    { 2400, B2400 },
    { 4800, B4800 },
    { 9600, B9600 },
    { 19200, B19200 },
    { 38400, B38400 },
    { 57600, B57600 },
    { 115200, B115200 },
    { 230400, B230400 },
    { 460800, B460800 },
    { 500000, B500000 },
    { 576000, B576000 },
    { 921600, B921600 },
    { 1000000, B1000000 },
    { 1152000, B1152000 },
    { 1500000, B1500000 },
    { 2000000, B2000000 },
};

// Leaves *speed untouched when the rate is not in the table.
bool speedOf(qint32 rate, speed_t *speed)
{
    for (const Rate &r : kRates) {
        if (r.rate == rate) {
            *speed = r.speed;
            return true;
        }
    }
    return false;
}

qint32 rateOf(speed_t speed)
{
    for (const Rate &r : kRates) {
        if (r.speed == speed)
            return r.rate;
    }
    return 0;
}

// Bytes go out as written: no line-ending translation, no echo, no signals.
void makeRaw(termios *t)
{
    cfmakeraw(t);
    // CLOCAL ignores the modem control lines, so a device that does not raise carrier still works;
    // CREAD enables the receiver.
    t->c_cflag |= CLOCAL | CREAD;
    t->c_cflag &= ~CRTSCTS;
    // With software flow control off, the XON and XOFF bytes 0x11 and 0x13 pass as ordinary data.
    t->c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once with whatever has arrived, possibly nothing.
    t->c_cc[VMIN] = 0;
    t->c_cc[VTIME] = 0;
}

} // namespace

// Port names count from 1 and devices from 0: "com3:" is taken as COM3 and gives /dev/ttyS2. LPT1
// gives /dev/usb/lp0 if that exists, else /dev/lp0. Anything that does not match, such as a device
// path or COM0, is returned as it was given.
QString defaultPortDevicePath(const QString &name, bool (*exists)(const QString &path))
{
    static const QRegularExpression portName(QStringLiteral("^(COM|LPT)([1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch m = portName.match(canonicalName(name));
    if (!m.hasMatch())
        return name;
    const int index = m.captured(2).toInt() - 1;
    if (m.captured(1) == QLatin1String("COM"))
        return QStringLiteral("/dev/ttyS%1").arg(index);
    const QString usb = QStringLiteral("/dev/usb/lp%1").arg(index);
    if (exists && exists(usb))
        return usb;
    return QStringLiteral("/dev/lp%1").arg(index);
}

QString portDevicePath(const QString &name)
{
    const QMap<QString, QString> map = portMap();
    // A configured entry wins even when its path is empty; open() reports that as a port without a
    // device.
    const auto it = map.constFind(canonicalName(name));
    if (it != map.constEnd())
        return it.value();
    return defaultPortDevicePath(name, fileExists);
}

Port::Port() = default;

Port::Port(const QString &name)
{
    open(name);
}

Port::~Port()
{
    close();
}

EPortError Port::error(EPortError::Reason reason, const QString &what) const
{
    // When the port was opened by its device path, name and path are equal and the text shows it
    // once.
    const QString label = m_path == m_name ? m_name : QStringLiteral("%1 (%2)").arg(m_name, m_path);
    return EPortError(m_name, reason, QStringLiteral("端口 %1 %2").arg(label, what));
}

// Any port already open is closed first, so a failed open leaves this object closed. The name and
// path stay set, because error() puts them into its messages.
void Port::open(const QString &name)
{
    close();
    m_name = name.trimmed();
    m_path = portDevicePath(m_name);
    m_error.clear();
    m_timedOut = false;
    if (m_path.isEmpty())
        throw error(EPortError::Missing, QStringLiteral("没有设置设备"));

    const QByteArray path = QFile::encodeName(m_path);
    // Non-blocking, so a write can give up on a stuck device; no controlling
    // terminal, so a serial line cannot send the program signals.
    const int common = O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_APPEND;
    // O_CREAT is not given, so a mistyped path fails instead of creating a file. O_APPEND matters
    // when the path is a regular file: output is added at its end.
    int fd = ::open(path.constData(), O_RDWR | common);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.constData(), O_WRONLY | common); // printer devices may be write-only
    if (fd < 0) {
        // Saved at once, since building the message could change errno.
        const int err = errno;
        if (err == ENOENT || err == ENXIO || err == ENODEV)
            throw error(EPortError::Missing, QStringLiteral("不存在: %1").arg(sysError(err)));
        if (err == EBUSY)
            throw error(EPortError::Busy, QStringLiteral("正被其他程序使用"));
        if (err == EACCES || err == EPERM)
            throw error(EPortError::Denied, QStringLiteral("没有访问权限: %1").arg(sysError(err)));
        throw error(EPortError::Io, QStringLiteral("无法打开: %1").arg(sysError(err)));
    }
    // Exclusive use: an advisory lock that holds between our own programs
    // (and for root, whom TIOCEXCL does not stop), plus TIOCEXCL on lines.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close(), which may set errno itself.
        const int err = errno;
        ::close(fd);
        // With LOCK_NB this error means that someone else holds the lock; without that flag the
        // call would wait.
        if (err == EWOULDBLOCK)
            throw error(EPortError::Busy, QStringLiteral("正被其他程序使用"));
        throw error(EPortError::Io, QStringLiteral("无法锁定: %1").arg(sysError(err)));
    }
    // Judged by the device itself, not by a COM or LPT name, so a mapped name may lead to either
    // kind.
    m_serial = ::isatty(fd);
    if (m_serial) {
        ::ioctl(fd, TIOCEXCL);
        termios t {};
        // Raw mode is set here so that output is passed unchanged even if configure() is never
        // called; the line keeps its current rate. A failure is not reported at this point, but
        // configure() checks its own calls.
        if (::tcgetattr(fd, &t) == 0) {
            makeRaw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
    }
    // Stored only after the lock is held. The error paths above close the local descriptor
    // themselves, as close() knows only m_fd.
    m_fd = fd;
}

void Port::close()
{
    if (m_fd < 0)
        return;
    // Lifts the exclusive mode that open() set, while the descriptor is still valid.
    if (m_serial)
        ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd); // also releases the lock
    m_fd = -1;
    m_serial = false;
}

// Builds the new settings in a local copy and applies them with one call, so an unsupported rate,
// data size or stop bit setting throws before the line is changed. Needs an open port.
void Port::configure(const SerialSettings &s)
{
    if (m_fd < 0)
        throw error(EPortError::NotOpen, QStringLiteral("没有打开"));
    // Printers and files have no line settings; the request is accepted without even checking its
    // values.
    if (!m_serial)
        return;
    speed_t speed = B0;
    // Rate 0 would hang the line up; unknown rates are refused rather than
    // silently replaced.
    if (s.baudRate <= 0 || !speedOf(s.baudRate, &speed))
        throw error(EPortError::Settings, QStringLiteral("不支持波特率 %1").arg(s.baudRate));
    termios t {};
    if (::tcgetattr(m_fd, &t) != 0)
        throw error(EPortError::Settings, QStringLiteral("无法读取设置: %1").arg(sysError(errno)));
    makeRaw(&t);
    // The size is a multi-bit field, so the old bits must go before the new ones are set, or the
    // two would mix. 8 data bits, even parity and one stop bit then add just CS8 and PARENB.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    switch (s.dataBits) {
    case 5:
        t.c_cflag |= CS5;
        break;
    case 6:
        t.c_cflag |= CS6;
        break;
    case 7:
        t.c_cflag |= CS7;
        break;
    case 8:
        t.c_cflag |= CS8;
        break;
    default:
        throw error(EPortError::Settings, QStringLiteral("不支持数据位 %1").arg(s.dataBits));
    }
    switch (s.parity) {
    case Parity::None:
        break;
    case Parity::Odd:
        t.c_cflag |= PARENB | PARODD;
        break;
    case Parity::Even:
        t.c_cflag |= PARENB;
        break;
    case Parity::Mark:
        // With CMSPAR the parity bit is constant, and PARODD selects its value: set for mark,
        // clear for space.
        t.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case Parity::Space:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    }
    switch (s.stopBits) {
    case StopBits::One:
        break;
    case StopBits::Two:
        t.c_cflag |= CSTOPB;
        break;
    case StopBits::OneAndHalf:
        // termios has a single flag for stop bits, so only one or two can be asked for.
        throw error(EPortError::Settings, QStringLiteral("不支持1.5个停止位"));
    }
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (::tcsetattr(m_fd, TCSANOW, &t) != 0)
        throw error(EPortError::Settings, QStringLiteral("无法设置: %1").arg(sysError(errno)));
    // tcsetattr succeeds when any part was taken; check the rate really was.
    termios back {};
    // By now the settings have been applied, so this failure can leave the line partly changed.
    if (::tcgetattr(m_fd, &back) != 0 || cfgetospeed(&back) != speed)
        throw error(EPortError::Settings, QStringLiteral("不接受波特率 %1").arg(s.baudRate));
}

// Returns default settings when the port is closed, is not a terminal or cannot be read. A
// baudRate of 0 means the line runs at a rate missing from kRates; configure() would refuse it.
SerialSettings Port::settings() const
{
    SerialSettings s;
    termios t {};
    if (m_fd < 0 || !m_serial || ::tcgetattr(m_fd, &t) != 0)
        return s;
    s.baudRate = rateOf(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
        break;
    }
    // PARENB is tested first because the other two flags mean nothing without it.
    if (!(t.c_cflag & PARENB))
        s.parity = Parity::None;
    else if (t.c_cflag & CMSPAR)
        s.parity = (t.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
    else
        s.parity = (t.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
    s.stopBits = (t.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
    return s;
}

// Returns the number of bytes the device took. An error gives -1 only if nothing was written; a
// timeout gives the count so far, even 0. If 60 of 100 bytes go out and the device then stays
// full, the result is 60 with m_timedOut set. The timeout limits a single wait for room, not the
// whole call, so a slow device that keeps taking data may need longer.
qint64 Port::write(const QByteArray &data)
{
    m_timedOut = false;
    if (m_fd < 0) {
        m_error = QStringLiteral("端口没有打开");
        return -1;
    }
    const char *p = data.constData();
    const qint64 total = data.size();
    qint64 done = 0;
    while (done < total) {
        // The descriptor is non-blocking, so a write may take only part of the data; the loop goes
        // on from `done`.
        const ssize_t n = ::write(m_fd, p + done, size_t(total - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN and EWOULDBLOCK only mean that there is no room yet, so they go on to the wait
        // below.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            m_error = sysError(errno);
            return done > 0 ? done : -1;
        }
        // The device is full: wait for room, at most the timeout.
        pollfd pfd { m_fd, POLLOUT, 0 };
        int r;
        do {
            r = ::poll(&pfd, 1, m_writeTimeout);
        } while (r < 0 && errno == EINTR);
        if (r == 0) {
            m_timedOut = true;
            m_error = QStringLiteral("写超时");
            return done;
        }
        if (r < 0) {
            m_error = sysError(errno);
            return done > 0 ? done : -1;
        }
        // poll() reports these even though only POLLOUT was asked for; without the test the loop
        // would try to write to a device that has gone.
        if (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            m_error = QStringLiteral("设备已断开");
            return done > 0 ? done : -1;
        }
    }
    return done;
}

// Turns a short write into an exception whose text holds the count, such as 60/100. The bytes
// counted have already gone to the device, so repeating the whole call would send them twice.
void Port::writeAll(const QByteArray &data)
{
    const qint64 n = write(data);
    if (n != data.size())
        throw error(
            EPortError::Io, QStringLiteral("写入失败 (%1/%2): %3").arg(n).arg(data.size()).arg(m_error));
}

// Waits until written data has left: a sync for printers and files, an emptying output queue for a
// serial line. Of the failures, only the serial timeout sets m_error and m_timedOut.
bool Port::flush()
{
    if (m_fd < 0)
        return false;
    if (!m_serial)
        return ::fdatasync(m_fd) == 0 || errno == EINVAL || errno == EROFS; // devices may not sync
    // tcdrain could wait for ever on a stopped line; watch the queue instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_writeTimeout);
    for (;;) {
        int queued = 0;
        // The wait also ends as done when the driver cannot report its queue.
        if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued == 0)
            return true;
        // Checked after the queue, so a line that is already empty succeeds even with a timeout of
        // 0.
        if (std::chrono::steady_clock::now() >= deadline) {
            m_timedOut = true;
            m_error = QStringLiteral("写超时");
            return false;
        }
        ::usleep(5000);
    }
}

void Port::clearErrors()
{
    // Throws away both unsent output and unread input, so call flush() first if pending output
    // still matters.
    if (m_fd >= 0 && m_serial)
        ::tcflush(m_fd, TCIOFLUSH);
    m_error.clear();
    m_timedOut = false;
}

} // namespace platform
