#pragma once

#include "corelink/corelink_export.h"

#include <QString>
#include <QStringList>

// Per-module privileges, asked of the host through the interface registry.

namespace corelink {

// Action codes a host's privilege interfaces take as "index" (1 to 7).
enum TPrivilegeAction : qint32 {
    paOpenForm = 1, // a privileged form is fetched
    paOperator = 5, // the operator window
    paPickBaseSam = 7, // the picker of the "BaseSam" kind
};
constexpr qint32 PrivilegeActionCount = 7;
// The operator window's module.
constexpr qint32 OperatorModuleID = 192;

// The host's answer to "GETPRIVILEGE"; a failing or silent host counts as no.
CORELINK_EXPORT bool GetUPrivilegeItem(qint32 moduleID, qint32 action);
// GetUPrivilegeItem; a refusal is shown ("你未被授权使用该功能") when asked.
CORELINK_EXPORT bool HasUpgPrivilege2(qint32 moduleID, qint32 action, bool showMessage);
// A user's privilege. The user id must be positive (EInvalidUserID otherwise).
CORELINK_EXPORT bool GetUserPrivilege(qint32 userID, qint32 moduleID, qint32 action);
// Stores the id in iUserID and tells the host. The id must be positive.
CORELINK_EXPORT void SetUserPrivilege(qint32 userID);
CORELINK_EXPORT void SetDBAliasName(const QString &aliasName);
CORELINK_EXPORT void UpOldGradePrivilege(const QString &aliasName);
// The tokens of the edition switches that are on, in the hosts' order ("mdNetWork", ...).
CORELINK_EXPORT QStringList EditionTokens();
// Opens the host's operator window when the privilege allows it.
CORELINK_EXPORT void ShowfrmOperator();

} // namespace corelink
