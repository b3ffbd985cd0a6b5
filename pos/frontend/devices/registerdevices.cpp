/*
 * Drives the receipt printer, customer display and cash drawer through ports opened from the
 * device settings. The printer and display ports stay open between calls, and a write counts as
 * done only if the device took every byte. Port failures pass through failed(), which logs them
 * and limits the boxes; the drawer shows its own message. The drawer is opened through an I/O card
 * or by a pulse on the printer port, as the settings choose.
 */
#include "pos/frontend/devices/registerdevices.h"

#include "pos/frontend/devices/devicebytes.h"

#include "pos/data/posfunctions.h"

#include "platform/devices/ioport.h"
#include "platform/devices/port.h"
#include "platform/ui/messagebox.h"

#include <QDebug>

namespace posfront {

namespace {

const QString kCaption = QStringLiteral("商场POS系统");
const QString kPrinterError = QStringLiteral("打印机错误! 请在硬件设置中重新设置.");

QString printerPortName(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Lpt1") : name.trimmed();
}

} // namespace

RegisterDevices::RegisterDevices(DeviceSettings settings)
    : m_settings(std::move(settings))
{
    // Normalised once here, so the later uses need no check: a blank name becomes Lpt1 and " COM2
    // " becomes COM2.
    m_settings.printPort = printerPortName(m_settings.printPort);
    // A default that can be replaced; with an empty function, failures are only logged.
    showFailure = [](const QString &text) { posdata::PosMessageBox(text, 1); };
}

RegisterDevices::~RegisterDevices() = default;

bool RegisterDevices::printerIsSerial() const
{
    return m_settings.printPort.left(3).toUpper() == QLatin1String("COM");
}

void RegisterDevices::failed(Device device, const QString &what)
{
    const QString text = (device == Printer ? QStringLiteral("打印机端口错误: ") : QStringLiteral("顾客显示屏端口错误: ")) + what;
    qWarning().noquote() << text;
    if (m_shown[device])
        return;
    // Set before the box is shown, so a further failure of the same device while it is open adds
    // only a log line. Printer and display have separate flags.
    m_shown[device] = true;
    if (showFailure)
        showFailure(text);
}

// Gives an open, configured port or null. Failures to open and to configure are both reported
// here, so callers need only test the pointer.
std::unique_ptr<platform::Port> RegisterDevices::openPort(const QString &name, qint32 baudRate, Device device)
{
    auto port = std::make_unique<platform::Port>();
    try {
        port->open(name);
        platform::SerialSettings line;
        line.baudRate = baudRate;
        port->configure(line);
        return port;
    } catch (const std::exception &e) {
        failed(device, QString::fromUtf8(e.what()));
        return nullptr;
    }
}

void RegisterDevices::OpenPrinterPort()
{
    // Releases the port before it is opened again under what may be the same name.
    ClosePrinterPort();
    // Only a serial line takes line settings; a printer device or file ignores them.
    m_printer = openPort(m_settings.printPort, 9600, Printer);
}

void RegisterDevices::ClosePrinterPort()
{
    m_printer.reset();
}

bool RegisterDevices::printerOpen() const
{
    return m_printer && m_printer->isOpen();
}

// Returns the bytes written including the line feed, or -1. For "ab" 3 bytes must go out; 2 count
// as a failure.
qint64 RegisterDevices::PrinterWriteLine(const QString &text)
{
    const QByteArray bytes = PrinterLineBytes(text);
    if (!printerOpen()) {
        failed(Printer, QStringLiteral("%1 未打开").arg(m_settings.printPort));
        return -1;
    }
    const qint64 written = m_printer->write(bytes);
    if (written != bytes.size()) {
        // A write that returned -1 is shown as 0 bytes, for example 0/3.
        failed(Printer, QStringLiteral("%1: %2/%3 字节 %4").arg(m_settings.printPort).arg(qMax<qint64>(written, 0)).arg(bytes.size()).arg(m_printer->errorString()));
        return -1;
    }
    worked(Printer);
    return written;
}

// For callers that must stop when a line is not printed: the failure is reported as usual and then
// thrown.
void RegisterDevices::PrintLine(const QString &text)
{
    if (PrinterWriteLine(text) < 0)
        throw platform::Exception(kPrinterError);
}

void RegisterDevices::OpenCustomerDisplay(const QString &port)
{
    CloseCustomerDisplay();
    // Without a usable baud rate the display stays closed, and later writes to it do nothing.
    if (m_settings.baudRate <= 0) {
        failed(Display, QStringLiteral("%1 未设置波特率").arg(port));
        return;
    }
    m_display = openPort(port, m_settings.baudRate, Display);
    if (!m_display)
        return;
    // The clear command is a single byte, so 1 means the display took it. Only then is the
    // initialisation sent.
    if (writeDisplay(DisplayClearBytes()) == 1)
        InitCustomerDisplay();
}

void RegisterDevices::CloseCustomerDisplay()
{
    m_display.reset();
}

qint64 RegisterDevices::writeDisplay(const QByteArray &bytes)
{
    // No report here: a register may have no display, and the lamp and value calls then pass
    // without effect.
    if (!m_display)
        return -1;
    const qint64 written = m_display->write(bytes);
    if (written != bytes.size()) {
        failed(Display, QStringLiteral("%1: %2").arg(m_display->name(), m_display->errorString()));
        return -1;
    }
    worked(Display);
    return written;
}

void RegisterDevices::InitCustomerDisplay()
{
    for (const QByteArray &w : DisplayInitWrites())
        writeDisplay(w);
}

void RegisterDevices::SetDisplayLamp(int lamp)
{
    writeDisplay(DisplayLampBytes(lamp));
}

void RegisterDevices::ShowDisplayValue(const QString &text)
{
    writeDisplay(DisplayValueBytes(text));
}

bool RegisterDevices::pulseOnPrinter()
{
    // In mode 0 the port is opened just for this pulse; in other modes the pulse goes to the port
    // that OpenPrinterPort() left open.
    const bool own = m_settings.printMode == 0;
    std::unique_ptr<platform::Port> opened;
    platform::Port *port = m_printer.get();
    if (own) {
        opened = openPort(m_settings.printPort, 9600, Printer);
        port = opened.get();
    }
    const QByteArray pulse = DrawerPulseBytes();
    // A missing or closed port gives -1, which can never equal the pulse's 5 bytes, so it takes
    // the same error path as a short write.
    const qint64 written = port && port->isOpen() ? port->write(pulse) : -1;
    // In mode 0 the port is closed again when opened goes.
    if (written == pulse.size())
        return true;
    const QString text = printerIsSerial() ? QStringLiteral("钱箱错误!") : QStringLiteral("钱箱错误!请在硬件设置把钱箱改为手动打开.");
    qWarning().noquote() << text << m_settings.printPort;
    platform::MessageBox(text, kCaption, platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

bool RegisterDevices::OpenCashDrawer()
{
    // No drawer configured is not an error: the result is false, but no message appears.
    if (!m_settings.haveDraw)
        return false;
    // The card takes precedence; if it fails, the printer pulse is not tried as a substitute.
    if (m_settings.drawLineCard) {
        QString why;
        if (platform::writeIoPort(DrawerCardAddress, DrawerCardByte, DrawerCardWrites, &why))
            return true;
        qWarning().noquote() << "drawer card:" << why;
        posdata::PosMessageBox(QStringLiteral("钱箱错误!"), 0);
        return false;
    }
    return pulseOnPrinter();
}

} // namespace posfront
