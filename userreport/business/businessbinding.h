#pragma once

// Binds the business-function ids of the report formulas to the figures of
// one account book: each id evaluates the arguments it needs, converts them
// (text, date, integer) and passes each to its parameter by meaning. A formula
// names the commodity before the store; the stock figures take the store first.

#include "userreport/formula/functionlibrary.h"

#include <functional>

namespace platform {
class Database;
}

namespace userreport::business {

// The host's directory of account books (the start-up database's Accountbooks)
// and the id of the current book, asked anew at every call.
struct AccountBooksDirectory
{
    const platform::Database *db = nullptr;
    std::function<int()> currentBookId;
};

// `db` is the account book's database; it and the directory's database must
// outlive the binding. Without a directory the firm and book names stay unbound.
BusinessFunctionBinding makeBusinessBinding(const platform::Database &db, AccountBooksDirectory books = {});

} // namespace userreport::business
