#pragma once

#include "corelink/corelink_export.h"

#include <QString>

// The message boxes every module uses; all go through the platform's
// message-box service and are modal to the application.

namespace corelink {

// OK box captioned with asProductionName, task-modal.
CORELINK_EXPORT void AppShowMessage(const QString &text);

CORELINK_EXPORT int ShowError(const QString &text, const QString &caption); // stop icon, OK
CORELINK_EXPORT int ShowWarning(const QString &text, const QString &caption); // exclamation, OK
CORELINK_EXPORT int ShowYesNoQuestion(const QString &text, const QString &caption);
CORELINK_EXPORT int ShowYesNoCancelQuestion(const QString &text, const QString &caption);
CORELINK_EXPORT int ShowInformation(const QString &text, const QString &caption);
CORELINK_EXPORT int ShowHasUsed(const QString &text, const QString &caption); // stop icon, OK
CORELINK_EXPORT int ShowMsgBox(const QString &text, const QString &caption, int flags);

// True when an open window of the application has exactly this object name.
CORELINK_EXPORT bool FormIsExist(const QString &formName);

} // namespace corelink
