#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform {
class Port;
}

// The register's receipt printer, pole display and cash drawer through the
// platform's ports. In print mode 1 the printer port stays open while the
// sale window is; in mode 0 every user opens and closes it. A port failure is
// always logged and shown to the cashier once (again only after the port has
// worked in between).

namespace posfront {

struct DeviceSettings
{
    QString printPort; // "Lpt1" when empty
    int printMode = 0;
    QString custPort;
    int baudRate = 0;
    bool haveDraw = false;
    bool drawLineCard = false;
};

class RegisterDevices
{
public:
    explicit RegisterDevices(DeviceSettings settings = {});
    ~RegisterDevices();
    RegisterDevices(const RegisterDevices &) = delete;
    RegisterDevices &operator=(const RegisterDevices &) = delete;

    const DeviceSettings &settings() const { return m_settings; }
    // A serial printer port: the name starts with "COM" in any case.
    bool printerIsSerial() const;

    void OpenPrinterPort();
    void ClosePrinterPort();
    bool printerOpen() const;
    // Bytes written; -1 when the write failed or wrote fewer bytes than asked.
    qint64 PrinterWriteLine(const QString &text);
    // Raises "打印机错误! 请在硬件设置中重新设置." unless the whole line went out.
    void PrintLine(const QString &text);

    void OpenCustomerDisplay(const QString &port);
    void CloseCustomerDisplay();
    void InitCustomerDisplay();
    void SetDisplayLamp(int lamp);
    void ShowDisplayValue(const QString &text);

    // True when the drawer was pulsed; the cashier has been told otherwise
    // (silently false when no drawer is configured).
    bool OpenCashDrawer();

    // Where a failure is shown; a message box by default.
    std::function<void(const QString &text)> showFailure;

private:
    enum Device { Printer, Display, DeviceCount };
    void failed(Device device, const QString &what);
    void worked(Device device) { m_shown[device] = false; }
    std::unique_ptr<platform::Port> openPort(const QString &name, qint32 baudRate, Device device);
    bool pulseOnPrinter();
    qint64 writeDisplay(const QByteArray &bytes);

    DeviceSettings m_settings;
    std::unique_ptr<platform::Port> m_printer;
    std::unique_ptr<platform::Port> m_display;
    bool m_shown[DeviceCount] = {};
};

} // namespace posfront
