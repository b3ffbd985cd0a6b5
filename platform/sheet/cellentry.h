#pragma once

#include <QString>

#include "platform/sheet/numberformat.h"
#include "platform/sheet/sheetdata.h"

// What a typed entry becomes, and how a cell reads back as text.

namespace platform {

struct ParsedEntry
{
    Cell cell;            // value only; the style is the caller's
    QString impliedFormat; // a format the entry asks for when the cell has none ("0%", "yyyy-m-d")
};

// As if typed into the cell: "'..." is text, "=..." a formula (when allowed), numbers with
// thousands separators, a trailing "%" or a leading currency sign are numbers, TRUE and FALSE
// are logical values, "yyyy-m-d" and "h:mm[:ss]" are dates and times; anything else is text.
ParsedEntry parseEntry(const QString &text, bool allowFormulas);

// The cell as the sheet shows it, through its number format.
FormattedValue cellDisplay(const Cell &cell, const CellStyle &style, bool showFormulas = false,
                           bool showZeroValues = true);

// The cell as an editor shows it: what, typed again, gives the same value.
QString cellEntryText(const Cell &cell, const CellStyle &style);

} // namespace platform
