#pragma once

#include "pos/frontend/sale/openbill.h"

namespace platform {
class Database;
}

// A hung bill saved while on line takes the rows its local recall joins:
// the shifts, the cashier and its commodities with their units, copied whole
// from the server inside the bill's local transaction.

namespace posfront {

void CopyBillBaseDataToLocal(platform::Database &server, platform::Database &local, const OpenBill &bill, int operatorId);
void CopyOperatorToLocal(platform::Database &server, platform::Database &local, int operatorId);
void CopyCommodityToLocal(platform::Database &server, platform::Database &local, int commodityId);

} // namespace posfront
