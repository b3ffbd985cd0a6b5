#include "userreport/definitions/storedtext.h"

#include "platform/text/gbk.h"
#include "userreport/definitions/reportstore.h"


namespace userreport {

QString unstorableCharacter(const QString &text)
{
    const QByteArray bytes = platform::toGbk(text);
    if (platform::fromGbk(bytes) == text)
        return {};
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (platform::fromGbk(platform::toGbk(one)) != one)
            return one;
    }
    return {};
}

QString unstorableText(const QString &what, const QString &character)
{
    const char32_t code = character.isEmpty() ? 0 : QStringView(character).toUcs4().value(0);
    return QStringLiteral("%1中的字符“%2”(U+%3)不能保存,请换用其他字符!")
        .arg(what, character, QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'));
}

QByteArray storedGbk(const QString &text, const QString &what)
{
    const QString bad = unstorableCharacter(text);
    if (!bad.isEmpty())
        throw EReportRefused(unstorableText(what, bad));
    return platform::toGbk(text);
}

} // namespace userreport
