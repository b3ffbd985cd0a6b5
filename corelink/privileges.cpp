/*
 * Asks the host about privileges and tells it the current user and database alias, by named calls
 * through the interface registry with the arguments in a TSParams bag. SetUserPrivilege sets
 * iUserID, which ShowfrmOperator later passes on. ShowfrmOperator first checks the privilege
 * through HasUpgPrivilege2, then hands the host the user and the tokens from EditionTokens.
 */
#include "corelink/privileges.h"

#include "corelink/edition.h"
#include "corelink/globals.h"
#include "corelink/interfaceregistry.h"
#include "corelink/stringlist.h"
#include "corelink/tsparams.h"
#include "platform/exception.h"
#include "platform/ui/messagebox.h"

namespace corelink {

namespace {

// Runs before anything else in its callers, so zero or a negative id changes no global and reaches
// no host.
void requirePositiveUser(qint32 userID)
{
    if (userID <= 0)
        throw platform::Exception(QStringLiteral("无效的用户号:%1").arg(userID));
}

} // namespace

// The bag carries no user id, unlike the one in GetUserPrivilege, so the host decides whose
// privilege it answers for.
bool GetUPrivilegeItem(qint32 moduleID, qint32 action)
{
    TSParams params;
    params.AddValue(QStringLiteral("ModuleID"), moduleID);
    params.AddValue(QStringLiteral("index"), action);
    const QVariant answer = GlobalCallEx(QStringLiteral("GETPRIVILEGE"), QString(), params);
    // A valid answer must also convert to true: 0, an empty string or the text "false" all count
    // as no.
    return answer.isValid() && answer.toBool();
}

bool HasUpgPrivilege2(qint32 moduleID, qint32 action, bool showMessage)
{
    if (GetUPrivilegeItem(moduleID, action))
        return true;
    if (showMessage)
        platform::MessageBox(QStringLiteral("你未被授权使用该功能"), QStringLiteral("提示"), platform::MB_ICONEXCLAMATION);
    return false;
}

bool GetUserPrivilege(qint32 userID, qint32 moduleID, qint32 action)
{
    requirePositiveUser(userID);
    TSParams params;
    params.AddValue(QStringLiteral("UserID"), userID);
    params.AddValue(QStringLiteral("ModuleID"), moduleID);
    params.AddValue(QStringLiteral("index"), action);
    const QVariant answer = GlobalCallEx(QStringLiteral("GETUSERPRIVILEGE"), QString(), params);
    return answer.isValid() && answer.toBool();
}

void SetUserPrivilege(qint32 userID)
{
    requirePositiveUser(userID);
    // Set before the call, so code the host runs during it already sees the new id.
    iUserID = userID;
    TSParams params(QStringLiteral("UserID"), userID);
    GlobalCall(QStringLiteral("SETUSERPRIVILEGE"), QString(), params);
}

void SetDBAliasName(const QString &aliasName)
{
    TSParams params(QStringLiteral("AliasName"), aliasName);
    GlobalCall(QStringLiteral("SETDBALIASNAME"), QString(), params);
}

void UpOldGradePrivilege(const QString &aliasName)
{
    TSParams params(QStringLiteral("AliasName"), aliasName);
    GlobalCall(QStringLiteral("DEPRIUPGRAVILEGE"), QString(), params);
}

QStringList EditionTokens()
{
    // The order of the entries is the order of the tokens handed to the host, so a new switch must
    // go in at the right place. The table holds functions, not results, so the switches are asked
    // afresh on every call.
    const std::pair<bool (*)(), const char *> switches[] = {
        {&IsNetWork, "mdNetWork"},
        {&IsTSCORVANTAi, "mdTSCORVANTAi"},
        {&IsTSCORVANTAiMB, "mdTSCORVANTAiMB"},
        {&IsSimple, "mdSimple"},
        {&IsTSCORVANTAPOS, "mdTSCORVANTAPOS"},
        {&IsTSDORODADA, "mdTSDORODADA"},
        {&IsMEDICINE, "mdMEDICINE"},
        {&IsVantrelR5, "mdVantrelR5"},
        {&IsXpServer, "mdXPSERVER"},
        {&IsTSMANUFACTURE, "mdTSMANUFACTURE"},
        {&IsTS700, "mdTS700"},
    };
    QStringList tokens;
    for (const auto &[on, token] : switches) {
        if (on())
            tokens << QLatin1String(token);
    }
    return tokens;
}

void ShowfrmOperator()
{
    if (!HasUpgPrivilege2(OperatorModuleID, paOperator, true))
        return;
    // The host reads the list through the bag while the call runs.
    StringList mdSet;
    for (const QString &token : EditionTokens())
        mdSet.Add(token);
    TSParams params;
    params.AddValue(QStringLiteral("UserID"), iUserID);
    // Only the address goes into the bag, so mdSet has to live until GlobalCall returns, and the
    // host must not keep the pointer after that.
    params.AddValue(QStringLiteral("mdSet"), &mdSet);
    GlobalCall(QStringLiteral("SHOWfrmOperator"), QString(), params);
}

} // namespace corelink
