#include "platform/text/strutils.h"

#include <algorithm>

namespace platform {

namespace {

bool isTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

} // namespace

QString TrimLeft(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && isTrimmed(text.at(i)))
        ++i;
    return text.mid(i);
}

QString TrimRight(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && isTrimmed(text.at(n - 1)))
        --n;
    return text.left(n);
}

QString Trim(const QString &text)
{
    // One copy, not one per end: report cells trim a text for every row.
    qsizetype n = text.size();
    while (n > 0 && isTrimmed(text.at(n - 1)))
        --n;
    qsizetype i = 0;
    while (i < n && isTrimmed(text.at(i)))
        ++i;
    return text.mid(i, n - i);
}

QString UpperCase(const QString &text)
{
    // A text without small letters is shared, not copied.
    const auto isSmall = [](QChar c) { return c.unicode() >= 'a' && c.unicode() <= 'z'; };
    if (std::none_of(text.cbegin(), text.cend(), isSmall))
        return text;
    QString out = text;
    for (QChar &c : out) {
        if (isSmall(c))
            c = QChar(c.unicode() - 32);
    }
    return out;
}

QString LowerCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

} // namespace platform
