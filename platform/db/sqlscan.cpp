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
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
        return quotedEnd(s, i, c);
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

int quotedEnd(const QString &s, int open, QChar quote)
{
    const int n = s.size();
    int j = open + 1;
    while (j < n) {
        if (s.at(j) == quote) {
            if (j + 1 < n && s.at(j + 1) == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

int tokenEnd(const QString &s, int i)
{
    const int skipped = skipNonCode(s, i);
    if (skipped != i)
        return skipped;
    const int n = s.size();
    const auto isWord = [](QChar c) {
        return isIdentChar(c) || c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char('$');
    };
    const QChar c = s.at(i);
    if (isWord(c) || c.isSpace()) {
        const bool word = isWord(c);
        int j = i + 1;
        while (j < n && (word ? isWord(s.at(j)) : s.at(j).isSpace()))
            ++j;
        return j;
    }
    if (c == QLatin1Char('|') && i + 1 < n && s.at(i + 1) == QLatin1Char('|'))
        return i + 2;
    return i + 1;
}

QString replaceMarkers(const QString &sql, int (*skip)(const QString &, int),
    const std::function<QString(const QString &name)> &marker)
{
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const int skipped = skip(sql, i);
        if (skipped != i) {
            out += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) { // a cast, not a marker
                out += QLatin1String("::");
                i += 2;
                continue;
            }
            if (i + 1 < n && isIdentStart(sql.at(i + 1))) {
                int j = i + 1;
                while (j < n && isIdentChar(sql.at(j)))
                    ++j;
                out += marker(sql.mid(i + 1, j - i - 1));
                i = j;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace platform::sqlscan
