#pragma once

#include <QString>
#include <QStringList>

namespace posfront {

class TMainfrm;

// The demo's end: the saved bill reprinted as a line ticket into a text
// file (the printer's GBK bytes) and as the layout ticket into a PDF, and the
// cashier's day report figures. Returns the log lines.
QStringList ReprintForDemo(TMainfrm &window, const QString &billCode, const QString &textFile, const QString &pdfFile);
QStringList DayReportForDemo(TMainfrm &window);

} // namespace posfront
