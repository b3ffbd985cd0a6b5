#pragma once

// The room a date-time takes in a column. A date-time is a figure: drawn whole, smaller, or
// as "###", never without its seconds. So a column is made wide enough for the widest one
// its cells' format writes when that format is applied.

namespace platform {
struct CellStyle;
class TF1Book;
}

namespace userreport {

// The width in twips a cell of `style` needs for the widest date-time its format writes
// (every month's and weekday's name, the last second of a day); 0 when it writes no date.
int widestDateTimeTwips(const platform::CellStyle &style);

// Widens every column of the book's selection that is too narrow for the widest date-time
// of one of its selected cells; narrower columns only grow.
void makeRoomForDateTimes(platform::TF1Book &book);

} // namespace userreport
