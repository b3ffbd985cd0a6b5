/*
 * Builds the byte strings for the register's printer, pole display and cash drawer without
 * touching a device; sending them is the caller's task.
 */
#include "pos/frontend/devices/devicebytes.h"

#include "platform/text/gbk.h"

namespace posfront {

QByteArray PrinterLineBytes(const QString &text)
{
    return platform::toGbk(text) + '\n';
}

QList<QByteArray> DisplayInitWrites()
{
    // Lengths are given explicitly because the third sequence ends in a zero byte.
    return { QByteArray("\x1b\x40", 2), QByteArray("\x1b\x73\x32", 3), QByteArray("\x1f\x5f\x32\x31\x00", 5),
        QByteArray("\x1f\x73\x32", 3) };
}

QByteArray DisplayClearBytes()
{
    return QByteArray(1, '\x0c');
}

QByteArray DisplayLampBytes(int lamp)
{
    // Only one character fits the command, so lamp 12 sends "1".
    return QByteArray("\x1b\x73", 2) + QByteArray::number(lamp).left(1);
}

QByteArray DisplayValueBytes(const QString &text)
{
    return QByteArray("\x1b\x51\x41", 3) + platform::toGbk(text) + '\r';
}

QByteArray DrawerPulseBytes()
{
    return QByteArray("\x1b\x70\x00\x10\xff", 5);
}

} // namespace posfront
