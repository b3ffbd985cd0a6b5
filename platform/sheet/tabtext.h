#pragma once

#include <QByteArray>

#include "platform/sheet/sheetdata.h"

// Tab-separated text of the selected sheet: one line per row (CR LF), GBK like the old
// program's text files. Type 3 writes what the cells show, type 6 their values. A cell
// holding a character GBK cannot hold is refused (EF1BookError naming the cell and the
// character), never written as '?'.

namespace platform {

QByteArray writeTabText(const Workbook &book, bool valuesOnly);
// Each field is entered as if typed into a new one-sheet workbook. UTF-8 (with or without a
// byte-order mark) and GBK are both read.
void readTabText(const QByteArray &bytes, Workbook &book);

} // namespace platform
