#include "userreport/definitions/repquery.h"

namespace userreport {

void TRepQuery::assignSqlAliases()
{
    for (int i = 0; i < Views.count(); ++i)
        Views[i]->SqlAlias = QString(QChar(u'a' + i));
}

} // namespace userreport
