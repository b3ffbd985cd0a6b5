#pragma once

// The workbook of a print style (the report row's ReportFile) is read only in
// the sheet's own workbook format. An image the old program saved, of another
// spreadsheet control, would otherwise be taken for tab text and "printed".

#include <QByteArray>
#include <QString>

namespace platform {
class TF1Book;
}

namespace userreport {

inline const QString OldPrintStyleText
    = QStringLiteral("报表格式不是本系统的工作簿(可能是旧程序保存的),不能读取,请重新设计报表格式!");

// Loads `bytes` into `book`; anything but the workbook format raises
// platform::Exception with OldPrintStyleText, and the book keeps what it held.
void loadPrintStyleWorkbook(platform::TF1Book &book, const QByteArray &bytes);

} // namespace userreport
