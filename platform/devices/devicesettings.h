#pragma once

#include <QMap>
#include <QString>

namespace platform {

// Where the ports' devices are, from "Devices.ini" in the settings root:
//
//   [Ports]
//   COM1=/dev/ttyUSB0
//   LPT1=/dev/usb/lp0
//   [IoPort]
//   Device=/dev/port
//
// The file is read on first use. The setters replace its values for this
// process (tests, a command-line option) until reloadDeviceSettings().
QString deviceSettingsFileName();
void reloadDeviceSettings();

// Port name (upper case, no colon) -> device path.
QMap<QString, QString> portMap();
void setPortMap(const QMap<QString, QString> &map);

// The device that stands for the processor's I/O space; empty = none.
QString ioPortDevice();
void setIoPortDevice(const QString &path);

} // namespace platform
