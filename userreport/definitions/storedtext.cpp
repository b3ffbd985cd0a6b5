/*
 * Passes text to the platform's GBK conversion and turns a refused conversion into EReportRefused,
 * so saving stops before anything is built from the text.
 */
#include "userreport/definitions/storedtext.h"

#include "platform/text/gbk.h"
#include "userreport/definitions/reportstore.h"

#include <utility>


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
    platform::GbkBytes gbk = platform::toGbkOrRefuse(text);
    if (!gbk.ok())
        throw EReportRefused(gbk.refusal(what));
    // A member of a local is not moved implicitly on return.
    return std::move(gbk.bytes);
}

} // namespace userreport
