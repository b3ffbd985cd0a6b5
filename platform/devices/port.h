#pragma once

#include "platform/devices/devicesettings.h"
#include "platform/exception.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace platform {

// A port that cannot be opened, configured or written. The message names the port.
class EPortError : public Exception
{
public:
    enum Reason { Missing, Busy, Denied, Settings, Io, NotOpen };
    EPortError(const QString &port, Reason reason, const QString &message);
    const QString &port() const { return m_port; }
    Reason reason() const { return m_reason; }

private:
    QString m_port;
    Reason m_reason;
};

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

// Line settings of a serial port. Everything else is off: no flow control,
// no translation of bytes.
struct SerialSettings
{
    qint32 baudRate = 9600;
    int dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
};

// The device behind a port name. "COMn" and "LPTn" (any letter case, an
// optional trailing colon) go through the port map (devicesettings.h), then the default rule:
// COMn -> /dev/ttyS(n-1); LPTn -> /dev/usb/lp(n-1) when it exists, else
// /dev/lp(n-1). Any other name is a path and is taken as it stands.
QString portDevicePath(const QString &name);
// The default rule alone, with the test for an existing device given.
QString defaultPortDevicePath(const QString &name, bool (*exists)(const QString &path));

// A device opened by port name for writing: a serial line, a printer device,
// or a plain file. The port is held exclusively: a second open of the same
// device, by this or another program of the system, fails as busy.
class Port
{
public:
    Port();
    explicit Port(const QString &name); // opens; throws EPortError
    ~Port();
    Port(const Port &) = delete;
    Port &operator=(const Port &) = delete;

    // Opens an existing device (a missing one is not created). Throws EPortError.
    void open(const QString &name);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // True when the device is a terminal line (a serial port or pseudo-terminal).
    bool isSerial() const { return m_serial; }
    QString name() const { return m_name; }
    QString devicePath() const { return m_path; }
    int handle() const { return m_fd; }

    // Sets the line; does nothing on a device that is no serial line (a
    // printer or a file has no line settings). Throws EPortError for settings
    // the line does not take, such as a rate of 0.
    void configure(const SerialSettings &settings);
    SerialSettings settings() const; // read back from the line

    // Writes all bytes unless the device stops taking them for longer than
    // the write timeout. Returns the number written (fewer on a time-out,
    // see timedOut()), or -1 when nothing could be written because of an error.
    qint64 write(const QByteArray &data);
    // The same, throwing EPortError unless every byte went out.
    void writeAll(const QByteArray &data);

    // Waits until a serial line has sent what was written, at most the write
    // timeout; false on a time-out. Files are synced.
    bool flush();
    // Drops what is still queued and forgets the last error.
    void clearErrors();

    // Milliseconds without progress after which a write gives up (default 1000).
    void setWriteTimeout(int ms) { m_writeTimeout = ms; }
    int writeTimeout() const { return m_writeTimeout; }
    bool timedOut() const { return m_timedOut; }
    QString errorString() const { return m_error; }

private:
    EPortError error(EPortError::Reason reason, const QString &what) const;

    int m_fd = -1;
    bool m_serial = false;
    bool m_timedOut = false;
    int m_writeTimeout = 1000;
    QString m_name;
    QString m_path;
    QString m_error;
};

} // namespace platform
