#pragma once

#include "corelink/corelink_export.h"

#include <QString>

// Edition switches and product facts, fixed when the library is built.

namespace corelink {

CORELINK_EXPORT bool IsNetWork();
CORELINK_EXPORT bool IsTSCORVANTAPOS();
CORELINK_EXPORT bool IsMEDICINE();
CORELINK_EXPORT bool IsVantrelR5();
CORELINK_EXPORT bool IsVantrelR3();
CORELINK_EXPORT bool IsTSCORVANTAi();
CORELINK_EXPORT bool IsTSCORVANTAiMB();
CORELINK_EXPORT bool IsSimple();
CORELINK_EXPORT bool IsTSDORODADA();
CORELINK_EXPORT bool IsTS700();
CORELINK_EXPORT bool IsTSMANUFACTURE();
CORELINK_EXPORT bool IsXpServer();
CORELINK_EXPORT bool IsZN();
CORELINK_EXPORT bool NoBatch();

CORELINK_EXPORT qint32 GetCurrentProductID(); // 8112
// The product's display name: captions every message box of the programs.
CORELINK_EXPORT QString GetProductName();
// Prefix of the account-book database names: "TS" + id + "_1"/"_0" + "_".
CORELINK_EXPORT QString GetDBPrefix();

} // namespace corelink
