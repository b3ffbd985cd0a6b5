/*
 * Spells the amount digit by digit: the text in hundredths is read from the left, and each digit
 * takes the unit that matches its distance from the right end.
 */
#include "components/report/capitalization.h"

#include "platform/text/floatformat.h"

namespace report {

QString CapitalizationCurrency(double amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");

    QString s = platform::FormatFloat(QStringLiteral("#0.00"), amount);
    s.remove(u'.');
    QString result;
    if (s.startsWith(u'-')) {
        s.remove(0, 1);
        result = QStringLiteral("负");
    }
    const qsizetype n = s.size();
    // Fourteen units cover twelve integer digits and two decimals, up to 999999999999.99.
    if (n > units.size())
        return QStringLiteral("超过仟亿的数据");
    for (qsizetype i = 1; i <= n; ++i) {
        const QChar u = units.at(n - i);
        const int d = s.at(i - 1).digitValue();
        if (d != 0) {
            result += digits.at(d);
            result += u;
        } else if (i < n) {
            // A zero still writes the unit that closes its group, but 万 is left out right after 亿:
            // 100000000 gives 壹亿元整, not 壹亿万元整.
            if (u == u'亿')
                result += u'亿';
            if (!result.endsWith(u'亿') && u == u'万')
                result += u'万';
            if (s.at(0) != u'0' && u == u'元')
                result += u'元';
            if (s.at(i) != u'0' && s.at(0) != u'0')
                result += u'零';
        }
    }
    if (s.endsWith(u'0'))
        result += u'整';
    if (result == QStringLiteral("整"))
        result = QStringLiteral("零");
    return result;
}

} // namespace report
