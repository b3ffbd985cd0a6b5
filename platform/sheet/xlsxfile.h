#pragma once

#include <QByteArray>

#include "platform/sheet/sheetdata.h"

// Excel files: .xlsx written through libxlsxwriter (values, formats, sizes, print settings)
// and read back (values, number formats, fonts, alignment, sizes).

namespace platform {

bool isXlsx(const QByteArray &bytes);
QByteArray writeXlsx(const Workbook &book);
void readXlsx(const QByteArray &bytes, Workbook &book);

} // namespace platform
