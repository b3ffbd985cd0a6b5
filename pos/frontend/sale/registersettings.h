#pragma once

#include "corelink/currency.h"
#include "platform/exception.h"

#include <QString>

// The register's own settings: the "SystemSet" key and "Set.ini" section
// "set", each value with its reading rule and default.

namespace posfront {

// A value whose form makes the settings unreadable ("sum_money", "打印方式").
class ESettingsError : public platform::Exception
{
public:
    using Exception::Exception;
    ~ESettingsError() override;
};

QString SystemSetKey();

struct RegisterSettings
{
    QString help;
    QString printPort; // "Lpt1" when empty
    QString custPort;
    bool noCust = true; // only "false" uses a display
    int baudRate = 0; // empty: 0; no number: 2400
    bool haveDraw = false;
    bool drawLineCard = false;
    bool pausePrint = false;
    int printMode = 0;
    corelink::Currency sumMoney; // cash in the drawer
    QString mainTitle;
    QString loginTitle;
    QString ticketTitle;
    QString ticketWelcome;
};

// The start-up reading, first-run defaults written. Raises ESettingsError.
RegisterSettings ReadRegisterSettings();

// "BaudRate" on reading: empty 0, not a number 2400.
int BaudRateSetting(const QString &text);
// Status panel 1.
QString PrintStateText(int printMode, bool pausePrint);

// Writes "sum_money" (four decimals at most, no exponent).
void SaveSumMoney(corelink::Currency amount);
// Inverts the print pause in the registry; returns the new state.
bool TogglePausePrint(bool pausePrint);
// Inverts "Help"; returns true when the key help is now shown.
bool ToggleKeyHelp();

// The hardware page.
struct HardwareSettings
{
    QString printPort;
    QString custPort;
    bool noCustomerDisplay = true;
    bool noDrawer = false;
    bool drawerOnCard = false;
};
HardwareSettings ReadHardwareSettings();
void SaveHardwareSettings(const HardwareSettings &settings);

// The shop-texts page.
struct TitleSettings
{
    QString mainTitle;
    QString loginTitle;
    QString ticketTitle;
    QString ticketWelcome;
};
// The shop texts as stored; raises when "Set.ini" or the registry values cannot be read.
TitleSettings ReadTitleSettings();
// Set.ini errors raise; false when the registry part failed.
bool SaveTitleSettings(const TitleSettings &titles);

// The display dialog's entry: a whole number 1..2147483647, else none.
bool ParseBaudRateEntry(const QString &text, int &rate);
void SaveBaudRate(int rate);

} // namespace posfront
