#include "userreport/designer/datetimeroom.h"

#include "platform/sheet/cellpainter.h"
#include "platform/sheet/cellstyle.h"
#include "platform/sheet/f1book.h"
#include "platform/sheet/numberformat.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace userreport {

namespace {

constexpr int MaxColWidth = 65535; // twips, the widest column a sheet has

// One day of each weekday in each month, at the hours that read widest on a 24- and a
// 12-hour clock, each at its last second.
const QList<double> &dateTimeSamples()
{
    static const QList<double> samples = [] {
        QList<double> s;
        for (int month = 1; month <= 12; ++month)
            for (int day = 22; day <= 28; ++day)
                for (const int hour : { 23, 10 })
                    s << platform::dateTimeToSerial(QDateTime(QDate(2024, month, day), QTime(hour, 59, 59)));
        return s;
    }();
    return samples;
}

} // namespace

int widestDateTimeTwips(const platform::CellStyle &style)
{
    if (!platform::isDateFormat(style.numberFormat))
        return 0;
    // Digits may differ in width: each is measured as the widest one of the font, so no day or
    // time of the samples' shape is wider than the room.
    QChar widestDigit = u'0';
    int digitWidth = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        if (const int w = platform::textWidthTwips(style, QString(20, QChar(d))); w > digitWidth) {
            digitWidth = w;
            widestDigit = QChar(d);
        }
    int widest = 0;
    for (const double serial : dateTimeSamples()) {
        QString shown = platform::formatNumber(style.numberFormat, serial).text;
        for (QChar &c : shown)
            if (c.isDigit())
                c = widestDigit;
        widest = std::max(widest, platform::textWidthTwips(style, shown));
    }
    return widest;
}

void makeRoomForDateTimes(platform::TF1Book &book)
{
    // A selection of whole columns sets the format of the cells in use.
    const int lastRow = book.LastRow();
    QHash<const platform::CellStyle *, int> measured; // by style: a long selection has few
    for (int i = 0; i < book.SelectionCount(); ++i) {
        const platform::F1RangeRef range = book.SelectionEx(i);
        for (int col = range.StartCol; col <= range.EndCol; ++col) {
            int needed = 0;
            for (int row = range.StartRow; row <= std::min(range.EndRow, lastRow); ++row) {
                const platform::CellStyle &style = book.styleAt(row, col);
                if (!platform::isDateFormat(style.numberFormat))
                    continue;
                auto at = measured.find(&style);
                if (at == measured.end())
                    at = measured.insert(&style, widestDateTimeTwips(style));
                needed = std::max(needed, at.value());
            }
            needed = std::min(needed, MaxColWidth);
            if (needed > book.ColWidth(col))
                book.SetColWidth(col, needed);
        }
    }
}

} // namespace userreport
