/*
 * Holds the device settings in one process-wide state that is read from the settings file on first
 * use. Each accessor locks the mutex and calls loadLocked() before touching the state, and getters
 * return copies.
 */
#include "platform/devices/devicesettings.h"

#include "platform/settings/inifile.h"

#include <QMutex>

namespace platform {

namespace {

struct State
{
    bool loaded = false;
    QMap<QString, QString> ports;
    QString ioDevice;
};

QMutex g_mutex;
State g_state;

// Gives each port one spelling as map key: " com1: " becomes "COM1".
QString canonicalPortName(const QString &name)
{
    QString n = name.trimmed().toUpper();
    if (n.endsWith(QLatin1Char(':')))
        n.chop(1);
    return n;
}

// Called with the mutex held.
void loadLocked()
{
    if (g_state.loaded)
        return;
    g_state = State();
    // Set before reading, so a file without entries is not read again on every call.
    g_state.loaded = true;
    const IniFile ini(deviceSettingsFileName());
    for (const QString &key : ini.ReadSection(QStringLiteral("Ports"))) {
        const QString path = ini.ReadString(QStringLiteral("Ports"), key, QString());
        // An empty entry is left out, so the port falls back to its default path.
        if (!path.isEmpty())
            g_state.ports.insert(canonicalPortName(key), path);
    }
    g_state.ioDevice = ini.ReadString(QStringLiteral("IoPort"), QStringLiteral("Device"), QString());
}

} // namespace

QString deviceSettingsFileName()
{
    return QStringLiteral("Devices.ini"); // a bare name: IniFile puts it in the settings root
}

void reloadDeviceSettings()
{
    QMutexLocker lock(&g_mutex);
    g_state.loaded = false;
    loadLocked();
}

QMap<QString, QString> portMap()
{
    QMutexLocker lock(&g_mutex);
    loadLocked();
    return g_state.ports;
}

void setPortMap(const QMap<QString, QString> &map)
{
    QMap<QString, QString> canonical;
    // Keys that become equal overwrite each other in map order. Unlike in the file, an empty path
    // is kept, and Port::open() then refuses the port.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        canonical.insert(canonicalPortName(it.key()), it.value());
    QMutexLocker lock(&g_mutex);
    // Loading first keeps a later first read from overwriting the value set here.
    loadLocked();
    g_state.ports = canonical;
}

QString ioPortDevice()
{
    QMutexLocker lock(&g_mutex);
    loadLocked();
    return g_state.ioDevice;
}

void setIoPortDevice(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    loadLocked();
    g_state.ioDevice = path;
}

} // namespace platform
