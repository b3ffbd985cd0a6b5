#pragma once

// A report's rows that cannot be read because of a value the book holds (a
// text in a number column): the user is told the column and the value, since
// neither the parameters nor the query scheme are at fault.

#include "platform/db/field.h"
#include "userreport/definitions/repquery.h"

namespace userreport {

class EReportDataError : public platform::Exception
{
public:
    using platform::Exception::Exception;
};

// The message for `e` raised while reading the rows of `query`'s statement:
// the output field's name (and its view column), the value and what it is not.
QString reportDataErrorText(const platform::EFieldValueError &e, const TRepQuery &query);

} // namespace userreport
