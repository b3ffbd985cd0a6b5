#pragma once

// One band's place in the template sheet, as one line of the report's band
// layout text (PRINTSTYLEFORMAT): first row, last row, page break, printable
// and group condition, separated by byte 1; line breaks inside the line are
// written as byte 2 so a condition over several lines stays on one line.

#include <QString>
#include <QStringList>

namespace userreport {

class TKvBandFormat
{
public:
    qint32 FirstRow = 0;
    qint32 LastRow = 0;
    bool PageBreak = false;
    bool Printable = false;
    QString GroupCondition;

    static QString WriteLine(const TKvBandFormat &band);
    // A row field that is no decimal integer raises platform::EConvertError;
    // the members read before it keep their new values.
    static void ReadLine(TKvBandFormat &band, const QString &line);
};

// The layout text's lines: Title, MasterData, Summary, then header and
// footer of each group. A trailing line break adds no line.
QStringList splitBandLines(const QString &layout);
QString joinBandLines(const QStringList &lines);

} // namespace userreport
