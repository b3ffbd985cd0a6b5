#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The byte sequences of the receipt printer, the pole display and the
// drawer. Texts go out as GBK.

namespace posfront {

// A printed line: the text and one line feed (no carriage return).
QByteArray PrinterLineBytes(const QString &text);
// The display's four initialisation writes, in order.
QList<QByteArray> DisplayInitWrites();
// Clears the display (sent once after opening).
QByteArray DisplayClearBytes();
// ESC "s" and the first digit of the lamp number.
QByteArray DisplayLampBytes(int lamp);
// ESC "Q" "A", the text, CR.
QByteArray DisplayValueBytes(const QString &text);
// ESC "p", pin 0, on 0x10, off 0xFF.
QByteArray DrawerPulseBytes();

// The drawer card's I/O port, the byte and how often it is written.
constexpr quint16 DrawerCardAddress = 0x0210;
constexpr quint8 DrawerCardByte = 0x01;
constexpr int DrawerCardWrites = 65536;

} // namespace posfront
