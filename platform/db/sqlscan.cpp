#include "platform/db/sqlscan.h"

namespace platform::sqlscan {

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

int dollarTagLength(const QString &s, int i)
{
    if (s.at(i) != QLatin1Char('$'))
        return 0;
    int j = i + 1;
    while (j < s.size() && isIdentChar(s.at(j)) && !s.at(j).isDigit())
        ++j;
    if (j < s.size() && s.at(j) == QLatin1Char('$'))
        return j - i + 1;
    return 0;
}

int skipNonCode(const QString &s, int i)
{
    const QChar c = s.at(i);
    const int n = s.size();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        int j = i + 1;
        while (j < n) {
            if (s.at(j) == c) {
                if (j + 1 < n && s.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
        const int e = s.indexOf(QLatin1Char('\n'), i);
        return e < 0 ? n : e + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
        const int e = s.indexOf(QLatin1String("*/"), i + 2);
        return e < 0 ? n : e + 2;
    }
    if (const int tag = dollarTagLength(s, i)) {
        const QString t = s.mid(i, tag);
        const int e = s.indexOf(t, i + tag);
        return e < 0 ? n : e + tag;
    }
    return i;
}

} // namespace platform::sqlscan
