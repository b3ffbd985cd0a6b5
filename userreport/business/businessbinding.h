#pragma once

// Binds the business-function ids of the report formulas to the figures of
// one account book: each id evaluates the arguments it needs, converts them
// (text, date, integer) and passes each to its parameter by meaning. A formula
// names the commodity before the store; the stock figures take the store first.

#include "userreport/formula/functionlibrary.h"

namespace platform {
class Database;
}

namespace userreport::business {

// `db` is the account book's database; it must outlive the binding.
BusinessFunctionBinding makeBusinessBinding(const platform::Database &db);

} // namespace userreport::business
