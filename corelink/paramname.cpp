/*
 * Builds the sortable form of a name: stored folds a-z and hands over to exact, which pairs the
 * text with its GBK bytes for ParamNameLess.
 */
#include "corelink/paramname.h"

#include "platform/text/gbk.h"

namespace corelink {

QString upperAscii(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

ParamName ParamName::stored(const QString &name)
{
    return exact(upperAscii(name));
}

ParamName ParamName::exact(const QString &name)
{
    return ParamName { name, platform::toGbk(name) };
}

} // namespace corelink
