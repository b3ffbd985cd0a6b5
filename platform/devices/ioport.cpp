/*
 * Writes a byte a number of times to one offset of the configured device, opening and closing it
 * within each call. Failures come back as false with a text, through fail().
 */
#include "platform/devices/ioport.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

bool writeIoPort(quint16 address, quint8 value, int count, QString *error)
{
    const QString device = ioPortDevice();
    if (device.isEmpty())
        return fail(error,
            QStringLiteral("没有设置I/O端口设备, 无法直接输出到端口 %1")
                .arg(address, 4, 16, QLatin1Char('0')));
    const int fd = ::open(QFile::encodeName(device).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error,
            QStringLiteral("无法打开I/O端口设备 %1: %2")
                .arg(device, QString::fromLocal8Bit(std::strerror(errno))));
    bool ok = true;
    QString reason;
    // A count of zero or less writes nothing and still succeeds, provided the device opens.
    for (int i = 0; i < count && ok; ++i) {
        ssize_t n;
        do {
            // The offset is given with each write, so repeats hit the same port: address 0x378 is
            // offset 888 every time. A write interrupted by a signal is repeated.
            n = ::pwrite(fd, &value, 1, off_t(address));
        } while (n < 0 && errno == EINTR);
        // A return of 0 sets no errno, hence the separate text.
        if (n != 1) {
            ok = false;
            reason = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("没有写入");
        }
    }
    ::close(fd);
    if (!ok)
        return fail(error,
            QStringLiteral("I/O端口 %1 输出失败: %2").arg(address, 4, 16, QLatin1Char('0')).arg(reason));
    return true;
}

} // namespace platform
