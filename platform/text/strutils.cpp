#include "platform/text/strutils.h"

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
    return TrimLeft(TrimRight(text));
}

QString UpperCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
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
