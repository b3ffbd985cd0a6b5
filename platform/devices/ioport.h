#pragma once

#include "platform/devices/devicesettings.h"

#include <QString>
#include <QtGlobal>

namespace platform {

// Output to a processor I/O port (a drawer card). Programs have no direct
// port access here: the bytes go to a device that stands for the I/O space
// (ioPortDevice(), devicesettings.h), written at the port's address as
// offset; /dev/port works so, for a user allowed raw I/O. No device is set
// by default, so the output is refused until one is configured; a refusal is
// reported, never raised.

// Writes value to the port count times. False, with the reason in *error,
// when no device is set or the device refuses.
bool writeIoPort(quint16 address, quint8 value, int count, QString *error = nullptr);

} // namespace platform
