#include "userreport/definitions/storedtext.h"

#include "platform/text/gbk.h"
#include "userreport/definitions/reportstore.h"


namespace userreport {

QString unstorableCharacter(const QString &text)
{
    return platform::firstNonGbkCharacter(text);
}

QString unstorableText(const QString &what, const QString &character)
{
    return platform::nonGbkCharacterText(what, character);
}

QByteArray storedGbk(const QString &text, const QString &what)
{
    const QString bad = unstorableCharacter(text);
    if (!bad.isEmpty())
        throw EReportRefused(unstorableText(what, bad));
    return platform::toGbk(text);
}

} // namespace userreport
