/*
 * Converts a band's rows, flags and condition to one line of layout text and back, with
 * splitBandLines and joinBandLines cutting the whole layout into such lines and joining them
 * again.
 */
#include "userreport/formula/bandformat.h"

#include "platform/text/conversion.h"

namespace userreport {

namespace {
const QChar FieldSeparator(1);
const QChar LineBreak(2);
const QString BandCrLf = QStringLiteral("\r\n");
} // namespace

QString TKvBandFormat::WriteLine(const TKvBandFormat &band)
{
    QString line = QString::number(band.FirstRow) + FieldSeparator + QString::number(band.LastRow) + FieldSeparator
        + QLatin1Char(band.PageBreak ? '1' : '0') + FieldSeparator + QLatin1Char(band.Printable ? '1' : '0')
        + FieldSeparator + band.GroupCondition;
    line.replace(BandCrLf, QString(LineBreak));
    return line;
}

void TKvBandFormat::ReadLine(TKvBandFormat &band, const QString &line)
{
    QString rest = line;
    rest.replace(LineBreak, BandCrLf);
    QString fields[4];
    for (QString &field : fields) {
        const qsizetype sep = rest.indexOf(FieldSeparator);
        // Once the separators run out the remaining fields are empty, so a line that ends after
        // the two rows reads both flags as false.
        if (sep < 0) {
            field = rest;
            rest.clear();
        } else {
            field = rest.left(sep);
            rest = rest.mid(sep + 1);
        }
    }
    band.FirstRow = platform::StrToInt(fields[0]);
    band.LastRow = platform::StrToInt(fields[1]);
    band.PageBreak = fields[2] == QLatin1String("1");
    band.Printable = fields[3] == QLatin1String("1");
    // Whatever follows the fourth separator is taken whole, so a byte 1 inside the condition
    // survives.
    band.GroupCondition = rest;
}

QStringList splitBandLines(const QString &layout)
{
    QString text = layout;
    // Pairs go first; otherwise one CR LF would become two breaks and add an empty line.
    text.replace(BandCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing line break is no empty band.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString joinBandLines(const QStringList &lines)
{
    return lines.join(BandCrLf);
}

} // namespace userreport
