/*
 * Reads and writes the register's settings, which live partly in the registry under SystemSetKey
 * and partly in an ini file that holds the window and login titles. ReadRegisterSettings gathers
 * them all at start-up and fills in defaults on a first run, while the smaller functions serve
 * single values or one settings page. Nothing is cached: a function that needs the registry opens
 * the key anew through SystemSet, so a saved value is seen by the next reading.
 */
#include "pos/frontend/sale/registersettings.h"

#include "pos/data/posglobals.h"

#include "platform/settings/inifile.h"
#include "platform/settings/registry.h"

namespace posfront {

// Defined out of line so that the class's virtual table is emitted in this one place.
ESettingsError::~ESettingsError() = default;

QString SystemSetKey()
{
    return QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet");
}

namespace {

const QString kSet = QStringLiteral("set");
const QString kMainTitle = QStringLiteral("主窗口标题");
const QString kLoginTitle = QStringLiteral("登录标题");
const QString kDefaultTitle = QStringLiteral("欢迎Tavor软件");
const QString kTicketTitle = QStringLiteral("机纸标题");
const QString kTicketWelcome = QStringLiteral("机纸欢迎词");

// Opens the key on construction and keeps it for the object's life, so a temporary is enough for a
// single write.
struct SystemSet
{
    platform::Registry reg { platform::HKEY_LOCAL_MACHINE };
    SystemSet() { reg.OpenKey(SystemSetKey(), true); }
    QString read(const QString &name) const { return reg.ReadString(name); }
    void write(const QString &name, const QString &value) { reg.WriteString(name, value); }
};

} // namespace

// Only a truly empty text gives 0: a single blank is not empty, fails to parse once trimmed and
// gives 2400. Numbers are not range-checked, so "9600" gives 9600 and "-5" gives -5.
int BaudRateSetting(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int rate = text.trimmed().toInt(&ok);
    return ok ? rate : 2400;
}

// The pause matters only when whole tickets are printed (mode 0); in any other mode it is ignored.
QString PrintStateText(int printMode, bool pausePrint)
{
    if (printMode != 0)
        return QStringLiteral("逐条打印");
    return pausePrint ? QStringLiteral("整张打印时,暂停打印") : QStringLiteral("整张打印时,开启打印");
}

RegisterSettings ReadRegisterSettings()
{
    RegisterSettings s;
    SystemSet key;
    s.help = key.read(QStringLiteral("Help"));
    s.baudRate = BaudRateSetting(key.read(QStringLiteral("BaudRate")));
    s.noCust = key.read(QStringLiteral("NoCust")) != QLatin1String("false");
    s.custPort = key.read(QStringLiteral("CustPort"));
    s.printPort = key.read(QStringLiteral("PrintLinkPort"));
    if (s.printPort.isEmpty())
        s.printPort = QStringLiteral("Lpt1");

    platform::IniFile ini(posdata::setIniFileName());
    s.mainTitle = ini.ReadString(kSet, kMainTitle, kDefaultTitle);
    s.loginTitle = ini.ReadString(kSet, kLoginTitle, kDefaultTitle);
    s.ticketTitle = key.read(kTicketTitle);
    s.ticketWelcome = key.read(kTicketWelcome);
    s.drawLineCard = key.read(QStringLiteral("DrawLineCard")).toUpper() == QLatin1String("TRUE");
    s.haveDraw = key.read(QStringLiteral("HaveDraw")).toUpper() == QLatin1String("TRUE");

    const QString sumMoney = key.read(QStringLiteral("sum_money"));
    // Missing and "0" are treated alike: "0" is written back and sumMoney keeps its zero default.
    // Text that is no number raises instead of counting as an empty drawer.
    if (sumMoney.isEmpty() || sumMoney == QLatin1String("0")) {
        key.write(QStringLiteral("sum_money"), QStringLiteral("0"));
    } else {
        bool ok = false;
        const double value = sumMoney.trimmed().toDouble(&ok);
        if (!ok)
            throw ESettingsError(QStringLiteral("sum_money: %1").arg(sumMoney));
        // Rounded to four decimals on the way in, like every stored amount.
        s.sumMoney = corelink::Currency::fromDouble(value);
    }
    const QString printMode = key.read(QStringLiteral("打印方式"));
    if (printMode.isEmpty() || printMode == QLatin1String("0")) {
        key.write(QStringLiteral("打印方式"), QStringLiteral("0"));
    } else {
        bool ok = false;
        s.printMode = printMode.trimmed().toInt(&ok);
        if (!ok)
            throw ESettingsError(QStringLiteral("打印方式: %1").arg(printMode));
    }
    // The stored pause is looked at only in mode 0, and only the exact lower-case "true" that
    // TogglePausePrint writes sets it.
    s.pausePrint = s.printMode == 0 && key.read(QStringLiteral("IsPausePrint")) == QLatin1String("true");

    // An empty ticket title is the mark of a first run. The defaults go to storage only: s keeps
    // what was read above, so the new texts appear at the next reading.
    if (s.ticketTitle.isEmpty()) {
        ini.WriteString(kSet, kMainTitle, QStringLiteral("欢迎光临XX市场"));
        ini.WriteString(kSet, kLoginTitle, QStringLiteral("商场收银系统"));
        ini.UpdateFile();
        key.write(kTicketTitle, QStringLiteral("商场收银系统"));
        key.write(kTicketWelcome, QStringLiteral("     -多谢惠顾!-"));
        key.write(QStringLiteral("右打印设置"), QStringLiteral("1"));
    }
    return s;
}

void SaveSumMoney(corelink::Currency amount)
{
    // Division truncates toward zero and part is taken from the absolute value, so raw -12500
    // gives -1 and 2500, written as "-1.25".
    const qint64 whole = amount.raw / corelink::Currency::Scale;
    const qint64 part = (amount.raw < 0 ? -amount.raw : amount.raw) % corelink::Currency::Scale;
    QString text = QString::number(whole);
    // A whole part of 0 has lost the sign: raw -5000 would read "0.5" without this.
    if (amount.raw < 0 && whole == 0)
        text.prepend(QLatin1Char('-'));
    if (part != 0) {
        // Padding to four digits keeps the place value: raw 5 becomes "0005" and the text
        // "0.0005", while "5000" is cut to "5".
        QString decimals = QStringLiteral("%1").arg(part, 4, 10, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        text += QLatin1Char('.') + decimals;
    }
    SystemSet().write(QStringLiteral("sum_money"), text);
}

bool TogglePausePrint(bool pausePrint)
{
    SystemSet().write(QStringLiteral("IsPausePrint"), pausePrint ? QStringLiteral("false") : QStringLiteral("true"));
    return !pausePrint;
}

// Any text in "Help" counts as shown; hiding writes an empty string, which is what the test looks
// for.
bool ToggleKeyHelp()
{
    SystemSet key;
    const bool show = key.read(QStringLiteral("Help")).isEmpty();
    key.write(QStringLiteral("Help"), show ? QStringLiteral("ShowHelp") : QString());
    return show;
}

// Values come as stored: an empty printer port stays empty here, where ReadRegisterSettings would
// put "Lpt1". With nothing stored, both the display and the drawer read as absent.
HardwareSettings ReadHardwareSettings()
{
    SystemSet key;
    HardwareSettings h;
    h.printPort = key.read(QStringLiteral("PrintLinkPort"));
    h.custPort = key.read(QStringLiteral("CustPort"));
    h.noCustomerDisplay = key.read(QStringLiteral("NoCust")) != QLatin1String("false");
    h.drawerOnCard = key.read(QStringLiteral("DrawLineCard")) == QLatin1String("true");
    h.noDrawer = key.read(QStringLiteral("HaveDraw")).toUpper() != QLatin1String("TRUE");
    return h;
}

void SaveHardwareSettings(const HardwareSettings &h)
{
    SystemSet key;
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    key.write(QStringLiteral("PrintLinkPort"), h.printPort.trimmed());
    key.write(QStringLiteral("CustPort"), h.custPort.trimmed());
    key.write(QStringLiteral("DrawLineCard"), flag(h.drawerOnCard));
    key.write(QStringLiteral("NoCust"), flag(h.noCustomerDisplay));
    // "HaveDraw" is stored the other way round from the field, so noDrawer is inverted here and
    // again on reading.
    key.write(QStringLiteral("HaveDraw"), flag(!h.noDrawer));
}

TitleSettings ReadTitleSettings()
{
    platform::IniFile ini(posdata::setIniFileName());
    SystemSet key;
    // The braces fill the struct by position, so these reads must keep the order of its fields.
    TitleSettings t { ini.ReadString(kSet, kMainTitle, kDefaultTitle), ini.ReadString(kSet, kLoginTitle, kDefaultTitle),
        key.read(kTicketTitle), key.read(kTicketWelcome) };
    // An unreadable file reads as its defaults; they are not what is stored.
    if (!ini.readError().isEmpty())
        throw ESettingsError(ini.readError());
    return t;
}

// The ini file is written first and outside the try, so its error leaves the registry untouched.
// On false the ini titles are already stored, and perhaps the ticket title too.
bool SaveTitleSettings(const TitleSettings &t)
{
    platform::IniFile ini(posdata::setIniFileName());
    ini.WriteString(kSet, kMainTitle, t.mainTitle);
    ini.WriteString(kSet, kLoginTitle, t.loginTitle);
    ini.UpdateFile();
    try {
        SystemSet key;
        key.write(kTicketTitle, t.ticketTitle);
        key.write(kTicketWelcome, t.ticketWelcome);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// rate is assigned only on success, so the caller's value survives a refused entry such as "0" or
// "abc".
bool ParseBaudRateEntry(const QString &text, int &rate)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return false;
    rate = n;
    return true;
}

// Stores the rate as given; the range check belongs to ParseBaudRateEntry.
void SaveBaudRate(int rate)
{
    SystemSet().write(QStringLiteral("BaudRate"), QString::number(rate));
}

} // namespace posfront
