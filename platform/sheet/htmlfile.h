#pragma once

#include <QByteArray>

#include "platform/sheet/sheetdata.h"

// The selected sheet as an HTML table (UTF-8). Type 9 carries fonts, alignment, fills,
// borders and sizes; type 10 only the texts as the cells show them.

namespace platform {

QByteArray writeHtml(const Workbook &book, bool dataOnly);

} // namespace platform
