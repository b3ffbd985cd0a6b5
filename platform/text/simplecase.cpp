#include "platform/text/simplecase.h"

#include <QChar>

namespace platform {

namespace {

template<typename Map>
QString mapped(const QString &text, Map map)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        const char32_t m = map(c);
        if (QChar::requiresSurrogates(m)) {
            out += QChar(QChar::highSurrogate(m));
            out += QChar(QChar::lowSurrogate(m));
        } else {
            out += QChar(char16_t(m));
        }
        i += units;
    }
    return out;
}

// QChar gives a character whose full mapping is longer back unchanged. Of
// those, the Greek letters with a iota below have a simple capital, their
// title case ("ᾳ" "ᾼ"; "ß" has none and stays), and "İ" a simple small "i".
char32_t upperOf(char32_t c)
{
    const char32_t upper = QChar::toUpper(c);
    if (upper != c)
        return upper;
    const char32_t title = QChar::toTitleCase(c);
    return title != c && QString::fromUcs4(&c, 1).toUpper().size() > 1 ? title : c;
}

char32_t lowerOf(char32_t c)
{
    return c == 0x0130 ? U'i' : QChar::toLower(c);
}

CaseTable tableOf(char32_t (*map)(char32_t))
{
    CaseTable t;
    for (char32_t c = 0x80; c <= QChar::LastValidCodePoint; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const char32_t m = map(c);
        if (m != c) {
            t.from += QString::fromUcs4(&c, 1);
            t.to += QString::fromUcs4(&m, 1);
        }
    }
    return t;
}

} // namespace

QString simpleUpper(const QString &text)
{
    return mapped(text, upperOf);
}

QString simpleLower(const QString &text)
{
    return mapped(text, lowerOf);
}

const CaseTable &nonAsciiCaseTable(bool upper)
{
    static const CaseTable toUpper = tableOf(upperOf);
    static const CaseTable toLower = tableOf(lowerOf);
    return upper ? toUpper : toLower;
}

} // namespace platform
