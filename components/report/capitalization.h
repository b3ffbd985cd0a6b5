#pragma once

#include <QString>

namespace report {

// An amount of money in Chinese capital numerals as receipts and bills show it
// (1005.5 gives 壹仟零伍元伍角整). Amounts of a million million yuan or more
// do not fit the units and give 超过仟亿的数据.
QString CapitalizationCurrency(double amount);

} // namespace report
