/*
 * Answers edition and product questions from values compiled in, so changing an edition means
 * editing them here and rebuilding.
 */
#include "corelink/edition.h"

#include "corelink/regsettings.h"

namespace corelink {

namespace {
constexpr bool kNetWork = true;
constexpr qint32 kProductID = 8112;
} // namespace

bool IsNetWork()
{
    return kNetWork;
}
bool IsTSCORVANTAPOS()
{
    return true;
}
bool IsMEDICINE()
{
    return true;
}
bool IsVantrelR5()
{
    return true;
}
bool IsVantrelR3()
{
    return false;
}
bool IsTSCORVANTAi()
{
    return false;
}
bool IsTSCORVANTAiMB()
{
    return false;
}
bool IsSimple()
{
    return false;
}
bool IsTSDORODADA()
{
    return false;
}
bool IsTS700()
{
    return false;
}
bool IsTSMANUFACTURE()
{
    return false;
}
bool IsXpServer()
{
    return false;
}
bool IsZN()
{
    return false;
}
bool NoBatch()
{
    return false;
}

qint32 GetCurrentProductID()
{
    return kProductID;
}

QString GetProductName()
{
    return QStringLiteral("衡川医药零售网络版");
}

QString GetDBPrefix()
{
    // With the present constants this is the text from GetDatabasePrefix followed by "TS8112_1_".
    // Changing kProductID or kNetWork changes the prefix, and databases named under the old one no
    // longer match it.
    return GetDatabasePrefix() + QStringLiteral("TS") + QString::number(kProductID)
        + (IsNetWork() ? QStringLiteral("_1") : QStringLiteral("_0")) + QLatin1Char('_');
}

} // namespace corelink
